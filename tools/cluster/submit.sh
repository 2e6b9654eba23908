#!/bin/bash
# Submits a balance batch to Slurm: N shard tasks as one job array, then the merge job, which
# waits for every shard to succeed (--dependency=afterok).
set -euo pipefail

usage() {
  cat <<'TEXT'
usage: tools/cluster/submit.sh [options] N OUTDIR [balance options...]
  e.g. tools/cluster/submit.sh --partition short --time 00:30:00 16 /shared/balance --all --runs 2000

Submits N balance shards as one Slurm job array and a merge job that starts once all of them
succeeded. OUTDIR must be a folder every node can write: it receives shard-I.jsonl, runs.jsonl
and report/.

options (given to both jobs; Slurm's own defaults and SBATCH_* variables apply to what is unset):
  --partition P       the partition (queue) to run in
  --account A         the account charged
  --time T            a shard's time limit (default 01:00:00; the merge gets 00:10:00)
  --cpus-per-task C   cores per shard; each shard plays C runs at a time (default 16)
  --clusters M        the cluster to submit to, on a multi-cluster site
  -h, --help          this text

TIMBERYARD names the game binary on the nodes (default: timberyard on the PATH).
TEXT
}

partition="" account="" time_limit="01:00:00" cpus=16 clusters=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --partition|--account|--time|--cpus-per-task|--clusters)
      [[ $# -ge 2 ]] || { echo "submit.sh: $1 needs a value" >&2; exit 2; }
      case "$1" in
        --partition) partition=$2 ;;
        --account) account=$2 ;;
        --time) time_limit=$2 ;;
        --cpus-per-task) cpus=$2 ;;
        --clusters) clusters=$2 ;;
      esac
      shift 2 ;;
    -h|--help) usage; exit 0 ;;
    --) shift; break ;;
    -*) echo "submit.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    *) break ;;
  esac
done
if [[ $# -lt 2 ]]; then
  usage >&2
  exit 2
fi
shards=$1 out=$2
shift 2
[[ "$shards" =~ ^[1-9][0-9]*$ ]] || { echo "submit.sh: N must be a positive whole number, not '$shards'" >&2; exit 2; }
[[ "$cpus" =~ ^[1-9][0-9]*$ ]] || { echo "submit.sh: --cpus-per-task must be a positive whole number, not '$cpus'" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
export TIMBERYARD=${TIMBERYARD:-timberyard} BALANCE_OUT=$out BALANCE_ARGS="$*"

common=(--parsable --export=ALL)
[[ -n "$partition" ]] && common+=(--partition="$partition")
[[ -n "$account" ]] && common+=(--account="$account")
[[ -n "$clusters" ]] && common+=(--clusters="$clusters")

# --parsable prints "jobid", or "jobid;cluster" on a multi-cluster site; the dependency takes
# the id alone, and the merge goes to the cluster the shards run on.
submitted=$(sbatch "${common[@]}" --array="1-${shards}" --cpus-per-task="$cpus" --time="$time_limit" \
                   "$here/balance-shard.sbatch")
array=${submitted%%;*}
cluster=""
[[ "$submitted" == *";"* ]] && cluster=${submitted#*;}
[[ "$array" =~ ^[0-9]+$ ]] || { echo "submit.sh: sbatch gave '$submitted', not a job id" >&2; exit 1; }
merge_opts=("${common[@]}")
[[ -n "$cluster" && -z "$clusters" ]] && merge_opts+=(--clusters="$cluster")
merged=$(sbatch "${merge_opts[@]}" --dependency="afterok:${array}" "$here/balance-merge.sbatch")
echo "shards: job ${array}${cluster:+ on ${cluster}} (${shards} tasks, ${cpus} cores each); merge: job ${merged%%;*}, after them"
