#!/usr/bin/env bash
# Pen tablets through WinTab under Wine, with the test library
# build-win/wintab-test/wintab32.dll (tests/windows/wintab32) copied beside
# a copy of tarn.exe in a folder of the Wine prefix:
#   1. the library replays a scripted packet stream (pressures 0..8191,
#      orientation, a focus change midway, the eraser end) once a
#      stationery pen is chosen; the saved project is compared with the
#      script: points, pressures after the curve, tilt, eraser tool;
#   2. without any wintab32.dll: a mouse stroke draws at full pressure as
#      before (Windows Ink and the mouse path unchanged);
#   3. the library refusing every context: the program falls back to
#      Windows Ink, draws with the mouse and says so in the status line.
#
#   scripts/windows/wintab_smoke.sh WIN_BUILD LINUX_BUILD
#
# Screenshots and logs stay in WIN_BUILD/wintab-smoke/.
set -euo pipefail

REPO=$(cd "$(dirname "$0")/../.." && pwd)
WIN_BUILD=$(cd "${1:-build-win}" && pwd)
LINUX_BUILD=$(cd "${2:-build}" && pwd)
WINE_RUN=${WINE_RUN:-$REPO/../shared/tools/wine-run}
OUT=$WIN_BUILD/wintab-smoke
CHECK="python3 $REPO/scripts/windows/wintab_check.py"
PREFIX=${XDG_CACHE_HOME:-$HOME/.cache}/tarn-wine-prefix
DEFAULT_OVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

fail() { echo "wintab: FAILED: $*" >&2; exit 1; }
[ -x "$WINE_RUN" ] || fail "no wine-run at $WINE_RUN"
[ -f "$WIN_BUILD/tarn.exe" ] || fail "no $WIN_BUILD/tarn.exe (make windows)"
[ -f "$WIN_BUILD/wintab-test/wintab32.dll" ] || fail "no test library in $WIN_BUILD/wintab-test (make windows)"

rm -rf "$OUT"
mkdir -p "$OUT"
winpath() { echo "Z:${1//\//\\}"; }

# The prefix exists once wine-run has run; a first run makes it.
[ -d "$PREFIX/drive_c" ] || "$WINE_RUN" --exec --timeout 120 -- "$WIN_BUILD/tarn-cli.exe" --help >/dev/null 2>&1 || true
[ -d "$PREFIX/drive_c" ] || fail "no Wine prefix at $PREFIX"
APP=$PREFIX/drive_c/tarn-wintab-$$
trap 'rm -rf "$APP"' EXIT
SETTINGS=$(ls -d "$PREFIX"/drive_c/users/*/AppData/Local/"Quill Harbor"/"Tarn Paint" 2>/dev/null | head -n 1 || true)
SETTINGS=${SETTINGS:-$OUT/no-settings}

# One run of the copy in $APP with the actions; $1 names the run.
run() {
  local name=$1 overrides=$2 status=0
  WINEDLLOVERRIDES="$overrides" "$WINE_RUN" --size 1280x800 --wait 0.5 --timeout 120 \
    --actions "$OUT/$name-actions.txt" -o "$OUT/$name-end.png" -- "$APP/tarn.exe" >"$OUT/$name-run.log" 2>&1 || status=$?
  cat "$OUT/$name-run.log"
  if [ -f "$APP/wintab32-log.txt" ]; then
    cp "$APP/wintab32-log.txt" "$OUT/$name-library.log"
    sed "s/^/wintab: library: /" "$OUT/$name-library.log"
  fi
  [ "$status" = 0 ] || fail "$name: wine-run ended with status $status"
  grep -q "program exited after close with status 0" "$OUT/$name-run.log" || fail "$name: the program did not end with exit code 0"
  geometry=$(sed -n 's/^gui-shot: window [^ ]* ".*" \([0-9]*x[0-9]*+[0-9]*+[0-9]*\)$/\1/p' "$OUT/$name-run.log" | head -n 1)
  [ -n "$geometry" ] || fail "$name: no window geometry in the log"
  case $geometry in 1152x753+*) ;; *) fail "$name: the window's client area is $geometry, the actions expect 1152 x 753" ;; esac
}

# The start screen, the form dismissed, a shot of the status line.
start_actions() {
  cat <<EOS
sleep 2.6
key Return
sleep 1.2
shot $OUT/$1-canvas.png
EOS
}
# Saves to $2 through the file dialog and closes.
save_actions() {
  cat <<EOS
key ctrl+s
sleep 3
type $(winpath "$2")
sleep 0.5
key Return
sleep 4
shot $OUT/$1-saved.png
close 30
EOS
}

# ---- 1. the scripted stream
mkdir -p "$APP"
cp "$WIN_BUILD/tarn.exe" "$WIN_BUILD/wintab-test/wintab32.dll" "$APP/"
READY=$OUT/stream-ready.png
$CHECK script "$APP/wintab32-script.txt" "$(winpath "$READY")"
# Without a window manager the window keeps its first size, a client area
# of 1152 x 753: the stationery dialog (704 x 503, centred) has its button
# "Usar este pincel" at (593, 592).
{
  start_actions stream
  echo "key k"
  echo "sleep 1"
  echo "click 593 592"
  echo "sleep 1"
  echo "move 20 780"
  echo "shot $READY"
  echo "sleep 6"
  echo "shot $OUT/stream-drawn.png"
  save_actions stream "$OUT/stream.tarn"
} >"$OUT/stream-actions.txt"
run stream "$DEFAULT_OVERRIDES;wintab32=n"
[ -f "$OUT/stream-library.log" ] || fail "stream: the program never loaded the test library"
[ -f "$OUT/stream.tarn" ] || fail "stream: no saved project"
$CHECK stroke "$OUT/stream.tarn" "$OUT/stream-library.log" "$SETTINGS" "$geometry"

# ---- 2. no wintab32.dll at all (Wine's own disabled too)
rm -f "$APP/wintab32.dll" "$APP/wintab32-script.txt" "$APP/wintab32-log.txt"
{
  start_actions absent
  echo "drag 420 170 700 330 30"
  echo "sleep 1"
  save_actions absent "$OUT/absent.tarn"
} >"$OUT/absent-actions.txt"
run absent "$DEFAULT_OVERRIDES;wintab32=d"
[ -f "$OUT/absent.tarn" ] || fail "absent: no saved project"
$CHECK mouse "$OUT/absent.tarn" "$SETTINGS"

# ---- 3. a library that opens no context
cp "$WIN_BUILD/wintab-test/wintab32.dll" "$APP/"
echo "open fail" >"$APP/wintab32-script.txt"
{
  start_actions broken
  echo "drag 420 170 700 330 30"
  echo "sleep 1"
  save_actions broken "$OUT/broken.tarn"
} >"$OUT/broken-actions.txt"
run broken "$DEFAULT_OVERRIDES;wintab32=n"
grep -q "open refused" "$OUT/broken-library.log" || fail "broken: the program did not try to open a context"
[ -f "$OUT/broken.tarn" ] || fail "broken: no saved project"
$CHECK mouse "$OUT/broken.tarn" "$SETTINGS"
$CHECK differ "$OUT/absent-canvas.png" "$OUT/broken-canvas.png" "$geometry"
echo "wintab: passed"
