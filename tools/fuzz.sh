#!/usr/bin/env bash
# Open-ended fuzzing by hand: bash tools/fuzz.sh [TARGET] [SECONDS]
# Builds the sanitizer build (ZELL_BUILD_DIR, default build-ci), then fuzzes TARGET, or every
# target one after another, for SECONDS each (default 600). Fuzzing goes on past a crash.
# Kept between runs, in ZELL_FUZZ_WORK (default <build>/fuzz-work/<target>/):
#   corpus/   the inputs found that reach new code; the next run starts from them and the seeds
#   crashes/  every input that crashed, leaked or hung
# A finding, once mended, is copied to fuzz/corpus/<target>/ and gets a regression test.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/fuzz-common.sh

only=${1:-}
seconds=${2:-600}
build=${ZELL_BUILD_DIR:-build-ci}
work=${ZELL_FUZZ_WORK:-$build/fuzz-work}

zell_build_sanitized "$build"

targets=()
for target in "$build"/fuzz/*Fuzz; do
  [ -x "$target" ] || continue
  [ -z "$only" ] || [ "$(basename "$target")" = "$only" ] && targets+=("$target")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "No fuzz target named $only; there are: $(ls "$build"/fuzz | grep 'Fuzz$' | tr '\n' ' ')" >&2
  exit 2
fi

found=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  mkdir -p "$work/$name/corpus" "$work/$name/crashes"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  before=$(find "$work/$name/crashes" -type f | wc -l)
  echo "Fuzzing $name for ${seconds}s"
  # Fork mode keeps fuzzing after a crash and writes every crash input; new inputs go to the
  # first corpus folder, so the seeds in the tree stay as they are.
  "$target" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -max_len="$(zell_fuzz_max_len "$name")" -timeout=300 \
    -artifact_prefix="$work/$name/crashes/" "$work/$name/corpus" "${seeds[@]}" 2>&1 | tail -n 5 || true
  crashes=$(($(find "$work/$name/crashes" -type f | wc -l) - before))
  echo "$name: $(find "$work/$name/corpus" -type f | wc -l) corpus entries kept, $crashes new crash inputs in $work/$name/crashes"
  found=$((found + crashes))
done
[ "$found" -eq 0 ] || exit 1
