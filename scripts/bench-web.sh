#!/bin/sh
# The browser's program-loop speed beside the desktop's, the web folder's
# size (gzip) and the time to the first painted face, in one run.
set -eu
cd "$(dirname "$0")/.."
. ./scripts/web-setup.sh
timeout 900 node tests/web/bench.mjs "$@"
