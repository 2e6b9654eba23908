#!/usr/bin/env bash
# Re-records the golden replays in tests/golden/: one short session of every shipped level, played
# by the built-in `steer` player at the level's own number, with the trace it gave. Run it after a
# change that is meant to change play (content, physics, game rules), then read what it prints: the
# levels whose play changed, each with the first event that differs from the old recording.
#
#   tools/golden/record.sh [SECONDS]      (default 15 seconds of each level)
#   TIMBERYARD_BIN=path/to/timberyard tools/golden/record.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=${TIMBERYARD_BIN:-build/release/timberyard}
seconds=${1:-15}
out=tests/golden
[[ -x "$bin" ]] || { echo "record: no game binary at $bin (build it, or set TIMBERYARD_BIN)" >&2; exit 1; }
policy=steer
"$bin" --help | grep -q steer || policy=sweep
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

changed=0
number=0
for level in content/levels/Level*.json; do
  scene=$(basename "$level" .json)
  number=$((number + 1))
  level_opt=()
  "$bin" --help | grep -q -- --level-number && level_opt=(--level-number "$number")
  "$bin" --headless --content content --scene "$scene" --seed "$number" --autoplay "$policy" "${level_opt[@]}" \
    --max-seconds "$seconds" --data-dir "$work/$scene" --record "$work/$scene.tyreplay" \
    --trace "$work/$scene.trace.jsonl" >/dev/null
  if [[ -f "$out/$scene.trace.jsonl" ]] && cmp -s "$out/$scene.trace.jsonl" "$work/$scene.trace.jsonl"; then
    cp "$work/$scene.tyreplay" "$out/$scene.tyreplay"  # the content digest may have moved on
    continue
  fi
  changed=$((changed + 1))
  if [[ -f "$out/$scene.trace.jsonl" ]]; then
    # cmp exits 1 on a difference: under pipefail that would end the script here.
    line=$({ cmp "$out/$scene.trace.jsonl" "$work/$scene.trace.jsonl" 2>/dev/null || true; } | sed -n 's/.* line \([0-9]*\)$/\1/p')
    echo "$scene: play changed at trace line ${line:-?}:"
    echo "  was: $(sed -n "${line:-1}p" "$out/$scene.trace.jsonl" | cut -c1-160)"
    echo "  now: $(sed -n "${line:-1}p" "$work/$scene.trace.jsonl" | cut -c1-160)"
  else
    echo "$scene: new golden replay"
  fi
  cp "$work/$scene.tyreplay" "$out/$scene.tyreplay"
  cp "$work/$scene.trace.jsonl" "$out/$scene.trace.jsonl"
done
echo "record: $changed of $number levels changed ($policy player, $seconds s each)"
