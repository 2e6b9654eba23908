#!/bin/bash
# tools/cluster/submit.sh against a stand-in sbatch that plays the jobs here: the shards of the
# array one after another, then the merge, which it runs only when its afterok dependency names
# the array's id. The stand-in answers as a multi-cluster site does ("id;cluster"), so the test
# fails if submit.sh hands that whole answer to the dependency.
#   submit_test.sh TIMBERYARD_BINARY SOURCE_DIR
set -euo pipefail
game=$1 src=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/submit-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/sbatch" <<'STANDIN'
#!/bin/bash
# Stand-in sbatch: records its arguments, runs the job here, answers "id;cluster".
set -euo pipefail
echo "sbatch $*" >>"$SBATCH_LOG"
array="" dependency="" cpus="" script=""
for a in "$@"; do
  case "$a" in
    --array=*) array=${a#--array=} ;;
    --dependency=*) dependency=${a#--dependency=} ;;
    --cpus-per-task=*) cpus=${a#--cpus-per-task=} ;;
    --*) ;;
    *) script=$a ;;
  esac
done
if [[ -n "$array" ]]; then
  last=${array#1-}
  for i in $(seq 1 "$last"); do
    SLURM_ARRAY_TASK_COUNT=$last SLURM_ARRAY_TASK_ID=$i SLURM_CPUS_PER_TASK=$cpus bash "$script" >>"$SBATCH_LOG.jobs" 2>&1
  done
  echo "4242;alpha"
else
  [[ "$dependency" == "afterok:4242" ]] || { echo "stand-in sbatch: dependency '$dependency' names no job" >&2; exit 1; }
  bash "$script" >>"$SBATCH_LOG.jobs" 2>&1
  echo "4243;alpha"
fi
STANDIN
chmod +x "$work/bin/sbatch"
export PATH="$work/bin:$PATH" SBATCH_LOG="$work/sbatch.log" TIMBERYARD=$game

fail() { echo "FAIL: $*" >&2; cat "$work/sbatch.log" "$work/sbatch.log.jobs" >&2 2>/dev/null; exit 1; }

# The usage is the script's own text, on a bad call and on --help.
if "$src/tools/cluster/submit.sh" >"$work/usage" 2>&1; then fail "submit.sh with no arguments succeeded"; fi
grep -q '^usage: tools/cluster/submit.sh' "$work/usage" || fail "no usage line: $(cat "$work/usage")"
grep -q 'pipefail' "$work/usage" && fail "the usage shows the script's code"
"$src/tools/cluster/submit.sh" --help | grep -q -- '--cpus-per-task' || fail "--help does not list --cpus-per-task"
"$src/tools/cluster/parallel.sh" --help | grep -q '^usage: tools/cluster/parallel.sh' || fail "parallel.sh --help"

cd "$work"
out=$("$src/tools/cluster/submit.sh" --partition short --account games --time 00:05:00 --cpus-per-task 2 \
      3 "$work/out" --scene Level01 --runs 2 --policy tap --max-seconds 120)
echo "$out"
[[ "$out" == *"job 4242 on alpha"* ]] || fail "the summary does not name the array and its cluster: $out"
grep -q -- '--partition=short' sbatch.log || fail "--partition not passed"
grep -q -- '--account=games' sbatch.log || fail "--account not passed"
grep -q -- '--time=00:05:00' sbatch.log || fail "--time not passed"
grep -q -- '--cpus-per-task=2' sbatch.log || fail "--cpus-per-task not passed"
grep -- '--dependency' sbatch.log | grep -q -- '--clusters=alpha' || fail "the merge is not sent to the shards' cluster"
for i in 1 2 3; do [[ -f "out/shard-$i.jsonl" ]] || fail "shard $i wrote nothing"; done
[[ $(wc -l <out/runs.jsonl) -eq 2 ]] || fail "the merge holds $(wc -l <out/runs.jsonl) runs, not 2"
[[ -f out/report/index.html ]] || fail "the merge wrote no report"
echo "submit.sh: shards, dependency and merge checked"
