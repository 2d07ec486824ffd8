#!/usr/bin/env bash
# Smoke test of the Linux window program under a virtual X server, driven by
# ../shared/tools/gui-shot (beside the repository): the window appears with
# its title, a mouse drag draws on the canvas, Ctrl+Z takes it back, closing
# asks about the drawing, a close request while a message box is open is
# ignored, and closing with no changes exits with status 0.
# Usage: smoke.sh PATH/TO/tarn OUTDIR. Screenshots stay in OUTDIR.
# Exit status: 0 passed, 1 failed, 77 skipped (no gui-shot, or the program not built).
set -u
TARN=${1:?usage: smoke.sh PATH/TO/tarn OUTDIR}
OUT=${2:?usage: smoke.sh PATH/TO/tarn OUTDIR}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
GUI_SHOT=${GUI_SHOT:-$ROOT/../shared/tools/gui-shot}
TITLE='Tarn Paint  0.6    -    Quill Harbor'

if [ ! -e "$GUI_SHOT" ]; then
	echo "smoke: $GUI_SHOT not found; skipped"
	exit 77
fi
if [ ! -x "$TARN" ]; then
	# A build of some targets only (the sanitizer run builds the tests alone).
	echo "smoke: $TARN is not built; skipped"
	exit 77
fi
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
TARN=$(cd "$(dirname "$TARN")" && pwd)/$(basename "$TARN")
# A cache folder of its own, so the user's settings are neither read nor written.
export XDG_CACHE_HOME=$OUT/cache
# GTK's dialogs keep their settings in memory: there is no session bus.
export GSETTINGS_BACKEND=memory
rm -rf "$XDG_CACHE_HOME" && mkdir -p "$XDG_CACHE_HOME"
failures=0
fail() {
	echo "smoke: FAILED: $*"
	failures=$((failures + 1))
}

# Runs gui-shot with the actions on stdin; its output goes to OUT/NAME.log.
shot() { # NAME
	local name=$1
	cat >"$OUT/$name.actions"
	(cd "$OUT" && bash "$GUI_SHOT" --size 1280x800 --timeout 120 --actions "$name.actions" \
		-o "$name-end.png" -- "$TARN") >"$OUT/$name.log" 2>&1
	local status=$?
	echo "smoke: $name: gui-shot exit $status"
	return $status
}

# Number of pixels that differ between two screenshots inside a region.
differ() { # A B GEOMETRY
	local n
	n=$(compare -metric AE -extract "$3" "$1" "$2" null: 2>&1 >/dev/null)
	echo "${n%% *}"
}

# 1. Draw, undo, and ask to close: the discard question must keep it open.
# The canvas region is where the drag runs (client pixels; the window sits at
# the screen's corner under a server without window manager).
REGION=360x220+420+300
shot draw <<'ACTIONS'
sleep 2.2      # the start screen leaves by itself after 1.6 s
key Escape     # closes the new-project form; the default page stays
sleep 0.3
key Escape     # (the form, had the start screen still been up; else nothing is selected)
sleep 0.4
shot blank.png
drag 450 330 750 490 30
sleep 0.4
shot drawn.png
key ctrl+z
sleep 0.4
shot undone.png
close 3
sleep 0.5
shot asked.png
ACTIONS
status=$?
[ "$status" = 0 ] || [ "$status" = 6 ] || fail "draw run: gui-shot exit $status (see $OUT/draw.log)"
grep -qF "\"$TITLE\"" "$OUT/draw.log" || fail "no window titled \"$TITLE\""
for f in blank drawn undone asked; do [ -s "$OUT/$f.png" ] || fail "no screenshot $f.png"; done
if [ -s "$OUT/blank.png" ] && [ -s "$OUT/drawn.png" ] && [ -s "$OUT/undone.png" ]; then
	d=$(differ "$OUT/blank.png" "$OUT/drawn.png" $REGION)
	echo "smoke: pixels changed by the stroke: $d"
	[[ $d =~ ^[0-9]+$ ]] && [ "$d" -gt 300 ] || fail "the drag drew nothing on the canvas ($d pixels changed)"
	d=$(differ "$OUT/blank.png" "$OUT/undone.png" $REGION)
	echo "smoke: pixels left after undo: $d"
	[ "$d" = 0 ] || fail "undo did not take the stroke back ($d pixels differ)"
fi
# With a drawing made the close asks first, so the program was still running.
grep -q "program exited after close" "$OUT/draw.log" && fail "closed without asking about the drawing"

# 2. A close request while the help box is open is ignored; once the box is
# answered, closing with no changes ends the program with status 0.
shot close <<'ACTIONS'
sleep 2.2
key Escape
sleep 0.3
key Escape
sleep 0.3
key F1
sleep 0.8
close 2
shot help.png
key Return
sleep 0.5
close 15
ACTIONS
grep -q "program still running 2 s after close" "$OUT/close.log" ||
	fail "a close request while the help box was open was not ignored (see $OUT/close.log)"
grep -q "program exited after close with status 0" "$OUT/close.log" ||
	fail "closing with no changes did not exit with status 0 (see $OUT/close.log)"

if [ "$failures" = 0 ]; then
	echo "smoke: passed (screenshots in $OUT)"
	exit 0
fi
echo "smoke: $failures failure(s); screenshots in $OUT"
exit 1
