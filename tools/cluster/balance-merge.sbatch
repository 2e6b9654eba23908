#!/bin/bash
# Joins the run files of every shard into one, prints the table and writes the report. Submitted
# by submit.sh to start once all the shards have finished (TIMBERYARD and BALANCE_OUT as there).
#SBATCH --job-name=timberyard-balance-merge
#SBATCH --nodes=1
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --time=00:10:00
#SBATCH --output=balance-merge-%j.log
set -euo pipefail
"${TIMBERYARD:-timberyard}" balance merge "${BALANCE_OUT}"/shard-*.jsonl \
    --out "${BALANCE_OUT}/runs.jsonl" --report "${BALANCE_OUT}/report"
