#!/usr/bin/env bash
# By hand: pictures of the real windows under Xvfb with a window manager (openbox), to compare with
# their designs. The main window at 640 and 800 pixels wide in the list view and in both editor
# views, both views of a 1 MB page of one line, the parts drawer beside it with each of its kinds,
# the preferences sheet, the prompt sheet, the upload sheet, the two longest refusal notices and the
# "not found" notice, each alone and where it stands on the screen, the image, table, field, button
# and style sheets alone, the image viewer of a small and of a tall picture, and the About window.
# Pictures of windows on the screen show their title bars as the window manager draws them.
#   bash scripts/screenshots.sh [output folder]      (default /tmp/tessary-screens)
# TESSARY_SCREENS_BUILD names the build folder (default /tmp/tessary-screens-build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-/tmp/tessary-screens}
build=${TESSARY_SCREENS_BUILD:-/tmp/tessary-screens-build}

bash "$root/scripts/setup.sh"
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_TESTS=OFF -DTESSARY_BENCH=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target tessary_screenshots

# Xvfb picks a free display and names it; openbox is waited for until it has taken the screen.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x900x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
wm=
trap 'kill $wm "$xvfb" 2>/dev/null || true' EXIT
read -r -t 20 display <&"$fd"
export DISPLAY=":$display"
openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

mkdir -p "$out"
QT_QPA_PLATFORM=xcb "$build/bench/tessary_screenshots" "$out"
