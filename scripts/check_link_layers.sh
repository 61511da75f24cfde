#!/bin/sh
# Fails when a layer's built objects use a symbol that only a layer above them
# (or beside them) defines: the link-time side of scripts/check_layers.sh,
# which reads includes and cannot see a function declared low and defined
# high. Reads the object files of a build tree (default: build), so it runs
# after a build. Weak symbols (inline functions, templates) are defined in
# every object that uses them and count for nothing.
set -eu
cd "$(dirname "$0")/.."

. ./scripts/layers.sh

build=${1:-build}
objects=$(find "$build/CMakeFiles" -path '*.dir/src/*' -name '*.o' 2>/dev/null | sort)
if [ -z "$objects" ]; then
  echo "no objects under $build/CMakeFiles: build first" >&2
  exit 1
fi

symbols=$(mktemp)
trap 'rm -f "$symbols"' EXIT
for object in $objects; do
  source_file=${object#*.dir/src/}
  source_file=${source_file%.o}
  layer=$(layer_of "$source_file")
  layer_rank=$(rank "$layer")
  [ -n "$layer_rank" ] || continue  # src/main.cpp sits above every layer
  nm -P "$object" | awk -v rank="$layer_rank" -v layer="$layer" -v file="src/$source_file" '
    $2 ~ /^[TDBRC]$/ { print "defines", $1, rank, layer, file }
    $2 == "U" { print "uses", $1, rank, layer, file }'
done >"$symbols"

# Definitions first, then every use checked against the lowest layer that
# defines the symbol.
awk '
  $1 == "defines" && (!($2 in rank) || $3 < rank[$2]) {
    rank[$2] = $3; layer[$2] = $4; file[$2] = $5
  }
  $1 == "uses" { uses[++n] = $0 }
  END {
    bad = 0
    for (i = 1; i <= n; ++i) {
      split(uses[i], u, " ")
      symbol = u[2]
      if (!(symbol in rank) || layer[symbol] == u[4]) continue
      if (rank[symbol] < u[3]) continue
      print u[5] " (" u[4] ") uses " symbol ", defined in " file[symbol] " (" layer[symbol] ")"
      bad = 1
    }
    exit bad
  }' "$symbols" | sort -u | c++filt >"$symbols.found" || true

if [ -s "$symbols.found" ]; then
  cat "$symbols.found" >&2
  rm -f "$symbols.found"
  echo "A layer calls up: every symbol above must be defined in its own layer or below." >&2
  exit 1
fi
rm -f "$symbols.found"
echo "Layers hold at link time: no object uses a symbol defined above its layer."
