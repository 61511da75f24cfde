# The Debian package, built by scripts/build-deb.sh with CPack's DEB
# generator: the install rules plus what Debian asks of every package (a
# copyright file and a compressed changelog), and the control data. The
# libraries' packages are computed by dpkg-shlibdeps; the fonts the face is
# drawn with are data the tool cannot see, so they are named here.

if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  # The module folder (lib/<multiarch>/quillix) is chosen for /usr.
  message(FATAL_ERROR "the Debian package is configured with -DCMAKE_INSTALL_PREFIX=/usr")
endif()

set(QUILLIX_MAINTAINER "Quillix <packages@quillix.example>")
# The day of QUILLIX_RELEASE_DATE as a Debian changelog writes it.
set(QUILLIX_RELEASE_DATE_RFC2822 "Wed, 16 Dec 2026 12:00:00 +0000")
configure_file(packaging/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
set(QUILLIX_CHANGELOG ${CMAKE_BINARY_DIR}/debian/changelog.gz)
add_custom_command(OUTPUT ${QUILLIX_CHANGELOG}
  COMMAND ${GZIP} -9 -n -c ${CMAKE_BINARY_DIR}/debian/changelog > ${QUILLIX_CHANGELOG}
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog VERBATIM)
add_custom_target(quillix_changelog ALL DEPENDS ${QUILLIX_CHANGELOG})
install(FILES packaging/debian/copyright ${QUILLIX_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Registers the guide with doc-base, so documentation browsers list it.
install(FILES packaging/debian/doc-base DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc-base
        RENAME quillix)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT ${QUILLIX_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUILLIX_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's libraries (its X11 platform and accessibility bridge come with
# libqt6gui6) are found by dpkg-shlibdeps in the window's module.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# Tahoma sets the face as it was designed; xdg-open shows the guide on F1;
# the AT-SPI bus and registry let a screen reader find the window.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wine, xdg-utils, at-spi2-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "programmable scientific calculator in Reverse Polish Notation")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillix is a programmable scientific calculator for the desktop that works
in Reverse Polish Notation: a four-level stack with LAST X, 67 storage
registers, complex numbers, five matrices, and results kept to ten
significant digits in FIX, SCI or ENG format.

Keystroke programs of up to 999 lines have labels, tests, loops and
subroutines; a root finder and numerical integration work on functions
written as programs. The calculator keeps its state between runs.

Besides the window, `quillix --keys` runs a line of keystrokes without a
display and prints the result, for scripts and tests.")
include(CPack)
