#!/usr/bin/env bash
# The browser build in a real browser: builds build/web (scripts/web.sh), serves it on 127.0.0.1,
# and plays it in Debian's chromium, headless, through puppeteer-core (tests/web/browser.mjs):
# the page loads with no console error, the main menu and phase one are drawn, a touch starts the
# level, the built-in player wins Level01, and after a reload the save brings the player to level 2.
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
[[ -f build/web/timberyard.wasm ]] || { echo "tests/web: build/web has no build (run scripts/web.sh)" >&2; exit 1; }

work=build/web-test
mkdir -p "$work"
cp tests/web/browser.mjs "$work/browser.mjs"
if [[ ! -d $work/node_modules/puppeteer-core ]]; then
  # puppeteer-core drives the system's chromium and downloads no browser of its own.
  (cd "$work" && npm install --no-audit --no-fund --silent puppeteer-core@22 >/dev/null)
fi

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web >"$work/http.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" 2>/dev/null && break
  sleep 0.1
done

rm -rf "$work/out"
node "$work/browser.mjs" "http://127.0.0.1:$port/" "$work/out"
