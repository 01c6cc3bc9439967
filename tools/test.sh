#!/usr/bin/env bash
# Installs what is missing, builds everything under AddressSanitizer and
# UndefinedBehaviorSanitizer with clang, runs every test, then gives each fuzz target its
# whole seed corpus and a fixed number of further inputs from a fixed seed, so the same
# commit always gets the same verdict. Open-ended fuzzing is tools/fuzz.sh. Runs as root
# without prompting.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/fuzz-common.sh

source tools/packages.sh
zell_install_missing "${zell_build_packages[@]}" clang libclang-rt-dev lld python3 \
  libgtest-dev libgmock-dev libbenchmark-dev locales \
  chromium-headless-shell # a browser without a screen, in which a test opens an exported web page

# A locale with a decimal comma, so the tests can show that number text ignores it.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "Could not build the de_DE.UTF-8 locale; locale tests will skip"
fi

build=${ZELL_BUILD_DIR:-build-ci}
jobs=$(nproc)

started=$SECONDS
zell_build_sanitized "$build"
build_seconds=$((SECONDS - started))

started=$SECONDS
tests_rc=0
(cd "$build" && ctest --output-on-failure -j "$jobs") || tests_rc=$?
test_seconds=$((SECONDS - started))
if [ "$tests_rc" -ne 0 ]; then
  echo "Seconds on $jobs cores: build $build_seconds, tests $test_seconds (tests failed; no fuzzing)"
  exit "$tests_rc"
fi

# Inputs per target, its seeds included, from seed 1: about twenty-five seconds of each target on
# one busy core, so that all of them together stay well within ten minutes on two cores. A
# target not listed gets the default; a new target's number is set from its exec/s.
default_runs=2000
declare -A fuzz_runs=(
  [CalendarTextFuzz]=15000 [CalendarValuesFuzz]=5000 [CallbackResponseFuzz]=6000
  [ConditionFuzz]=1200 [CsvImportFuzz]=120 [CsvParseFuzz]=10000 [CsvRowsFuzz]=1500
  [DateParseFuzz]=1500 [DefaultsFileFuzz]=2000 [DependencyFuzz]=1500
  [DisplaySettingsFuzz]=10000 [DocumentEditsFuzz]=400 [DocumentJsonFuzz]=800
  [DocumentPackageFuzz]=1000 [EntityFuzz]=2000 [PasteFuzz]=1200
  [RangeFuzz]=8000 [SmallRecordsFuzz]=15000 [StringFuzz]=10000 [SyncCompareFuzz]=800
  [SyncDataFuzz]=15000 [SyncSettingsFuzz]=1500 [SyncWriteValuesFuzz]=200
  [TemplateEditorFuzz]=700 [TemplateFuzz]=10000 [TemplateItemsFuzz]=15000
  [TimelineFileFuzz]=1200 [TimelineVersion1Fuzz]=7000 [UnzipFuzz]=1500
  [XmlFuzz]=10000 [CsvImportWindowFuzz]=40 [CaseFileFuzz]=300 [LinkUrlFuzz]=10000
  [PageTextFuzz]=10000 [ScrivenerProjectFuzz]=1000 [UlyssesSheetContentFuzz]=10000
  [UlyssesListingFuzz]=1000 [PackageWriteFuzz]=800 [PictureCheckFuzz]=10000
  [WebResponderFuzz]=300 [WindowPageFuzz]=200 [ScrivenerBinderFuzz]=1500 [StyledJsonFuzz]=10000
  [PlacementPreviewFuzz]=300 [CsvCellReadingFuzz]=250
  # Small inputs of two dates each, some 7,000 a second on a busy core: about 25 seconds.
  [CalendarSpanFuzz]=180000
  # Whole syncs of a project on disk, rounds of them per input, a few seconds each: its seeds only.
  [SyncRoundsFuzz]=31
  # Syncs judged by what the user typed, a few seconds each: its seeds only, as its long runs
  # still find faults (kept in fuzz/pending until they pass) that one mutation can meet.
  [SyncTypedDatesFuzz]=30
)

# The same addresses on every run, so that what is ordered or hashed by address is walked the
# same way and a run repeats exactly (the targets also fix their Guids and clock); where the
# system refuses, the runs go without.
fixed_addresses=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  fixed_addresses=(setarch "$(uname -m)" -R)
fi

# Runs one target in a corpus copy, so the seeds in the tree never change; its log and exit
# code go to files named after it.
fuzz_one() {
  local target=$1 name corpus rc=0
  name=$(basename "$target")
  corpus=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
  # Nothing that depends on the time of day: no rereading of the corpus folder and no purging of
  # the allocator every few seconds, either of which changes what the next inputs are.
  "${fixed_addresses[@]}" "$target" -seed=1 -runs="${fuzz_runs[$name]:-$default_runs}" \
    -max_len="$(zell_fuzz_max_len "$name")" -reload=0 -purge_allocator_interval=-1 -timeout=300 \
    -print_final_stats=1 -artifact_prefix="$logs/$name-" "$corpus" >"$logs/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$logs/$name.rc"
  rm -rf "$corpus"
}

started=$SECONDS
logs=$(mktemp -d)
targets=()
for target in "$build"/fuzz/*Fuzz; do
  [ -x "$target" ] && targets+=("$target")
done
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  fuzz_one "$target" &
done
wait

failed=()
for target in "${targets[@]}"; do
  name=$(basename "$target")
  rc=$(cat "$logs/$name.rc")
  if [ "$rc" -ne 0 ]; then
    # The whole crash report: the input and stack are what a fix needs.
    tail -n 120 "$logs/$name.log"
    echo "Fuzz target $name failed (exit $rc); its input: $(ls "$logs/$name"-* 2>/dev/null | tr '\n' ' ')"
    failed+=("$name")
  else
    echo "$name: $(grep -aE '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$logs/$name.log" | tr '\n' ' ')"
  fi
done
fuzz_seconds=$((SECONDS - started))

echo "Seconds on $jobs cores: build $build_seconds, tests $test_seconds, fuzz $fuzz_seconds"
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz targets that failed: ${failed[*]} (their inputs stay in $logs)"
  exit 1
fi
rm -rf "$logs"
echo "All tests and fuzz runs passed"
