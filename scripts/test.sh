#!/usr/bin/env bash
# Builds everything (installing what it needs) and runs the whole test suite. Tests that draw
# get a virtual display; tests never need a sound card.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
jobs=$(nproc)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTIMBERYARD_TESTS=ON -DTIMBERYARD_BENCH=ON >/dev/null
cmake --build build/release -j"$jobs"
export SDL_AUDIODRIVER=dummy
cd build/release
../../scripts/virtual-display.sh ctest --output-on-failure -j"$jobs" "$@"
