#!/bin/sh
# Builds the Debian package build-deb/quillix_VERSION_ARCH.deb with CPack,
# compiled with all of Debian's hardening flags (dpkg-buildflags) in
# build-deb/tree.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

JOBS=$(nproc 2>/dev/null || echo 2)
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
LAUNCHER=""
if command -v ccache > /dev/null; then
  LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi

# shellcheck disable=SC2086
cmake -S . -B build-deb/tree $LAUNCHER -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_INSTALL_PREFIX=/usr -DQUILLIX_TESTS=OFF -DQUILLIX_DEBIAN_PACKAGE=ON \
  -DCMAKE_CXX_FLAGS="$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
  -DCMAKE_MODULE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS"
cmake --build build-deb/tree -j "$JOBS"

rm -f build-deb/quillix_*.deb
(cd build-deb/tree && cpack -G DEB -B "$(pwd)/..")
ls build-deb/quillix_*.deb
