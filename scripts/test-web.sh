#!/bin/sh
# The calculator in the browser: builds the web folder, then runs the browser
# tests in headless Chromium (tests/web) under a time limit, each test with
# its own. Needs build/quillix for the desktop's screenshots and results,
# which it builds when missing.
set -eu
cd "$(dirname "$0")/.."
./scripts/build-web.sh

[ -x build/quillix ] || {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target quillix
}
(cd tests/web && npm ci --no-audit --no-fund --ignore-scripts >/dev/null)
timeout 1200 node --test --test-concurrency=1 tests/web/calculator.test.mjs
