#!/bin/sh
# Builds the calculator for the browser with emscripten into build-web/, one
# static folder whose index.html is the calculator (the objects go to
# build-emscripten/). With --tests it builds the engine's unit tests for node
# instead, with --all both. Nothing is downloaded: emscripten's ports are not
# used, and the fonts and icon come from Debian packages and data/.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --web

# Debian's emscripten runs its optimizer with the acorn of Debian's node
# packages.
export NODE_PATH=/usr/share/nodejs
# Objects for the browser are not the desktop's: no compiler launcher.
unset CMAKE_CXX_COMPILER_LAUNCHER
JOBS=$(nproc 2>/dev/null || echo 2)
OUT=build-web

case "${1:-}" in
  --tests) targets="quillix_tests" ;;
  --all) targets="quillix_web quillix_web_single quillix_tests" ;;
  *) targets="quillix_web quillix_web_single" ;;
esac

emcmake cmake -S web -B build-emscripten -DCMAKE_BUILD_TYPE=Release >/dev/null
for t in $targets; do
  cmake --build build-emscripten -j "$JOBS" --target "$t"
done
case "$targets" in *quillix_web*) ;; *) exit 0 ;; esac

rm -rf "$OUT"
mkdir -p "$OUT/icons"
cp web/index.html web/app.js web/calculator.js web/drawing.js web/worker.js \
  web/menu.js web/notice.js web/programs.js web/paste.js web/wake.js \
  web/manifest.webmanifest build-emscripten/quillix.js build-emscripten/quillix.wasm \
  build-emscripten/quillix-single.js "$OUT/"
# The system's python, where Debian's fonttools lives.
/usr/bin/python3 web/tools/make_fonts.py . "$OUT/fonts.js" 2>/dev/null
for size in 180 192 512; do
  rsvg-convert -w "$size" -h "$size" data/quillix.svg -o "$OUT/icons/quillix-$size.png"
done
cp data/quillix.svg "$OUT/icons/"
# The maskable icon: the calculator on the page's colour, shrunk into the
# middle circle (80 % of the width) that every mask shape keeps.
{
  echo '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">'
  echo '<rect width="64" height="64" fill="#1e1e1e"/>'
  echo '<g transform="translate(32 32) scale(0.64) translate(-32 -32)">'
  sed -e '1,/<svg/d' -e '/<\/svg>/d' data/quillix.svg
  echo '</g></svg>'
} >"$OUT/icons/quillix-maskable.svg"
rsvg-convert -w 512 -h 512 "$OUT/icons/quillix-maskable.svg" -o "$OUT/icons/quillix-maskable-512.png"
rm "$OUT/icons/quillix-maskable.svg"
# The guide beside the calculator, as F1 opens it.
cp docs/quillix.html "$OUT/"
[ -d docs/images ] && cp -r docs/images "$OUT/"

# The service worker caches at install what the calculator needs; the guide
# and its pictures when they are first opened; the module for pages opened
# from disk never (a served page does not use it). A new build, a new cache.
all=$(cd "$OUT" && find . -type f ! -name service-worker.js | sed 's|^\./||' | sort)
files=$(printf '%s\n' $all | grep -v -e '^quillix\.html$' -e '^images/' -e '^quillix-single\.js$')
build=$(cd "$OUT" && cat $all | sha256sum | cut -c1-16)
list=$(printf '%s\n' "./" $files | sed 's/.*/"&"/' | paste -sd, -)
sed -e "s|@BUILD@|quillix-$build|" -e "s|@FILES@|[$list]|" web/service-worker.js \
  >"$OUT/service-worker.js"
echo "built $OUT/ ($(du -sk "$OUT" | cut -f1) KiB)"
