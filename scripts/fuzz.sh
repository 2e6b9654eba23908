#!/usr/bin/env bash
# Fuzzes the readers of everything the game takes from outside: the binary object format, the
# save file, scene files, scripted input and replay files. Each target runs MINUTES minutes (default 5), two at
# a time (FUZZ_JOBS to change), with clang's libFuzzer, AddressSanitizer and UBSan, keeping its
# corpus in build/fuzz/corpus/TARGET between runs. A finding stops nothing else; the script ends
# non-zero if any target found one, and the reproducer is in build/fuzz/findings/TARGET/.
#
#   scripts/fuzz.sh 15        # an hour of fuzzing in all, half an hour of wall time
#   scripts/fuzz.sh --smoke   # CI's round: every target built and run for a few seconds on its
#                             # seeds, so a target that cannot start fails (no corpus is kept)
set -euo pipefail
cd "$(dirname "$0")/.."
smoke=0
if [[ "${1:-}" == "--smoke" ]]; then
  smoke=1
  shift
fi
minutes=${1:-5}
seconds=$(( minutes * 60 ))
(( smoke )) && seconds=${FUZZ_SMOKE_SECONDS:-5}
jobs=${FUZZ_JOBS:-2}
scripts/setup.sh --fuzz  # clang and its fuzzer runtime

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# The smoke round builds the libraries plainly (no coverage marks, no sanitizers: a third of the
# build's time); a real round builds everything instrumented.
root=build/fuzz
flavour=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if (( smoke )); then
  root=build/fuzz-smoke
  flavour=(-DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_C_FLAGS=-O1 -DTIMBERYARD_FUZZ_SANITIZE=OFF)
fi
CC=clang CXX=clang++ cmake -S . -B "$root" "${flavour[@]}" -DTIMBERYARD_FUZZ=ON \
  -DTIMBERYARD_TESTS=OFF -DTIMBERYARD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$root" -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target nrbf_reader_fuzz save_reader_fuzz \
  scene_loader_fuzz scripted_input_fuzz replay_reader_fuzz >/dev/null

seeds=$root/seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{nrbf_reader,save_reader,scene_loader,scripted_input,replay_reader}
cp tests/fixtures/mono/*.xr tests/fixtures/nrbf/* "$seeds/nrbf_reader/"
# The save target's first byte is the catalogue's size.
for f in tests/fixtures/mono/*.xr; do
  for n in 0 4 10; do { printf "\\x$(printf %02x "$n")"; cat "$f"; } >"$seeds/save_reader/$n-$(basename "$f")"; done
done
for f in content/templates/*.json tests/fixtures/scene_io/content/*/*.json; do
  cp "$f" "$seeds/scene_loader/$(echo "$f" | tr / _)"
done
cp tests/fixtures/input/*.txt "$seeds/scripted_input/"
cp tests/fixtures/replay/*.tyreplay "$seeds/replay_reader/"

run() {
  local target=$1 extra=()
  [[ $target == scene_loader ]] && extra=(-max_len=16384 -rss_limit_mb=4096)
  local corpus=$root/corpus/$target findings=$root/findings/$target
  (( smoke )) && corpus=$root/smoke/$target && rm -rf "$corpus"
  mkdir -p "$corpus" "$findings"
  if "$root/fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
       -artifact_prefix="$findings/" "${extra[@]}" "$corpus" "$seeds/$target" >"$root/$target.log" 2>&1; then
    local units
    units=$(grep -E '^stat::number_of_executed_units' "$root/$target.log" | awk '{print $2}')
    # A target that never got past its first inputs ran nothing worth the name.
    if [[ -z "$units" || "$units" -lt 10 ]]; then
      echo "fuzz: $target: ran only ${units:-no} inputs, see $root/$target.log" >&2
      return 1
    fi
    echo "fuzz: $target: $units inputs in $seconds s, no finding"
  else
    echo "fuzz: $target: FINDING, see $root/$target.log and $findings/" >&2
    return 1
  fi
}

status=0
pids=()
for target in nrbf_reader save_reader scene_loader scripted_input replay_reader; do
  run "$target" &
  pids+=($!)
  if (( ${#pids[@]} >= jobs )); then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
