#!/usr/bin/env bash
# Installs what is missing, builds every test and runs them: the sanitizer build
# (AddressSanitizer and UndefinedBehaviorSanitizer), the ThreadSanitizer build of the
# threaded core tests and the optimised build of the program and its tools; with
# MIRVO_FUZZ=1 also a short run of each fuzz harness.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/tools/install-deps.sh"

export SDL_AUDIODRIVER=dummy GDK_BACKEND=x11 LANG=C.UTF-8
export UBSAN_OPTIONS=print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1

cmake -S "$root" -B "$root/build/run" -DCMAKE_BUILD_TYPE=Release -DMIRVO_TESTS=OFF > /dev/null
cmake --build "$root/build/run" -j"$jobs"

cmake -S "$root" -B "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRVO_SANITIZE=address > /dev/null
cmake --build "$root/build/test" -j"$jobs"

cmake -S "$root" -B "$root/build/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRVO_SANITIZE=thread > /dev/null
cmake --build "$root/build/tsan" -j"$jobs"

# One X server for the whole run; the tests that open windows share it.
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$root/build/test" -j"$jobs" --output-on-failure --timeout 600
ctest --test-dir "$root/build/tsan" -j"$jobs" --output-on-failure --timeout 600

# The fuzz harnesses need a clang build of their own, so they run only when asked; the
# normal tests above replay their seeds and every input that once failed.
if [ "${MIRVO_FUZZ:-0}" = 1 ]; then
  "$root/tools/fuzz.sh"
fi
