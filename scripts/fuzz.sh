#!/bin/sh
# Builds the libFuzzer targets of fuzz/ with clang, under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a bounded time on its seeds and
# on the inputs kept in fuzz/corpus/NAME/. An input that fails is copied into
# fuzz/corpus/NAME/ as well: committed with its mend, the test suite replays
# it for good (the FuzzCorpus tests).
# usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [NAME...]   (default 30, every target)
set -eu
cd "$(dirname "$0")/.."

SECONDS_PER_TARGET=${1:-30}
[ $# -gt 0 ] && shift
JOBS=$(nproc 2>/dev/null || echo 2)
BUILD=build-fuzz
# A state file holds at most 4744 + 4 x 999 bytes; a key sequence is kept
# short enough to run many of them.
max_len_of() {
  case "$1" in
    key_sequence_fuzzer) echo 400 ;;
    *) echo 9000 ;;
  esac
}

cmake -S . -B "$BUILD" -DQUILLIX_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" -j "$JOBS"

if [ $# -gt 0 ]; then
  TARGETS=$(for name in "$@"; do echo "$BUILD/fuzz/$name"; done)
else
  TARGETS=$(ls "$BUILD"/fuzz/*_fuzzer)
fi

for fuzzer in $TARGETS; do
  name=$(basename "$fuzzer")
  corpus="$BUILD/corpus/$name"
  kept="fuzz/corpus/$name"
  seeds="$BUILD/seeds/$name"
  artifacts="$BUILD/artifacts/$name"
  log="$BUILD/$name.log"
  mkdir -p "$corpus" "$seeds" "$artifacts" "$kept"
  if [ -x "$fuzzer"_seeds ]; then
    "$fuzzer"_seeds "$seeds"
  fi
  echo "fuzzing $name for $SECONDS_PER_TARGET s"
  if ! "$fuzzer" -max_total_time="$SECONDS_PER_TARGET" -max_len="$(max_len_of "$name")" -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$seeds" "$kept" >"$log" 2>&1; then
    tail -n 60 "$log"
    cp "$artifacts"/* "$kept"/ 2>/dev/null || true
    echo "$name found a fault; the input is in $artifacts and kept in $kept" >&2
    exit 1
  fi
  grep -E "^(Done|stat::number_of_executed_units|stat::new_units_added)|keystrokes" "$log"
done
