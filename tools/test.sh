#!/usr/bin/env bash
# Installs what is missing, builds everything under AddressSanitizer and
# UndefinedBehaviorSanitizer with clang, runs every test, then runs each fuzz
# target for a short fixed time. Runs as root without prompting.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config clang libclang-rt-dev lld python3
          libjsoncpp-dev libtinyxml2-dev libminizip-dev zlib1g-dev uuid-dev libgd-dev libcurl4-openssl-dev
          libgtest-dev libgmock-dev libbenchmark-dev locales)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# A locale with a decimal comma, so the tests can show that number text ignores it.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "Could not build the de_DE.UTF-8 locale; locale tests will skip"
fi

build=${ZELL_BUILD_DIR:-build-ci}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DZELL_SANITIZE=ON -DZELL_FUZZ=ON
cmake --build "$build"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$build" && ctest --output-on-failure -j "$(nproc)")

fuzz_seconds=${ZELL_FUZZ_SECONDS:-30}
for target in "$build"/fuzz/*Fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
  echo "Fuzzing $name for ${fuzz_seconds}s"
  log=$(mktemp)
  rc=0
  "$target" -max_total_time="$fuzz_seconds" -max_len=4096 -print_final_stats=1 "$corpus" >"$log" 2>&1 || rc=$?
  if [ "$rc" -ne 0 ]; then
    # Keep the whole crash report: the input and stack are what a later fix needs.
    tail -n 120 "$log"
    rm -rf "$corpus" "$log"
    echo "Fuzz target $name failed"
    exit "$rc"
  fi
  tail -n 15 "$log"
  rm -rf "$corpus" "$log"
done
echo "All tests and fuzz runs passed"
