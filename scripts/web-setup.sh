# Sourced by the browser scripts: the web folder built, build/quillix built
# when missing (the desktop's screenshots and results to compare with), and
# the browser tests' node packages installed from their lock file.
./scripts/build-web.sh
[ -x build/quillix ] || {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target quillix
}
(cd tests/web && npm ci --no-audit --no-fund --ignore-scripts >/dev/null)
