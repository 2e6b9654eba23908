#!/usr/bin/env bash
# Builds Timberyard (installing what it needs) and plays it. Extra arguments go to the game,
# e.g. scripts/play.sh --scene Level01
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The first build takes a few minutes: show CMake's own progress lines, not the compiler's detail.
echo "Building Timberyard (the first time takes a few minutes)..." >&2
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTIMBERYARD_TESTS=OFF -DTIMBERYARD_BENCH=OFF >/dev/null
log=build/release/build.log
# pipefail (above) makes the pipeline fail when the build does.
if ! cmake --build build/release --target timberyard -j"$(nproc)" 2>&1 | tee "$log" |
     { grep --line-buffered -E '^\[ *[0-9]+%\]' || true; } >&2; then
  tail -n 30 "$log" >&2
  echo "play: the build failed (whole output in $log)" >&2
  exit 1
fi
exec build/release/timberyard "$@"
