#!/usr/bin/env bash
# Runs, once each, the maintainers' commands the docs name that no test runs: the sound and icon
# generators (their output must equal the shipped files), the trace pins, a one-level contact
# sheet and the speed table. CI calls it after the test suite (it uses build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
game=build/release/timberyard
[[ -x "$game" ]] || { echo "tools-smoke: no $game (scripts/test.sh builds it)" >&2; exit 1; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/timberyard-tools-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

tools/make_sounds/run.sh >/dev/null
python3 tools/make_icon/make_icon.py >/dev/null
git diff --exit-code --stat -- content/sounds content/icon.png ||
  { echo "tools-smoke: the generators no longer write the shipped sounds and icon" >&2; exit 1; }

TIMBERYARD_BIN=$game SEEDS=1 POLICIES=tap tools/golden/pin_traces.sh record "$scratch/pins" >/dev/null
TIMBERYARD_BIN=$game SEEDS=1 POLICIES=tap tools/golden/pin_traces.sh compare "$scratch/pins"

python3 tools/contact_sheet/contact_sheet.py --levels Level01 --out "$scratch/sheet.png" >/dev/null
[[ -s "$scratch/sheet.png" ]] || { echo "tools-smoke: the contact sheet wrote nothing" >&2; exit 1; }
echo "tools-smoke: contact sheet of Level01 written"

python3 bench/side_by_side.py --quick
