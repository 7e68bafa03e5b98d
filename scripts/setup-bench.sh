#!/usr/bin/env bash
# Installs what the benchmarks need beyond scripts/setup.sh: the tools the upload benchmark measures
# the program against (lftp, curl). Quiet when everything is there; never reads standard input.
set -euo pipefail
bash "$(dirname "$0")/setup.sh"

packages=(lftp curl)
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
  echo "setup-bench: missing packages (${missing[*]}) and no root rights to install them" >&2
  exit 1
fi
echo "setup-bench: installing ${missing[*]}" >&2
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q </dev/null >/dev/null
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null >/dev/null
