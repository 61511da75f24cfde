#!/bin/sh
# Installs the Debian packages the build needs, only those that are missing.
# With --web, those of the browser build and its tests instead (large: a
# compiler and a browser), which scripts/build-web.sh asks for.
set -eu

# Qt's widgets make the desktop window (libxcb: whether the X server answers
# before Qt starts); FreeType and libpng render the face and write screenshots; fonts-wine brings
# tahoma.ttf (LGPL), whose metrics the face is laid out for, DejaVu Sans the
# glyphs it lacks.
# clang and its runtime libraries (libFuzzer, the sanitizers) build the fuzz
# targets.
# Xvfb, xdotool, xclip (its clipboard) and ImageMagick's import drive the
# real window in the tests;
# ccache lets the test command's several build trees share their objects;
# dc is what the benchmark of batch start compares the program with.
PACKAGES="cmake g++ make pkg-config libgtest-dev libbenchmark-dev qt6-base-dev libxcb1-dev libfreetype-dev libpng-dev fonts-dejavu-core fonts-wine clang libclang-rt-14-dev xvfb xdotool xclip imagemagick ccache dc"
# The Debian package: dpkg-dev (dpkg-shlibdeps, dpkg-buildflags), rsvg-convert
# for its PNG icons, the three validators, and what its install test runs
# (xauth for xvfb-run, man-db for man -w).
PACKAGES="$PACKAGES dpkg-dev librsvg2-bin lintian desktop-file-utils appstream xauth man-db"
# Qt's own bridge puts the window's keys and display on the desktop's
# accessibility bus; its test starts a session bus with the AT-SPI registry
# and reads the bus with the system's python3 through GObject introspection.
PACKAGES="$PACKAGES dbus at-spi2-core python3-gi gir1.2-atspi-2.0"
# What a blind user hears: Orca speaks the window through speech-dispatcher
# into a file, under a user of the test's own (nss_wrapper gives it a name).
PACKAGES="$PACKAGES orca speech-dispatcher libnss-wrapper"

# emscripten compiles the engine for the browser (its own libc++, no ports);
# googletest is GoogleTest's source, built with it for the tests under node;
# fonttools (with the system's python3) cuts the face's fonts down to the
# characters it shows; rsvg-convert draws the page's icons; chromium runs the
# page in the browser tests, driven from node.
WEB_PACKAGES="cmake make emscripten googletest python3 fonttools librsvg2-bin fonts-wine fonts-dejavu-core chromium nodejs"
if [ "${1:-}" = "--web" ]; then
  PACKAGES="$WEB_PACKAGES"
  command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES npm"
fi

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
else
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q $missing
