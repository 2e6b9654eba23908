#!/usr/bin/env bash
# Installs the Debian packages Timberyard needs, and nothing when all are present.
#   scripts/setup.sh          packages to build and play
#   scripts/setup.sh --tests  also what the test suite needs (Xvfb, Mono for the save-file peer check,
#                             chromium for the balance report, GNU parallel for balance shards)
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libbullet-dev libsdl2-dev libepoxy-dev nlohmann-json3-dev libstb-dev libcli11-dev
  fonts-dejavu-core libgl1-mesa-dri
)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
             xvfb xauth mono-mcs mono-runtime python3 chromium parallel)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
