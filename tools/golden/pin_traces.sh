#!/usr/bin/env bash
# Pins play before a change that must not alter it (a refactor, a speed-up that keeps the
# arithmetic): plays every shipped level to its end with the `tap` and `sweep` players over five
# seeds, keeps the traces, and later compares a rebuilt game's traces with them byte for byte.
#
#   tools/golden/pin_traces.sh record DIR     play and keep the traces in DIR
#   tools/golden/pin_traces.sh compare DIR    play again and compare with DIR (exit 1 on a change)
#   TIMBERYARD_BIN=path/to/timberyard JOBS=8 SEEDS="1 2 3 4 5" POLICIES="tap sweep" ...
set -euo pipefail
cd "$(dirname "$0")/../.."
mode=${1:-}
dir=${2:-}
[[ ( $mode == record || $mode == compare ) && -n $dir ]] || {
  echo "usage: $0 record|compare DIR" >&2; exit 2; }
bin=$(realpath "${TIMBERYARD_BIN:-build/release/timberyard}")
[[ -x "$bin" ]] || { echo "pin_traces: no game binary at $bin (build it, or set TIMBERYARD_BIN)" >&2; exit 1; }
jobs=${JOBS:-8}
seeds=${SEEDS:-1 2 3 4 5}
policies=${POLICIES:-tap sweep}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/traces
mkdir -p "$out"

runs=()
for level in content/levels/Level*.json; do
  scene=$(basename "$level" .json)
  for policy in $policies; do
    for seed in $seeds; do runs+=("$scene $policy $seed"); done
  done
done

play() {
  local scene=$1 policy=$2 seed=$3 name="$1.$2.$3"
  "$BIN" --headless --scene "$scene" --seed "$seed" --autoplay "$policy" --until end \
    --max-seconds 240 --data-dir "$WORK/data/$name" --trace "$WORK/traces/$name.jsonl" >/dev/null 2>&1 ||
    echo "pin_traces: $name exited with $?" >&2
  rm -rf "$WORK/data/$name"
  # the data folder is a fresh temporary one each time: name it the same in every run
  sed -i "s|$WORK/data/|DATA/|g" "$WORK/traces/$name.jsonl"
}
export -f play
export BIN=$bin WORK=$work
printf '%s\n' "${runs[@]}" | xargs -P "$jobs" -L 1 bash -c 'play $0 $1 $2'
echo "pin_traces: ${#runs[@]} runs played" >&2

if [[ $mode == record ]]; then
  mkdir -p "$dir"
  cp "$out"/*.jsonl "$dir"/
  echo "pin_traces: traces kept in $dir" >&2
  exit 0
fi
changed=0
for f in "$dir"/*.jsonl; do
  name=$(basename "$f")
  if ! cmp -s "$f" "$out/$name"; then
    changed=$((changed + 1))
    echo "changed: ${name%.jsonl}: $(cmp "$f" "$out/$name" 2>&1 | head -1)"
  fi
done
echo "pin_traces: $changed of $(ls "$dir"/*.jsonl | wc -l) traces differ" >&2
[[ $changed == 0 ]]
