#!/usr/bin/env bash
# Installs what is missing, builds the optimised program and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build/run" -DCMAKE_BUILD_TYPE=Release -DMIRVO_TESTS=OFF > /dev/null
cmake --build "$root/build/run" -j"$(nproc)" --target mirvo
exec "$root/build/run/mirvo"
