#!/usr/bin/env bash
# Configures and builds Tessary (and its tests) in build/, or with --sanitize under AddressSanitizer
# and UndefinedBehaviorSanitizer in build-sanitize/. Other arguments go to `cmake --build`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
options=()
if [[ "${1:-}" == "--sanitize" ]]; then
  shift
  build="$root/build-sanitize"
  options=(-DTESSARY_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" "$@"
