#!/usr/bin/env bash
# Builds the fuzz harnesses with clang in build/fuzz and runs each for RUNS executions
# (default: a short fixed run) on seeds made from code and on the shared test ROMs
# of up to 64 KB. Each run starts from the seeds alone, in a folder of its own, so
# harnesses can run side by side in separate shells once built; inputs that fail are
# written to build/fuzz/artifacts/ (keep them in tests/fuzz/regressions/<harness>/).
# The text harnesses take inputs past the longest line a text file may have, and the
# audio file harness past the head and tail the measure reads, from the first run on.
#   tools/fuzz.sh [RUNS] [rom|state|settings|pack|image|audio|audiofile|editor]...
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
build="$root/build/fuzz"
runs="${1:-}"
shift || true
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(rom state settings pack image audio audiofile editor)
declare -A ciRuns=([rom]=300 [state]=600 [settings]=3000 [pack]=2000 [image]=2000 [audio]=3000 [audiofile]=300
  [editor]=2000)
declare -A maxLen=([settings]=140000 [pack]=140000 [audio]=140000 [audiofile]=300000 [editor]=140000)
"$root/tools/install-deps.sh" clang libclang-rt-14-dev

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMIRVO_SANITIZE=fuzz -DMIRVO_TESTS=OFF > /dev/null
cmake --build "$build" -j"$jobs" --target mirvo-fuzz-seeds "${harnesses[@]/#/mirvo-fuzz-}"

mkdir -p "$build/artifacts"
# The targets write scratch files (the settings reader syncs every write): memory is quicker.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
for name in "${harnesses[@]}"; do
  work="$build/run-$name"
  rm -rf "$work"
  mkdir -p "$work/corpus"
  "$build/mirvo-fuzz-seeds" "$work/seeds" "$root/../shared/roms"
  echo "fuzzing $name"
  lengths=()
  [ -z "${maxLen[$name]:-}" ] || lengths=(-max_len="${maxLen[$name]}" -len_control=0)
  "$build/mirvo-fuzz-$name" -runs="${runs:-${ciRuns[$name]}}" -seed=1 -print_final_stats=1 "${lengths[@]}" \
    -artifact_prefix="$build/artifacts/$name-" "$work/corpus" "$work/seeds/$name"
done
