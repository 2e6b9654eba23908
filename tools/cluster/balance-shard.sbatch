#!/bin/bash
# One shard of a balance batch, as one task of a Slurm job array: task I of N plays the I-th of N
# slices of the run set on all the cores it was given. Submitted by submit.sh, which sets its cores
# and time limit (--cpus-per-task, --time) and passes
#   TIMBERYARD       the game binary (on every node)
#   BALANCE_OUT      the folder the shards' run files go to (shared by the nodes)
#   BALANCE_ARGS     the balance options (the run set), the same for every shard
#SBATCH --job-name=timberyard-balance
#SBATCH --nodes=1
#SBATCH --ntasks=1
#SBATCH --output=balance-shard-%A_%a.log
set -euo pipefail
shards=${SLURM_ARRAY_TASK_COUNT:?run as a job array: sbatch --array=1-N}
shard=${SLURM_ARRAY_TASK_ID:?run as a job array: sbatch --array=1-N}
# shellcheck disable=SC2086  # BALANCE_ARGS is a list of options
"${TIMBERYARD:-timberyard}" balance ${BALANCE_ARGS} --jobs "${SLURM_CPUS_PER_TASK:-$(nproc)}" \
    --shard "${shard}/${shards}" --out "${BALANCE_OUT}/shard-${shard}.jsonl"
