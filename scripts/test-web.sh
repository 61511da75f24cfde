#!/bin/sh
# The calculator in the browser: builds the web folder, then runs the browser
# tests in headless Chromium (tests/web) under a time limit, each test with
# its own.
set -eu
cd "$(dirname "$0")/.."
. ./scripts/web-setup.sh
timeout 1500 node --test --test-concurrency=1 tests/web/*.test.mjs
# What a blind user hears from the page: Orca reads it in Chromium (status
# 77, skipped, where Orca or a user of the test's own is not at hand).
status=0
python3 tests/web/orca_reads_the_page.py build-web || status=$?
[ "$status" = 0 ] || [ "$status" = 77 ] || exit "$status"
