# What a desktop and a shell look for beside the program: the man page
# (compressed, as man-db reads it), the menu entry, the icon as SVG and as
# PNG sizes rendered from it, the AppStream metadata, the completion of the
# options, and the web calculator when it has been built.

find_program(GZIP gzip REQUIRED)
set(QUILLIX_MAN_PAGE ${CMAKE_BINARY_DIR}/quillix.1.gz)
add_custom_command(OUTPUT ${QUILLIX_MAN_PAGE}
  COMMAND ${GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/docs/quillix.1 > ${QUILLIX_MAN_PAGE}
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/quillix.1 VERBATIM)
add_custom_target(quillix_man_page ALL DEPENDS ${QUILLIX_MAN_PAGE})
install(FILES ${QUILLIX_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Software centres match the menu entry to the AppStream component by a
# reverse domain name, the project's web address turned round.
install(FILES data/example.quillix.Quillix.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES data/quillix.svg DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)

# Desktops that cannot scale SVG take the PNG nearest the size they need.
set(QUILLIX_ICON_SIZES 16 24 32 48 64 128 256)
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  set(icon_files)
  foreach(size ${QUILLIX_ICON_SIZES})
    set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/quillix.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --keep-aspect-ratio
              --output ${icon} ${CMAKE_SOURCE_DIR}/data/quillix.svg
      DEPENDS ${CMAKE_SOURCE_DIR}/data/quillix.svg VERBATIM)
    list(APPEND icon_files ${icon})
    install(FILES ${icon}
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(quillix_icons ALL DEPENDS ${icon_files})
elseif(QUILLIX_DEBIAN_PACKAGE)
  message(FATAL_ERROR "the package's PNG icons need rsvg-convert (Debian package librsvg2-bin)")
else()
  message(STATUS "rsvg-convert not found: only the SVG icon is installed")
endif()

# The metainfo names where the project's pages and the screenshot are
# published, and the date of this version.
set(QUILLIX_WEB_ADDRESS "https://quillix.example" CACHE STRING
    "Address of the project's web pages, where the screenshots are published")
set(QUILLIX_RELEASE_DATE 2026-12-16)
configure_file(data/example.quillix.Quillix.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/example.quillix.Quillix.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/example.quillix.Quillix.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

install(FILES data/quillix.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME quillix)

# scripts/build-web.sh leaves the web calculator in build-web/; whatever is
# there when this is configured goes along, without the traces of its build.
set(QUILLIX_WEB_FOLDER ${CMAKE_SOURCE_DIR}/build-web)
if(EXISTS ${QUILLIX_WEB_FOLDER}/index.html)
  install(DIRECTORY ${QUILLIX_WEB_FOLDER}/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/quillix/web
          PATTERN CMakeFiles EXCLUDE PATTERN CMakeCache.txt EXCLUDE PATTERN Makefile EXCLUDE
          PATTERN "*.cmake" EXCLUDE PATTERN "*.o" EXCLUDE PATTERN ".ninja*" EXCLUDE
          PATTERN "build.ninja" EXCLUDE)
endif()
