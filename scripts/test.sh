#!/usr/bin/env bash
# Sets up what is missing, builds Tessary with its tests under AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-sanitize/; the run command keeps build/) and runs them all,
# leak checking on. Only leaks inside the system libraries named in scripts/leak-suppressions.txt
# are let through.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" --sanitize
cd "$root/build-sanitize"
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$root/scripts/leak-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 600 </dev/null
