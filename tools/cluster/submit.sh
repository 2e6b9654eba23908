#!/bin/bash
# Submits a balance batch to Slurm: N shard tasks as one job array, then the merge job, which
# waits for every shard to succeed (--dependency=afterok).
#   tools/cluster/submit.sh N OUTDIR [balance options...]
#   e.g. tools/cluster/submit.sh 16 /shared/balance --all --runs 2000 --policy tap,sweep,steer
# TIMBERYARD names the game binary on the nodes (default: timberyard on the PATH). OUTDIR must be
# a folder every node can write: it receives shard-I.jsonl, runs.jsonl and report/.
set -euo pipefail
if [[ $# -lt 2 ]]; then
  sed -n '2,8p' "$0" >&2
  exit 2
fi
shards=$1 out=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
export TIMBERYARD=${TIMBERYARD:-timberyard} BALANCE_OUT=$out BALANCE_ARGS="$*"
array=$(sbatch --parsable --array="1-${shards}" --export=ALL "$here/balance-shard.sbatch")
merge=$(sbatch --parsable --dependency="afterok:${array}" --export=ALL "$here/balance-merge.sbatch")
echo "shards: job ${array} (${shards} tasks); merge: job ${merge}, after them"
