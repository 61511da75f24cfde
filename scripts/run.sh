#!/bin/sh
# Builds the calculator and starts it; arguments go to the program.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only the program and its window module: the tests and benchmarks wait for
# scripts/test.sh.
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target quillix quillix_window
exec ./build/quillix "$@"
