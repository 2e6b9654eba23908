#!/usr/bin/env bash
# The game as a distribution ships it: built on its own with BUILD_TESTING=OFF in Debian's games
# layout (bin in games/, data in share/games/), then
#   1. installed into a scratch prefix, moved elsewhere, and a level played from there (the
#      content must come from the install, not from this source tree);
#   2. installed again and removed by its manifest (the README's uninstall);
#   3. packaged with CPack, the package installed by dpkg into a scratch root, a level played
#      from it, its launcher passed by desktop-file-validate and its metainfo by appstreamcli,
#      then removed; lintian passes the package with no error or warning.
# usage: install_and_package.sh SOURCE_DIR WORK_DIR      (exit 77: a tool is missing, skipped)
set -euo pipefail
src=$1
work=$2
for tool in cmake cpack dpkg-deb lintian desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/setup.sh --tests)"; exit 77; }
done
build=$work/build
rm -rf "$work/scratch"
mkdir -p "$work/scratch"
scratch=$(mktemp -d "$work/scratch/run.XXXXXX")
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

echo "== build (BUILD_TESTING=OFF, games layout)"
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_DATADIR=share/games "${launcher[@]}" >"$scratch/configure.log" 2>&1 \
  || { cat "$scratch/configure.log"; exit 1; }
# BUILD_TESTING=OFF: GoogleTest and Google Benchmark are never even looked for.
if grep -q "^GTest_DIR\|^benchmark_DIR\|^TIMBERYARD_TESTS:BOOL=ON\|^TIMBERYARD_BENCH:BOOL=ON" "$build/CMakeCache.txt"; then
  echo "BUILD_TESTING=OFF left the tests or benchmarks on"; exit 1
fi
CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$src")} cmake --build "$build" -j4 >"$scratch/build.log" 2>&1 \
  || { tail -30 "$scratch/build.log"; exit 1; }

# Plays Level01 to its end headless with the binary at $1, from an empty folder, with only the
# environment a player's session has.
play() {
  local bin=$1 home=$scratch/home-$RANDOM
  mkdir -p "$home" "$scratch/cwd"
  (cd "$scratch/cwd" && env -i HOME="$home" PATH=/usr/bin:/bin SDL_AUDIODRIVER=dummy \
     "$bin" --headless --scene Level01 --autoplay steer --until end --seed 3) | tee "$scratch/play.txt"
  grep -q "Level01 won" "$scratch/play.txt" || { echo "Level01 was not won from $bin"; exit 1; }
  [[ -f $home/.local/share/timberyard/player.xr ]] || { echo "no save in the home folder"; exit 1; }
  [[ -z $(ls -A "$scratch/cwd") ]] || { echo "files left in the current folder"; exit 1; }
}

echo "== install into a scratch prefix, moved away from where it was installed"
DESTDIR=$scratch/stage cmake --install "$build" >/dev/null
mkdir -p "$scratch/moved"
mv "$scratch/stage/usr" "$scratch/moved/prefix"
prefix=$scratch/moved/prefix
for f in games/timberyard share/games/timberyard/scenes/Level01.json share/applications/timberyard.desktop \
         share/icons/hicolor/256x256/apps/timberyard.png share/man/man6/timberyard.6.gz \
         share/metainfo/org.timberyard.Timberyard.metainfo.xml share/bash-completion/completions/timberyard \
         share/doc/timberyard/copyright share/doc/timberyard/THIRD_PARTY_NOTICES.md; do
  [[ -e $prefix/$f ]] || { echo "not installed: $f"; exit 1; }
done
bash -n "$prefix/share/bash-completion/completions/timberyard"
# A scene the source tree has and this install does not: asked for, it must be missing.
rm "$prefix/share/games/timberyard/scenes/HandBuild.json"
if env -i HOME="$scratch" PATH=/usr/bin:/bin "$prefix/games/timberyard" --headless --scene HandBuild --max-seconds 1 \
     >"$scratch/handbuild.txt" 2>&1; then
  echo "the installed game read the source tree's content"; cat "$scratch/handbuild.txt"; exit 1
fi
grep -q "no scene named 'HandBuild'" "$scratch/handbuild.txt" || { cat "$scratch/handbuild.txt"; exit 1; }
play "$prefix/games/timberyard"

echo "== uninstall by the install's manifest, as the README says"
cmake --install "$build" --prefix "$scratch/again" >/dev/null
xargs -d '\n' rm -f < "$build/install_manifest.txt"
left=$(find "$scratch/again" -type f)
[[ -z $left ]] || { echo "left after uninstalling: $left"; exit 1; }

echo "== package"
(cd "$build" && cpack -G DEB >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$build"/timberyard_*.deb)
dpkg-deb -f "$deb" Depends | tee "$scratch/depends.txt"
for dep in libsdl2-2.0-0 libepoxy0 libgl1 fonts-dejavu-core libbullet; do
  grep -q "$dep" "$scratch/depends.txt" || { echo "Depends lacks $dep"; exit 1; }
done
# Installed by dpkg into a scratch root with a database of its own (its libraries are this
# machine's, so their packages are not asked for there), played, then removed without a trace.
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_root=(dpkg --root="$root" --force-depends --force-script-chrootless --log=/dev/null)
"${dpkg_root[@]}" -i "$deb" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; exit 1; }
play "$root/usr/games/timberyard"
desktop-file-validate "$root/usr/share/applications/timberyard.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.timberyard.Timberyard.metainfo.xml"
"${dpkg_root[@]}" -r timberyard >>"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; exit 1; }
[[ ! -e $root/usr ]] || { echo "left after dpkg -r: $(find "$root/usr" -type f | head)"; exit 1; }

echo "== lintian"
rc=0
lintian --fail-on error,warning "$deb" >"$scratch/lintian.txt" 2>&1 || rc=$?
grep -v "running with root privileges" "$scratch/lintian.txt" || true
[[ $rc -eq 0 ]] || { echo "lintian found errors or warnings"; exit 1; }
echo "ok"
