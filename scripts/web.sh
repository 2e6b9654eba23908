#!/usr/bin/env bash
# Builds Timberyard for the browser into build/web/: index.html, timberyard.js and .wasm (the
# program), content.js and content.data (the packed content, LZ4-compressed).
#   scripts/web.sh                 build
#   scripts/web.sh --serve [PORT]  build, then serve build/web on http://127.0.0.1:PORT (8080);
#                                  WEB_BIND=0.0.0.0 serves it to the network (a phone on the LAN)
# The first run installs Emscripten and fetches Bullet's source (scripts/web-setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
serve=0 port=8080
while [[ $# -gt 0 ]]; do
  case "$1" in
    --serve) serve=1; [[ "${2:-}" =~ ^[0-9]+$ ]] && { port=$2; shift; } ;;
    *) echo "usage: scripts/web.sh [--serve [PORT]]" >&2; exit 2 ;;
  esac
  shift
done

scripts/web-setup.sh
# Emscripten's JS tools need Debian's node modules (acorn) even when another node comes first.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

deps=build/web-deps
if [[ ! -f $deps/bullet/src/btBulletDynamicsCommon.h ]]; then
  rm -rf "$deps/bullet"
  mkdir -p "$deps/bullet"
  tar -xf "$(ls "$deps"/bullet_*.orig.tar.* | head -1)" -C "$deps/bullet" --strip-components=1
fi

out=build/web
mkdir -p "$out"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
emcmake cmake -S app/web -B build/web-obj -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DBULLET_SOURCE="$root/$deps/bullet" -DTIMBERYARD_WEB_OUT="$root/$out" >/dev/null
cmake --build build/web-obj -j"${WEB_JOBS:-8}"

# The content, and the desktop's font where the renderer looks for it.
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
[[ -f $font ]] || { echo "web.sh: $font is missing (apt-get install fonts-dejavu-core)" >&2; exit 1; }
python3 /usr/share/emscripten/tools/file_packager.py "$out/content.data" --lz4 --no-node \
  --preload "content@/content" "$font@$font" \
  --js-output="$out/content.js" >/dev/null
cp app/web/index.html "$out/index.html"

echo "web build: $out ($(du -h "$out/timberyard.wasm" | cut -f1) wasm, $(du -h "$out/content.data" | cut -f1) content)"
if [[ $serve -eq 1 ]]; then
  bind=${WEB_BIND:-127.0.0.1}
  echo "serving on http://$bind:$port/ (Ctrl-C stops)"
  exec python3 -m http.server "$port" --bind "$bind" --directory "$out"
fi
