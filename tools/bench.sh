#!/usr/bin/env bash
# Builds the program and the benchmarks optimised, with the machine's own compiler (GCC on
# Debian), and runs the benchmarks; each reports its ratio to a floor measured in the same run.
# Arguments go to the benchmark program (--benchmark_filter=Csv, say). With --build-only it stops
# after the build: .ci/run uses that so the code is seen to compile with GCC as well as clang.
# Installs what is missing without asking when run as root. Writes nothing into the clone outside
# its build folder (build-release/, or $ZELL_BENCH_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
zell_install_missing "${zell_build_packages[@]}" libbenchmark-dev

build=${ZELL_BENCH_BUILD_DIR:-build-release}
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELL_TESTS=OFF -DZELL_FUZZ=OFF \
  -DZELL_SANITIZE=OFF "${launcher[@]}" >/dev/null
if [ "${1:-}" = "--build-only" ]; then
  cmake --build "$build"
  exit 0
fi
cmake --build "$build" --target zell_bench
"$build/bench/zell_bench" "$@"
