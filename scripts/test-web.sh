#!/bin/sh
# The calculator in the browser: builds the web folder and the engine's unit
# tests for node, runs those, then the browser tests in headless Chromium
# (tests/web), each under a time limit. Needs build/quillix for the desktop's
# screenshots, which it builds when missing.
set -eu
cd "$(dirname "$0")/.."
./scripts/build-web.sh --all

# Node's own fetch would make emscripten's loader fetch the module as a URL.
timeout 900 node --no-experimental-fetch build-emscripten/quillix_tests.js

[ -x build/quillix ] || {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target quillix
}
(cd tests/web && npm ci --no-audit --no-fund --ignore-scripts >/dev/null)
timeout 1200 node --test --test-concurrency=1 tests/web/calculator.test.mjs
