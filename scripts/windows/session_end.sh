#!/usr/bin/env bash
# The session's end under Wine, as a person meets it: a stroke is drawn and
# left unsaved, then the session ends (wineboot --end-session sends
# WM_QUERYENDSESSION and WM_ENDSESSION to every window). No question may
# hold it up; a rescue copy of the drawing must be in the cache folder
# afterwards. The program is then started again as the system restarts it
# (with the argument it registered), offers the copies in "Recuperación
# local", and the copy opened from there shows the stroke.
#
#   scripts/windows/session_end.sh WIN_BUILD LINUX_BUILD
#
# Screenshots stay in WIN_BUILD/session-end/. The copies this run writes in
# the shared Wine prefix are removed at the end.
set -euo pipefail

REPO=$(cd "$(dirname "$0")/../.." && pwd)
WIN_BUILD=$(cd "${1:-build-win}" && pwd)
LINUX_BUILD=$(cd "${2:-build}" && pwd)
WINE_RUN=${WINE_RUN:-$REPO/../shared/tools/wine-run}
OUT=$WIN_BUILD/session-end
EXE=$WIN_BUILD/tarn.exe
CLI=$LINUX_BUILD/tarn-cli

fail() { echo "session-end: FAILED: $*" >&2; exit 1; }
[ -x "$WINE_RUN" ] || fail "no wine-run at $WINE_RUN"
[ -f "$EXE" ] || fail "no $EXE (make windows)"
[ -x "$CLI" ] || fail "no $CLI (make build)"
WINE=$(command -v wine || command -v wine64) || fail "no wine"

export WINEPREFIX=${XDG_CACHE_HOME:-$HOME/.cache}/tarn-wine-prefix
export WINEDEBUG=${WINEDEBUG:--all}
RESCUES="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Quill Harbor/Tarn Paint/Rescates"

rm -rf "$OUT"
mkdir -p "$OUT"
before=$(ls "$RESCUES" 2>/dev/null | sort || true)
cleanup() {
	# Only the copies of this run go; whatever was there before stays.
	[ -d "$RESCUES" ] || return 0
	comm -13 <(echo "$before") <(ls "$RESCUES" | sort) | while read -r n; do
		[ -n "$n" ] && rm -f -- "$RESCUES/$n"
	done
}
trap cleanup EXIT

# 1. Draw, then end the session from beside the program once the drawing
# is on screen (the action "shot ended.png" is the signal).
X1=420 Y1=170 X2=700 Y2=330
cat >"$OUT/draw.txt" <<EOF
sleep 2.8
key Return
sleep 1
shot $OUT/01-canvas.png
drag $X1 $Y1 $X2 $Y2 30
sleep 1
shot $OUT/02-stroke.png
shot $OUT/ready.png
sleep 12
EOF
(
	for _ in $(seq 1 600); do
		[ -f "$OUT/ready.png" ] && break
		sleep 0.1
	done
	sleep 0.5
	echo "session-end: wineboot --end-session" >"$OUT/wineboot.log"
	timeout 60 "$WINE" wineboot --end-session >>"$OUT/wineboot.log" 2>&1
	echo "session-end: wineboot exit $?" >>"$OUT/wineboot.log"
) &
watcher=$!
status=0
"$WINE_RUN" --size 1280x800 --wait 0.2 --timeout 120 --actions "$OUT/draw.txt" \
	-o "$OUT/03-after.png" -- "$EXE" >"$OUT/draw.log" 2>&1 || status=$?
wait "$watcher" || true
cat "$OUT/draw.log" "$OUT/wineboot.log"
grep -q "wineboot exit 0" "$OUT/wineboot.log" || fail "wineboot --end-session failed"
grep -q "program exited by itself" "$OUT/draw.log" || grep -q "exit status" "$OUT/draw.log" ||
	echo "session-end: (the program was still running when the run ended)"

new=$(comm -13 <(echo "$before") <(ls "$RESCUES" 2>/dev/null | sort) | grep '\.tarn$' || true)
[ "$(echo "$new" | grep -c .)" = 1 ] || fail "expected one new rescue copy in $RESCUES, found: $new"
copy="$RESCUES/$new"
info=$("$CLI" info "$copy") || fail "tarn-cli cannot read $copy"
echo "session-end: copy $new: $info"
echo "$info" | grep -q '"strokes":1[,}]' || fail "the copy does not hold the stroke"

# 2. Started again as the system restarts it: the copies are offered; the
# first row opens the newest copy.
cat >"$OUT/restart.txt" <<EOF
sleep 2.8
shot $OUT/04-offered.png
click 576 226
sleep 1.5
shot $OUT/05-restored.png
EOF
status=0
"$WINE_RUN" --size 1280x800 --wait 0.2 --timeout 120 --actions "$OUT/restart.txt" \
	-o "$OUT/06-end.png" -- "$EXE" --recuperar >"$OUT/restart.log" 2>&1 || status=$?
cat "$OUT/restart.log"
[ "$status" = 0 ] || fail "the restart run ended with status $status"
/usr/bin/python3 - "$OUT" "$X1" "$Y1" "$X2" "$Y2" <<'PY' || fail "the restored copy does not show the stroke"
import sys
from PIL import Image, ImageChops
out, x1, y1, x2, y2 = sys.argv[1], *map(int, sys.argv[2:])
box = (x1, y1, x2 + 1, y2 + 1)
blank = Image.open(f"{out}/01-canvas.png").convert("RGB").crop(box)
drawn = Image.open(f"{out}/02-stroke.png").convert("RGB").crop(box)
offered = Image.open(f"{out}/04-offered.png").convert("RGB")
restored = Image.open(f"{out}/05-restored.png").convert("RGB").crop(box)
def changed(a, b):
    d = ImageChops.difference(a, b).convert("L").point(lambda v: 255 if v > 24 else 0)
    return sum(1 for v in d.getdata() if v)
print(f"session-end: stroke {changed(blank, drawn)} px, restored vs drawn {changed(restored, drawn)} px")
assert changed(blank, drawn) > 200, "no stroke was drawn"
assert changed(restored, drawn) < changed(blank, drawn) // 10, "the restored page differs from the drawing"
PY
echo "session-end: passed"
