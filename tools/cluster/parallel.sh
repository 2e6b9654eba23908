#!/bin/bash
# Runs a balance batch over several hosts with GNU parallel and ssh: one shard per host (each
# shard uses all the cores of its host), the shards' run files brought back here, then merged.
#   tools/cluster/parallel.sh HOSTS OUTDIR [balance options...]
#   e.g. tools/cluster/parallel.sh build1,build2,build3 balance-out --all --runs 500 --policy tap,sweep
# HOSTS is a comma-separated list of ssh logins (":" is this machine). TIMBERYARD names the game
# binary on the hosts (default: timberyard on their PATH); the local one does the merge.
set -euo pipefail
usage() {
  cat <<'TEXT'
usage: tools/cluster/parallel.sh HOSTS OUTDIR [balance options...]
  e.g. tools/cluster/parallel.sh build1,build2,build3 balance-out --all --runs 500 --policy tap,sweep

Runs one balance shard per host over ssh with GNU parallel (each shard uses all the cores of its
host), brings the shards' run files back to OUTDIR and merges them into OUTDIR/runs.jsonl and
OUTDIR/report. HOSTS is a comma-separated list of ssh logins (":" is this machine). TIMBERYARD
names the game binary on the hosts (default: timberyard on their PATH).
TEXT
}
if [[ "${1:-}" == "-h" || "${1:-}" == "--help" ]]; then
  usage
  exit 0
fi
if [[ $# -lt 2 ]]; then
  usage >&2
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
