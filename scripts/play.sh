#!/usr/bin/env bash
# Builds Timberyard (installing what it needs) and plays it. Extra arguments go to the game,
# e.g. scripts/play.sh --scene Level01
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTIMBERYARD_TESTS=OFF -DTIMBERYARD_BENCH=OFF >/dev/null
cmake --build build/release --target timberyard -j"$(nproc)" >/dev/null
exec build/release/timberyard "$@"
