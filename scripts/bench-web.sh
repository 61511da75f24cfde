#!/bin/sh
# The browser's program-loop speed beside the desktop's, the web folder's
# size (gzip) and the time to the first painted face, in one run.
set -eu
cd "$(dirname "$0")/.."
./scripts/build-web.sh
[ -x build/quillix ] || {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target quillix
}
(cd tests/web && npm ci --no-audit --no-fund --ignore-scripts >/dev/null)
timeout 900 node tests/web/bench.mjs "$@"
