#!/usr/bin/env bash
# Soak under AddressSanitizer, LeakSanitizer and UBSan: N levels played from the splash, as a
# player starts the game (each run plays the current level and the win moves the save on, so the
# levels come in the game's own order and through the wrap of the order), then a player of random
# touches on every scene. Any sanitizer report fails the soak.
#
#   scripts/soak.sh N            N levels (default 20), then every scene once
#   SOAK_JOBS=4                  parallel runs (default 4; each keeps its own data folder)
#   SOAK_SCENES="Level01 ..."    scenes for the random player (default: every scene)
#   SOAK_SEED=7                  first seed (runs use SEED, SEED+1, ...)
set -euo pipefail
cd "$(dirname "$0")/.."
levels=${1:-20}
jobs=${SOAK_JOBS:-4}
seed=${SOAK_SEED:-1}

scripts/setup.sh --tests  # python3 writes the random touches
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# Only the program is built here; `ctest --preset asan` builds and runs the tests the same way.
cmake --preset asan "${launcher[@]}" >/dev/null
cmake --build build/asan -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target timberyard
game=build/asan/timberyard

out=$(mktemp -d /tmp/timberyard-soak-XXXXXX)
trap 'rm -rf "$out"' EXIT
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:exitcode=86
export LSAN_OPTIONS=exitcode=86
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=86

# One run; its output is kept as $out/NAME.log, and a sanitizer report leaves NAME.report.
run() {
  local name=$1
  shift
  local status=0
  "$game" --headless "$@" >"$out/$name.log" 2>&1 || status=$?
  if [[ $status -ne 0 ]] || grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$out/$name.log"; then
    cp "$out/$name.log" "$out/$name.report"
    echo "soak: $name: exit $status, see below" >&2
  fi
}

# Lane L plays levels L, L+jobs, ... of the N from the splash, each in its own data folder that
# it carries from level to level.
lane() {
  local lane=$1 k=0
  local data="$out/data-$lane"
  mkdir -p "$data"
  for (( i = lane; i < levels; i += jobs )); do
    run "level-$lane-$k" --autoplay tap --until end --max-seconds 300 --seed $(( seed + i )) --data-dir "$data"
    k=$(( k + 1 ))
  done
}

# A script of random touches: taps and drags all over the screen for 90 game seconds.
touches() {
  python3 - "$1" <<'PY'
import random, sys
rng = random.Random(int(sys.argv[1]))
t = 0.3
while t < 90:
    x, y = rng.uniform(0, 540), rng.uniform(0, 960)
    print(f"{t:.3f} down {x:.1f} {y:.1f}")
    for _ in range(rng.randrange(0, 6)):
        t += rng.uniform(0.02, 0.2)
        x = min(540, max(0, x + rng.uniform(-120, 120)))
        y = min(960, max(0, y + rng.uniform(-60, 60)))
        print(f"{t:.3f} move {x:.1f} {y:.1f}")
    t += rng.uniform(0.02, 0.3)
    print(f"{t:.3f} up {x:.1f} {y:.1f}")
    t += rng.uniform(0.05, 1.5)
PY
}

start=$(date +%s)
for (( l = 0; l < jobs && l < levels; ++l )); do lane "$l" & done
wait
played=$(grep -lE ' (won, score [0-9]+ ft|lost);' "$out"/level-*.log 2>/dev/null | wc -l || true)

scenes=${SOAK_SCENES:-$(ls content/scenes | sed -n 's/\.json$//p' | tr '\n' ' ')}
n=0
for scene in $scenes; do
  touches $(( seed + n )) >"$out/touches-$scene.txt"
  run "touch-$scene" --scene "$scene" --input "$out/touches-$scene.txt" --max-seconds 90 --until end --seed $(( seed + n )) \
      --data-dir "$out/touch-data-$scene" &
  n=$(( n + 1 ))
  if (( n % jobs == 0 )); then wait; fi
done
wait

reports=$(ls "$out"/*.report 2>/dev/null | wc -l || true)
echo "soak: $levels levels from the splash ($played played to an end), random touches on $n scenes," \
     "$(( $(date +%s) - start )) s, $reports sanitizer reports"
if [[ $reports -ne 0 ]]; then
  for r in "$out"/*.report; do echo "==== $r" >&2; head -60 "$r" >&2; done
  exit 1
fi
