#!/bin/sh
# The calculator in the browser: builds the web folder, then runs the browser
# tests in headless Chromium (tests/web) under a time limit, each test with
# its own.
set -eu
cd "$(dirname "$0")/.."
. ./scripts/web-setup.sh
timeout 1500 node --test --test-concurrency=1 tests/web/*.test.mjs
