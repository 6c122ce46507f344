#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root and checks what a player
# gets: the executables, the content with its navigation meshes, the menu entry, the
# icons, the metadata and the copyright; then starts the unpacked game, which must find
# its content in the unpacked share/strikepoint and keep its log in XDG_STATE_HOME.
#   check_package.sh CPACK BUILD_DIR SOURCE_DIR SCRATCH
set -euo pipefail
cpack=$1 build=$2 source=$3 scratch=$4
fail() { echo "package: $*" >&2; exit 1; }

rm -rf "$scratch" && mkdir -p "$scratch"
(cd "$build" && "$cpack" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
debs=("$scratch"/out/strikepoint_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no strikepoint_*.deb"
deb=${debs[0]}
root=$scratch/root
dpkg-deb -x "$deb" "$root"

depends=$(dpkg-deb -f "$deb" Depends)
for dep in fonts-dejavu-core libsdl2-2.0-0 libsqlite3-0 libgl1 libegl1; do
  [[ ", $depends," == *", $dep"[\ ,]* ]] || fail "Depends lacks $dep: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the section is not games"

share=$root/usr/share
for f in usr/bin/strikepoint usr/bin/strikepoint-sim; do [ -x "$root/$f" ] || fail "$f is missing"; done
for f in "$source"/data/*.toml "$source"/data/modes/*.toml; do
  rel=${f#"$source/data/"}
  cmp -s "$f" "$share/strikepoint/$rel" || fail "share/strikepoint/$rel differs from data/$rel"
done
for mode in "$source"/data/modes/*.toml; do
  nav=$share/strikepoint/nav/$(basename "$mode" .toml).nav
  cmp -s "$nav" "$build/data/nav/$(basename "$nav")" || fail "the bake $nav is missing or stale"
done
for size in 48 64 128 256; do
  icon=$share/icons/hicolor/${size}x${size}/apps/strikepoint.png
  [ -f "$icon" ] || fail "no $size pixel icon"
  # A PNG's width and height, big-endian, at bytes 16 and 20.
  [ "$(od -An -tu4 --endian=big -j16 -N8 "$icon" | tr -s ' ')" = " $size $size" ] || fail "$icon is not ${size}x${size}"
done
[ -f "$share/doc/strikepoint/copyright" ] || fail "no copyright file"
desktop=$(find "$share/applications" -name '*.desktop')
metainfo=$(find "$share/metainfo" -name '*.metainfo.xml')
[ -n "$desktop" ] && [ -n "$metainfo" ] || fail "no menu entry or no metadata"
grep -qx 'Exec=strikepoint' "$desktop" || fail "the menu entry does not start strikepoint"
grep -qx 'Icon=strikepoint' "$desktop" || fail "the menu entry does not name the icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
else
  echo "package: no desktop-file-validate (desktop-file-utils); the entry is not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.log" 2>&1 ||
    { cat "$scratch/appstream.log" >&2; fail "appstreamcli: $metainfo"; }
else
  echo "package: no appstreamcli (appstream); the metadata is not validated"
fi

# The unpacked game, away from the source tree and with no hint where its content is.
run() { (cd "$scratch" && env -u SP_DATA_DIR -u SP_NAV_DIR -u SP_STORE XDG_STATE_HOME="$scratch/state" \
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$@"); }
# Where the game's log file says its content came from.
content_from() {
  grep -q "\[info\] content from $share/strikepoint, navigation meshes from $share/strikepoint/nav" "$1" ||
    { cat "$1" >&2; fail "the log $1 does not show the content coming from $share/strikepoint"; }
}
run "$root/usr/bin/strikepoint-sim" --frames 1 --log >"$scratch/sim.out" 2>&1 || { cat "$scratch/sim.out" >&2; fail "strikepoint-sim --frames 1 failed"; }
content_from "$scratch/state/strikepoint/strikepoint-sim.log"
set +e
# Mesa leaks from the modules it unloads: no leak check on the GL program.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" run "$root/usr/bin/strikepoint" --hidden --quit-after 0 --store "$scratch/prefs.db" >"$scratch/game.out" 2>&1
code=$?
set -e
case $code in
  0) content_from "$scratch/state/strikepoint/strikepoint.log" ;;
  77) echo "package: no GL context here; the unpacked strikepoint was not started" ;;
  *) cat "$scratch/game.out" >&2; fail "strikepoint --hidden exited with $code" ;;
esac
echo "package: $(basename "$deb") checked"
