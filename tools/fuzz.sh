#!/usr/bin/env bash
# Builds the fuzz harnesses with clang in build/fuzz and runs each for RUNS executions
# (default: the short fixed CI run) on seeds made from code and on the shared test ROMs
# of up to 64 KB. Each run starts from the seeds alone; inputs that fail are written to
# build/fuzz/artifacts/ (keep them in tests/fuzz/regressions/<harness>/ once mended).
#   tools/fuzz.sh [RUNS] [rom|state|settings]...
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
build="$root/build/fuzz"
runs="${1:-}"
shift || true
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(rom state settings)
declare -A ciRuns=([rom]=300 [state]=600 [settings]=3000)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMIRVO_SANITIZE=fuzz -DMIRVO_TESTS=OFF > /dev/null
cmake --build "$build" -j"$jobs" --target mirvo-fuzz-seeds "${harnesses[@]/#/mirvo-fuzz-}"

rm -rf "$build/seeds" "$build/corpus"
mkdir -p "$build/artifacts"
"$build/mirvo-fuzz-seeds" "$build/seeds" "$root/../shared/roms"
for name in "${harnesses[@]}"; do
  mkdir -p "$build/corpus/$name"
  echo "fuzzing $name"
  "$build/mirvo-fuzz-$name" -runs="${runs:-${ciRuns[$name]}}" -seed=1 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name-" "$build/corpus/$name" "$build/seeds/$name"
done
