#!/usr/bin/env bash
# The browser build in a real browser: builds build/web (scripts/web.sh) and plays it as a phone in
# Debian's chromium, headless, through puppeteer-core (tests/web/browser.mjs, which serves the
# folder with tools/web/serve.py on 127.0.0.1): the first visit's bytes and time to the menu on an
# emulated "Fast 3G" link, installability, touches, a lost WebGL context, two tabs, Level01 won at
# 4x CPU throttling (frame work, vibrations, the save), an offline start, two aspect ratios and a
# phone held sideways.
#
#   tests/web/run.sh [--no-build]
#
# Screenshots and results.json land in build/web-test/out/. Skips (exit 0, with a message) when
# Emscripten, chromium or node is missing; it is not part of ctest (the web build takes minutes).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=1
[[ "${1:-}" == "--no-build" ]] && build=0

for tool in emcc chromium node npm; do
  if ! command -v "$tool" >/dev/null; then
    echo "tests/web: skipped: $tool is missing (scripts/web-setup.sh --browser installs it)"
    exit 0
  fi
done

[[ $build -eq 1 ]] && scripts/web.sh
[[ -f build/web/files.json ]] || { echo "tests/web: build/web has no build (run scripts/web.sh)" >&2; exit 1; }

work=build/web-test
mkdir -p "$work"
cp tests/web/browser.mjs "$work/browser.mjs"
# The folder is served the way the README says, scripts/web.sh --serve (here without building again).
export TIMBERYARD_SERVE_CMD='["scripts/web.sh", "--no-build", "--serve", "{PORT}"]'
if [[ ! -d $work/node_modules/puppeteer-core ]]; then
  # puppeteer-core drives the system's chromium and downloads no browser of its own.
  (cd "$work" && npm install --no-audit --no-fund --silent puppeteer-core@22 >/dev/null)
fi

rm -rf "$work/out"
node "$work/browser.mjs" build/web "$work/out"
