# Shared by tools/test.sh and tools/fuzz.sh (sourced, not run): how the sanitizer build is
# made and how long an input each fuzz target may be given.

# Configures and builds the sanitizer and fuzz build in the given folder.
zell_build_sanitized() {
  local build=$1 launcher=()
  # A compiler cache, where the machine has one, makes a rebuild after a small change quick.
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DZELL_SANITIZE=ON -DZELL_FUZZ=ON "${launcher[@]}"
  cmake --build "$build"
}

# The longest input a target is given: libFuzzer's default of 4096 bytes, or the target's
# largest seed when that is longer, so no seed is cut before it reaches the reader.
zell_fuzz_max_len() {
  local corpus=fuzz/corpus/$1 longest=4096 size file
  if [ -d "$corpus" ]; then
    for file in "$corpus"/*; do
      [ -f "$file" ] || continue
      size=$(stat -c %s "$file")
      [ "$size" -gt "$longest" ] && longest=$size
    done
  fi
  echo "$longest"
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
