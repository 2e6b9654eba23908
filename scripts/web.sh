#!/usr/bin/env bash
# Builds Timberyard for the browser into build/web/, a release folder any static host can serve:
# index.html, the program (timberyard.*.js, .wasm) and the packed content (content.*.js, .data)
# under names that carry their hash, the web app manifest, icons and service worker, files.json
# (every file's hash), and a .gz and .br beside each file (tools/web/release.py).
#   scripts/web.sh                 build
#   scripts/web.sh --serve [PORT]  build, then serve build/web on http://127.0.0.1:PORT (8080),
#                                  compressed and with cache headers (tools/web/serve.py);
#                                  WEB_BIND=0.0.0.0 serves it to the network (a phone on the LAN)
#   scripts/web.sh --no-build --serve [PORT]   serve what build/web holds
# The first run installs Emscripten and fetches Bullet's source (scripts/web-setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
serve=0 port=8080 build=1
while [[ $# -gt 0 ]]; do
  case "$1" in
    --serve) serve=1; [[ "${2:-}" =~ ^[0-9]+$ ]] && { port=$2; shift; } ;;
    --no-build) build=0 ;;
    *) echo "usage: scripts/web.sh [--no-build] [--serve [PORT]]" >&2; exit 2 ;;
  esac
  shift
done
out=build/web stage=build/web-stage
if [[ $build -eq 0 ]]; then
  [[ -f $out/files.json ]] || { echo "web.sh: $out holds no build (run scripts/web.sh)" >&2; exit 1; }
  [[ $serve -eq 1 ]] && exec python3 tools/web/serve.py "$out" --port "$port" --bind "${WEB_BIND:-127.0.0.1}"
  exit 0
fi

scripts/web-setup.sh
# Emscripten's JS tools need Debian's node modules (acorn) even when another node comes first.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

deps=build/web-deps
if [[ ! -f $deps/bullet/src/btBulletDynamicsCommon.h ]]; then
  rm -rf "$deps/bullet"
  mkdir -p "$deps/bullet"
  tar -xf "$(ls "$deps"/bullet_*.orig.tar.* | head -1)" -C "$deps/bullet" --strip-components=1
fi

mkdir -p "$stage"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
emcmake cmake -S app/web -B build/web-obj -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DBULLET_SOURCE="$root/$deps/bullet" -DTIMBERYARD_WEB_OUT="$root/$stage" >/dev/null
cmake --build build/web-obj -j"${WEB_JOBS:-8}"

# The content, and the desktop's font where the renderer looks for it. Packed as it is: the
# transfer's own brotli or gzip does far better on the raw files than on an LZ4 package. The
# renderer draws the font's codepoints 32-255 only, so the page carries just those glyphs, and
# without the hinting programs, which its rasterizer (stb_truetype) never runs: 21 KB of the
# font's 700 (Debian's fontTools cuts them out).
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
[[ -f $font ]] || { echo "web.sh: $font is missing (apt-get install fonts-dejavu-core)" >&2; exit 1; }
/usr/bin/python3 -m fontTools.subset "$font" --unicodes=U+0020-00FF --layout-features='*' --no-hinting \
  --output-file="$stage/font.ttf" 2>/dev/null
# The sounds are most of the content's bytes and nothing the menu needs: they go in a package of
# their own that the page fetches once the menu is up (tools/web/late_sounds.py); the first
# package carries their listing, so the game can time a sound that has not come yet.
python3 tools/web/late_sounds.py content/sounds "$stage"
python3 /usr/share/emscripten/tools/file_packager.py "$stage/content.data" --no-node \
  --preload "content@/content" "$stage/font.ttf@$font" "$stage/late-sounds.json@/late-sounds.json" \
  --exclude 'content/sounds/*' \
  --js-output="$stage/content.js" >/dev/null
python3 tools/web/release.py "$stage" "$out"

python3 - "$out" <<'SIZES'
import json, os, sys
out = sys.argv[1]
names = [v["name"] for v in json.load(open(os.path.join(out, "files.json")))["files"].values() if not v["name"].endswith(".png")]
kib = lambda ext: sum(os.path.getsize(os.path.join(out, n + ext)) for n in names) // 1024
print(f"web build: {out} ({kib('')} KiB; {kib('.br')} KiB as brotli, {kib('.gz')} KiB as gzip)")
SIZES
if [[ $serve -eq 1 ]]; then
  exec python3 tools/web/serve.py "$out" --port "$port" --bind "${WEB_BIND:-127.0.0.1}"
fi
