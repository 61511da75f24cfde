#!/bin/sh
# Fails when a source file includes a folder above its own. The order, low to
# high: base < math, matrix < core < program < keys < shell/face < shell,
# shell/software <
# shell/batch, shell/sdl. Folders of equal rank may not include each other
# either, so math and matrix stay apart, and so do batch mode and the window.
set -eu
cd "$(dirname "$0")/.."

rank() {
  case "$1" in
    base) echo 0 ;;
    math | matrix) echo 1 ;;
    core) echo 2 ;;
    program) echo 3 ;;
    keys) echo 4 ;;
    shell/face) echo 5 ;;
    shell | shell/software) echo 6 ;;
    shell/batch | shell/sdl) echo 7 ;;
    *) echo "" ;;
  esac
}

# The layer of a path below src: shell's subfolders count on their own.
layer_of() {
  case "$1" in
    shell/*/*) echo "$1" | cut -d/ -f1-2 ;;
    */*) echo "$1" | cut -d/ -f1 ;;
    *) echo "" ;;
  esac
}

status=0
for file in $(find src -mindepth 2 \( -name '*.h' -o -name '*.cpp' \) | sort); do
  own=$(layer_of "${file#src/}")
  own_rank=$(rank "$own")
  if [ -z "$own_rank" ]; then
    echo "$file: folder '$own' has no place in the layer order" >&2
    status=1
    continue
  fi
  for included in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
    layer=$(layer_of "$included")
    [ "$layer" = "$own" ] && continue
    included_rank=$(rank "$layer")
    if [ -z "$included_rank" ] || [ "$included_rank" -ge "$own_rank" ]; then
      echo "$file includes $included: '$layer' is not below '$own'" >&2
      status=1
    fi
  done
done
[ "$status" -eq 0 ] && echo "Layers hold: every include points down."
exit "$status"
