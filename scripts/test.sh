#!/bin/sh
# Checks the layer order, then builds and runs every test: a plain build, then one under AddressSanitizer
# and UndefinedBehaviorSanitizer, then each fuzz target for a bounded time, then the Debian package,
# then the page in a browser.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

JOBS=$(nproc 2>/dev/null || echo 2)

# ccache, where it is installed, serves every build tree of every clone: paths
# are hashed relative to the checkout.
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=true
fi

# Every include points down the layers before anything is built.
./scripts/check_layers.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$JOBS"
# No layer's objects use a symbol defined above it.
./scripts/check_link_layers.sh build
ctest --test-dir build --output-on-failure -j "$JOBS"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUILLIX_SANITIZE=address,undefined
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$JOBS"

# The program worker shares the machine with the window's thread: the tests
# that run programs also run under ThreadSanitizer.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DQUILLIX_SANITIZE=thread -DQUILLIX_BENCHMARKS=OFF
cmake --build build-tsan -j "$JOBS" --target quillix_tests
TSAN_OPTIONS=halt_on_error=1 \
  ctest --test-dir build-tsan --output-on-failure -j "$JOBS" -R 'Execution|Batch|RandomKeys|Property|Solve|Integration|Guide|Session|DecodedSteps|WorkerThread'

./scripts/fuzz.sh 30

# The Debian package: built, validated, installed into this machine, used and
# purged again. Installing needs root, as on CI's throw-away machine.
if [ "$(id -u)" -eq 0 ]; then
  ./scripts/test-deb.sh
else
  echo "test.sh: not root, the Debian package is not installed and tested (scripts/test-deb.sh)"
fi

# The calculator in the browser: the web folder built with emscripten, then
# the page in headless Chromium beside the desktop program built above
# (after the package, which would otherwise carry the folder along).
./scripts/test-web.sh
