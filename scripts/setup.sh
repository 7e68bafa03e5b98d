#!/usr/bin/env bash
# Installs what building, running and testing Tessary needs from Debian's packages.
# Quiet and quick when everything is already there; never reads standard input.
# Packages named as arguments are installed too (the benchmarks' setup names its own).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config git
  qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev
  libmediainfo-dev zlib1g-dev libjpeg-dev libpng-dev
  xdg-utils
  xvfb xauth imagemagick
  openbox xdotool x11-utils xclip gdb libxcb1-dev
  # a Devanagari font, which the editor's font lacks: its tests type a character shown in it
  fonts-lohit-deva
  tnftp libcurl4-gnutls-dev python3-pyftpdlib
  python3-fusepy
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  echo "setup: missing packages (${missing[*]}) and no root rights to install them" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q </dev/null >/dev/null
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null >/dev/null
