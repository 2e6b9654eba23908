#!/usr/bin/env bash
# Installs what the browser build needs on Debian 12, and fetches Bullet's source for it.
#
#   - emscripten (Debian's 3.1.6): the compiler. Its network "ports" (SDL2 and the like) cannot be
#     used, so the web build uses only what ships inside it (html5.h, WebGL 2, OpenAL, IDBFS).
#   - Bullet for the web is compiled from Debian's own source package: a sources file of its own,
#     /etc/apt/sources.list.d/timberyard-bookworm-src.sources, turns on Debian's source archive for
#     bookworm (main), and `apt-get source --download-only bullet` fetches the upstream tarball into
#     build/web-deps/. Nothing else in the machine's apt set-up is changed.
#   - brotli: the release folder keeps a .br of each file beside it (tools/web/release.py);
#     python3-fonttools cuts the glyphs the game draws out of DejaVu Sans Bold (scripts/web.sh).
#   - with --browser: chromium and node (for tests/web/run.sh).
# Quick when everything is there.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(emscripten nodejs python3 xz-utils brotli python3-fonttools fonts-dejavu-core)
[[ "${1:-}" == "--browser" ]] && packages+=(chromium npm)

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "web-setup: need root or sudo" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A nodejs from elsewhere (e.g. nodesource) counts as present.
if [[ " ${missing[*]} " == *" nodejs "* ]] && command -v node >/dev/null; then
  missing=("${missing[@]/nodejs}")
fi
if [[ " ${missing[*]} " == *" npm "* ]] && command -v npm >/dev/null; then
  missing=("${missing[@]/npm}")
fi
read -r -a missing <<<"${missing[*]:-}"
updated=0
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}" >&2
  "${sudo_cmd[@]}" apt-get update -qq
  updated=1
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

deps=build/web-deps
mkdir -p "$deps"
if ! ls "$deps"/bullet_*.orig.tar.* >/dev/null 2>&1; then
  src=/etc/apt/sources.list.d/timberyard-bookworm-src.sources
  if [[ ! -f $src ]]; then
    echo "Enabling Debian's source archive for bookworm in $src" >&2
    "${sudo_cmd[@]}" tee "$src" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    updated=0
  fi
  [[ $updated -eq 1 ]] || "${sudo_cmd[@]}" apt-get update -qq
  (cd "$deps" && apt-get source --download-only bullet >&2)
fi
