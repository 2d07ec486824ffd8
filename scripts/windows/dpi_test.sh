#!/usr/bin/env bash
# tarn.exe under Wine at 125 % and 150 %, in a Wine prefix of its own:
#   1. 120 dpi on a 1680 x 1050 screen and 144 dpi on 1920 x 1280: the
#      window is the 1x screen of the same project (as `tarn-cli play` shows
#      it) drawn at 2x and reduced by area to 5/4 and 3/2, device pixel for
#      device pixel (no blur beyond the box filter, no offset), and a drag
#      draws under the pointer;
#   2. 144 dpi with the studio option "Escala entera": the plain 1x screen,
#      every pixel its own.
#
#   scripts/windows/dpi_test.sh WIN_BUILD LINUX_BUILD
#
# Screenshots stay in WIN_BUILD/dpi-test/ (CI keeps them).
set -euo pipefail

REPO=$(cd "$(dirname "$0")/../.." && pwd)
WIN_BUILD=$(cd "${1:-build-win}" && pwd)
LINUX_BUILD=$(cd "${2:-build}" && pwd)
WINE_RUN=${WINE_RUN:-$REPO/../shared/tools/wine-run}
EXE=$WIN_BUILD/tarn.exe
CLI=$LINUX_BUILD/tarn-cli
CHECK="python3 -B $REPO/scripts/windows/installer_check.py"
OUT=$WIN_BUILD/dpi-test

fail() { echo "dpi-test: FAILED: $*" >&2; exit 1; }
[ -x "$WINE_RUN" ] || fail "no wine-run at $WINE_RUN"
[ -f "$EXE" ] || fail "no $EXE (make windows)"
[ -x "$CLI" ] || fail "no $CLI (make build)"

# A prefix of its own: the DPI setting must not reach the shared one.
rm -rf "$OUT"
mkdir -p "$OUT/cache"
export XDG_CACHE_HOME=$OUT/cache
export LC_ALL=C.UTF-8  # English, as the reference screens (play --lang 1)
PREFIX=$OUT/cache/tarn-wine-prefix
winpath() { printf 'Z:%s' "${1//\//\\}"; }
wine_exec() { "$WINE_RUN" --exec --timeout 120 -- "$@"; }

PROJECT=$OUT/libro.tarn
printf 'drag 400 200 700 450 30\nsave tarn %s\n' "$PROJECT" >"$OUT/make.play"
"$CLI" play --skip-intro "$OUT/make.play"

# run NAME DPI SCREEN SCALE: the window at DPI on SCREEN, shown at SCALE
# (NUM/DEN or a whole number); a drag between logical points at multiples
# of 4 (whole device pixels at 5/4 and 3/2), then the checks.
run() {
  local name=$1 dpi=$2 screen=$3 scale=$4 num den geometry w h
  num=${scale%/*} den=${scale#*/}
  [ "$den" = "$scale" ] && den=1
  wine_exec reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
  local X1=380 Y1=400 X2=560 Y2=560
  cat >"$OUT/$name.actions" <<ACT
sleep 3
shot $OUT/$name-before.png
drag $((X1 * num / den)) $((Y1 * num / den)) $((X2 * num / den)) $((Y2 * num / den)) 30
sleep 1
ACT
  "$WINE_RUN" --size "$screen" --wait 1 --timeout 120 --actions "$OUT/$name.actions" -o "$OUT/$name-after.png" \
    -- "$EXE" "$(winpath "$PROJECT")" >"$OUT/$name.log" 2>&1 || { cat "$OUT/$name.log"; fail "wine-run for $name"; }
  cat "$OUT/$name.log"
  geometry=$(sed -n 's/^gui-shot: window [^ ]* "Tarn Paint .*" \([0-9]*x[0-9]*+[0-9]*+[0-9]*\)$/\1/p' "$OUT/$name.log" | head -n 1)
  [ -n "$geometry" ] || fail "$name: no Tarn Paint window"
  w=${geometry%%x*} h=${geometry#*x}
  h=${h%%+*}
  # Without a window manager the window keeps the place and size it was
  # made with; the screen is chosen so that all of it shows.
  local sw=${screen%x*} sh=${screen#*x} ox oy
  ox=${geometry#*+} oy=${ox#*+} ox=${ox%+*}
  [ $((ox + w)) -le "$sw" ] && [ $((oy + h)) -le "$sh" ] || fail "$name: the window $geometry leaves the $screen screen"
  # The smallest client area still fits.
  [ $((w * den / num)) -ge 790 ] && [ $((h * den / num)) -ge 630 ] ||
    fail "$name: the client area $geometry is smaller than 790 x 630 logical pixels"
  printf 'drop %s\nwait 100\nshot %s\n' "$PROJECT" "$OUT/$name-ref.png" >"$OUT/$name-ref.play"
  "$CLI" play --skip-intro --lang 1 --size $((w * den / num)) $((h * den / num)) "$OUT/$name-ref.play"
  $CHECK same "$OUT/$name-before.png" "$geometry" "$OUT/$name-ref.png" "$scale" ||
    fail "$name: the window is not the project's screen at $scale"
  $CHECK stroke "$OUT/$name-before.png" "$OUT/$name-after.png" "$geometry" "$scale" "$X1,$Y1,$X2,$Y2" ||
    fail "$name: the drag did not draw under the pointer"
}

echo "== 120 dpi (125 %) on 1680 x 1050"
run dpi120 120 1680x1050 5/4
echo "== 144 dpi (150 %) on 1920 x 1280"
run dpi144 144 1920x1280 3/2
echo "== 144 dpi with \"Escala entera\""
WINUSER=$(find "$PREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public -printf '%f\n' | head -n 1)
FOLDER="$PREFIX/drive_c/users/$WINUSER/AppData/Local/Quill Harbor/Tarn Paint"
# The studio options as the settings dialog leaves them: only the option
# itself, the rest at its defaults.
mkdir -p "$FOLDER"
printf '{"WholeScale":true}' >"$FOLDER/papeleria.json"
run whole144 144 1920x1280 1

rm -rf "$OUT/cache"  # the prefix: some 700 MB
echo "dpi-test: passed"
