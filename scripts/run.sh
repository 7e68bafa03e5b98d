#!/usr/bin/env bash
# Sets up what is missing, builds Tessary and starts it. Extra arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" --target tessary
exec "$root/build/src/Tessary" "$@"
