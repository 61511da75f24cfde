#!/bin/sh
# Fails when a source file includes a folder above its own (the order is in
# scripts/layers.sh). Folders of equal rank may not include each other either,
# so math and matrix stay apart, and so do batch mode and the window. Includes
# only: scripts/check_link_layers.sh checks the built objects' symbols.
set -eu
cd "$(dirname "$0")/.."

. ./scripts/layers.sh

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
