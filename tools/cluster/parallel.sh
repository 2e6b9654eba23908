#!/bin/bash
# Runs a balance batch over several hosts with GNU parallel and ssh: one shard per host (each
# shard uses all the cores of its host), the shards' run files brought back here, then merged.
#   tools/cluster/parallel.sh HOSTS OUTDIR [balance options...]
#   e.g. tools/cluster/parallel.sh build1,build2,build3 balance-out --all --runs 500 --policy tap,sweep
# HOSTS is a comma-separated list of ssh logins (":" is this machine). TIMBERYARD names the game
# binary on the hosts (default: timberyard on their PATH); the local one does the merge.
set -euo pipefail
if [[ $# -lt 2 ]]; then
  sed -n '2,8p' "$0" >&2
  exit 2
fi
hosts=$1 out=$2
shift 2
IFS=, read -r -a logins <<<"$hosts"
shards=${#logins[@]}
game=${TIMBERYARD:-timberyard}
mkdir -p "$out"
cd "$out"
# The one line that does the work: shard {} of N on the next free host, its file returned here.
parallel --will-cite --halt now,fail=1 -j1 -S "$hosts" --return "shard-{}.jsonl" --cleanup \
  "$game balance $* --shard {}/$shards --out shard-{}.jsonl" ::: $(seq "$shards")
"$game" balance merge shard-*.jsonl --out runs.jsonl --report report
