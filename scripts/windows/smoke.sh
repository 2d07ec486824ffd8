#!/usr/bin/env bash
# Smoke test of tarn.exe under Wine, driven like a person would:
#   start screen -> new-project form -> Enter dismisses it -> a mouse drag
#   draws on the canvas -> Ctrl+Z takes it back -> the same drag again ->
#   Ctrl+S opens the real file dialog -> a close request while it is open is
#   ignored -> the dialog saves -> Ctrl+O and Escape cancel the open dialog
#   -> the window is closed.
# Then: the pixels under the drag changed and no other canvas pixel did,
# the undo restored the canvas exactly, the cancelled dialog left it as it
# was, tarn-cli reads the saved project
# with one stroke, and the process ended with exit code 0.
#
#   scripts/windows/smoke.sh WIN_BUILD LINUX_BUILD
#
# Screenshots of every step stay in WIN_BUILD/smoke/ (CI keeps them). Wine's
# file dialogs take a second or two to go away, hence the long pauses.
set -euo pipefail

REPO=$(cd "$(dirname "$0")/../.." && pwd)
WIN_BUILD=$(cd "${1:-build-win}" && pwd)
LINUX_BUILD=$(cd "${2:-build}" && pwd)
WINE_RUN=${WINE_RUN:-$REPO/../shared/tools/wine-run}
OUT=$WIN_BUILD/smoke
EXE=$WIN_BUILD/tarn.exe
CLI=$LINUX_BUILD/tarn-cli

fail() { echo "smoke: FAILED: $*" >&2; exit 1; }
[ -x "$WINE_RUN" ] || fail "no wine-run at $WINE_RUN"
[ -f "$EXE" ] || fail "no $EXE (make windows)"
[ -x "$CLI" ] || fail "no $CLI (make build)"

rm -rf "$OUT"
mkdir -p "$OUT"
SAVED="$OUT/dibujo ñandú 日本.tarn"  # a save dialog path beyond ASCII
# Wine's drive Z: is the root of the Linux file system.
WIN_SAVED="Z:${SAVED//\//\\}"

# The drag, in client pixels: on the page, clear of the panels and the form.
X1=420 Y1=170 X2=700 Y2=330
cat >"$OUT/actions.txt" <<EOF
sleep 0.1
shot $OUT/01-start.png
sleep 2.5
shot $OUT/02-form.png
key Return
sleep 1
shot $OUT/03-canvas.png
drag $X1 $Y1 $X2 $Y2 30
sleep 1
shot $OUT/04-stroke.png
key ctrl+z
sleep 1
shot $OUT/05-undo.png
drag $X1 $Y1 $X2 $Y2 30
sleep 1
key ctrl+s
sleep 3
shot $OUT/06-save-dialog.png
close 3
shot $OUT/07-close-during-dialog.png
type $WIN_SAVED
sleep 0.5
key Return
sleep 4
shot $OUT/08-saved.png
key ctrl+o
sleep 2
shot $OUT/09-open-dialog.png
key Escape
sleep 4
shot $OUT/10-cancelled.png
close 30
EOF

status=0
"$WINE_RUN" --size 1280x800 --wait 0.5 --timeout 240 --actions "$OUT/actions.txt" \
  -o "$OUT/11-closed.png" -- "$EXE" >"$OUT/wine-run.log" 2>&1 || status=$?
cat "$OUT/wine-run.log"
[ "$status" = 0 ] || fail "wine-run ended with status $status"
grep -q "program still running 3 s after close" "$OUT/wine-run.log" ||
  fail "a close request during the save dialog was not ignored"
grep -q "program exited after close with status 0" "$OUT/wine-run.log" ||
  fail "the program did not end with exit code 0 after the close request"

geometry=$(sed -n 's/^gui-shot: window [^ ]* ".*" \([0-9]*x[0-9]*+[0-9]*+[0-9]*\)$/\1/p' "$OUT/wine-run.log" | head -n 1)
[ -n "$geometry" ] || fail "no window geometry in the log"

python3 "$REPO/scripts/windows/smoke_check.py" "$OUT" "$geometry" "$X1,$Y1,$X2,$Y2"

[ -f "$SAVED" ] || fail "the save dialog wrote no $SAVED"
info=$("$CLI" info "$SAVED") || fail "tarn-cli cannot read $SAVED"
echo "smoke: tarn-cli info: $info"
echo "$info" | grep -q '"strokes":1[,}]' || fail "the saved project does not hold exactly one stroke"
echo "smoke: passed"
