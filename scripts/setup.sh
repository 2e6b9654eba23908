#!/usr/bin/env bash
# Installs the Debian packages Timberyard needs, and nothing when all are present.
#   scripts/setup.sh          packages to build and play
#   scripts/setup.sh --tests  also what the test suite needs (Xvfb and X tools for the window tests,
#                             Mono for the save-file peer check, chromium for the balance report,
#                             GNU parallel for balance shards, lintian, desktop-file-utils and
#                             appstream for the package test, brotli for the browser release folder's test,
#                             Pillow for the contact sheet)
#   scripts/setup.sh --fuzz   also clang and its fuzzer runtime, which only scripts/fuzz.sh uses
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libbullet-dev libsdl2-dev libepoxy-dev nlohmann-json3-dev libsimdjson-dev libstb-dev libcli11-dev
  fonts-dejavu-core libgl1-mesa-dri
)
if [[ "${1:-}" == "--fuzz" ]]; then
  packages+=(clang libclang-rt-14-dev)
fi
if [[ "${1:-}" == "--tests" || "${1:-}" == "--fuzz" ]]; then
  packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev
             xvfb xauth xdotool x11-utils mono-mcs mono-runtime python3 chromium parallel
             lintian desktop-file-utils appstream brotli python3-pil)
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
