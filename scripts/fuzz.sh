#!/bin/sh
# Builds the libFuzzer targets of fuzz/ with clang, under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a bounded time on its seeds.
# usage: scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 30)
set -eu
cd "$(dirname "$0")/.."

SECONDS_PER_TARGET=${1:-30}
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

for fuzzer in "$BUILD"/fuzz/*_fuzzer; do
  name=$(basename "$fuzzer")
  corpus="$BUILD/corpus/$name"
  seeds="$BUILD/seeds/$name"
  artifacts="$BUILD/artifacts/$name"
  log="$BUILD/$name.log"
  mkdir -p "$corpus" "$seeds" "$artifacts"
  if [ -x "$fuzzer"_seeds ]; then
    "$fuzzer"_seeds "$seeds"
  fi
  echo "fuzzing $name for $SECONDS_PER_TARGET s"
  if ! "$fuzzer" -max_total_time="$SECONDS_PER_TARGET" -max_len="$(max_len_of "$name")" -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$seeds" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "$name found a fault; the input is in $artifacts" >&2
    exit 1
  fi
  grep -E "^(Done|stat::number_of_executed_units|stat::new_units_added)|keystrokes" "$log"
done
