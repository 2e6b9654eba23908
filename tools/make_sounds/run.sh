#!/usr/bin/env bash
# Builds make_sounds in a scratch folder and writes content/sounds/*.wav.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O2 -Wall -Wextra -o "$work/make_sounds" "$root/tools/make_sounds/make_sounds.cpp"
mkdir -p "$root/content/sounds"
"$work/make_sounds" "$root/content/sounds"
