#!/usr/bin/env bash
# By hand: pictures of the real windows under Xvfb, to compare with their designs. The main window
# at 640 and 800 pixels wide in the list view and in both editor views, both views of a 1 MB page of
# one line, the parts drawer beside it with each of its kinds, the preferences sheet, the prompt
# sheet, the upload sheet and the two longest refusal notices, each alone and where it stands on the
# screen, and the image, table, field, button and style sheets alone.
#   bash scripts/screenshots.sh [output folder]      (default /tmp/tessary-screens)
# TESSARY_SCREENS_BUILD names the build folder (default /tmp/tessary-screens-build), and
# TESSARY_SCREENS_DISPLAY the X display number for Xvfb (default 91).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-/tmp/tessary-screens}
build=${TESSARY_SCREENS_BUILD:-/tmp/tessary-screens-build}
display=${TESSARY_SCREENS_DISPLAY:-91}

bash "$root/scripts/setup.sh"
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_TESTS=OFF -DTESSARY_BENCH=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target tessary_screenshots

Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [[ -e "/tmp/.X11-unix/X$display" ]] && break
  sleep 0.1
done

mkdir -p "$out"
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$build/bench/tessary_screenshots" "$out"
