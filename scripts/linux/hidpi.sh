#!/usr/bin/env bash
# The Linux window at GDK's scale 2 on a 2560 x 1600 virtual screen, as the
# Windows window at 200 %: every logical pixel a sharp 2 x 2 block, the same
# picture as `tarn-cli play` shows at the logical size, and a drag drawn
# under the pointer (the checks of scripts/windows/installer_check.py). Then
# with the desktop's text scaling at 125 % (GNOME's text-scaling-factor,
# read through a key-file settings backend): the 1x screen drawn at 2x and
# reduced by area to 5/4, device pixel for device pixel, and a drag drawn
# under the pointer there too; and with the studio option "Escala entera"
# the plain 1x screen at the same text scaling.
# Usage: hidpi.sh PATH/TO/tarn PATH/TO/tarn-cli OUTDIR. Screenshots stay in OUTDIR.
# Exit status: 0 passed, 1 failed, 77 skipped (no gui-shot, or the program not built).
set -euo pipefail
TARN=${1:?usage: hidpi.sh PATH/TO/tarn PATH/TO/tarn-cli OUTDIR}
CLI=${2:?usage: hidpi.sh PATH/TO/tarn PATH/TO/tarn-cli OUTDIR}
OUT=${3:?usage: hidpi.sh PATH/TO/tarn PATH/TO/tarn-cli OUTDIR}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
GUI_SHOT=${GUI_SHOT:-$ROOT/../shared/tools/gui-shot}
CHECK="python3 -B $ROOT/scripts/windows/installer_check.py"

[ -e "$GUI_SHOT" ] || { echo "hidpi: $GUI_SHOT not found; skipped"; exit 77; }
[ -x "$TARN" ] && [ -x "$CLI" ] || { echo "hidpi: the programs are not built; skipped"; exit 77; }
fail() { echo "hidpi: FAILED: $*" >&2; exit 1; }
rm -rf "$OUT"
mkdir -p "$OUT/cache"
OUT=$(cd "$OUT" && pwd)
export XDG_CACHE_HOME=$OUT/cache GSETTINGS_BACKEND=memory
# The program speaks the system's language: Spanish for the C locale, as the
# reference screen (play --lang 0).
export LC_ALL=C.UTF-8

PROJECT=$OUT/libro.tarn
printf 'drag 400 200 700 450 30\nsave tarn %s\n' "$PROJECT" >"$OUT/make.play"
"$CLI" play --skip-intro "$OUT/make.play"

# The drag, in logical pixels: on the page below the project's stroke.
X1=380 Y1=530 X2=760 Y2=680
cat >"$OUT/actions.txt" <<ACT
sleep 3
shot $OUT/before.png
drag $((X1 * 2)) $((Y1 * 2)) $((X2 * 2)) $((Y2 * 2)) 30
sleep 1
ACT
GDK_SCALE=2 "$GUI_SHOT" --size 2560x1600 --timeout 120 --actions "$OUT/actions.txt" -o "$OUT/after.png" \
  -- "$TARN" "$PROJECT" >"$OUT/gui-shot.log" 2>&1 || { cat "$OUT/gui-shot.log"; fail "gui-shot"; }
geometry=$(sed -n 's/^gui-shot: window [^ ]* "Tarn Paint .*" \([0-9]*x[0-9]*+[0-9]*+[0-9]*\)$/\1/p' "$OUT/gui-shot.log" | head -n 1)
[ -n "$geometry" ] || { cat "$OUT/gui-shot.log"; fail "no Tarn Paint window"; }
w=${geometry%%x*} h=${geometry#*x}
h=${h%%+*}
printf 'drop %s\nwait 100\nshot %s\n' "$PROJECT" "$OUT/ref.png" >"$OUT/ref.play"
"$CLI" play --skip-intro --lang 0 --size $((w / 2)) $((h / 2)) "$OUT/ref.play"
$CHECK same "$OUT/before.png" "$geometry" "$OUT/ref.png" 2 || fail "the window at scale 2 is not the 1x screen doubled"
$CHECK stroke "$OUT/before.png" "$OUT/after.png" "$geometry" 2 "$X1,$Y1,$X2,$Y2" || fail "the drag did not draw under the pointer"

# 125 % text scaling on a 1600 x 1000 screen. Without a window manager the
# window keeps its own size: at least 790 x 630 logical pixels.
mkdir -p "$OUT/config/glib-2.0/settings"
printf '[org/gnome/desktop/interface]\ntext-scaling-factor=1.25\n' >"$OUT/config/glib-2.0/settings/keyfile"
# Logical points at multiples of 4: whole device pixels at 5/4.
X1=380 Y1=400 X2=560 Y2=560
cat >"$OUT/text-actions.txt" <<ACT
sleep 3
shot $OUT/text-before.png
drag $((X1 * 5 / 4)) $((Y1 * 5 / 4)) $((X2 * 5 / 4)) $((Y2 * 5 / 4)) 30
sleep 1
ACT
XDG_CONFIG_HOME=$OUT/config GSETTINGS_BACKEND=keyfile "$GUI_SHOT" --size 1600x1000 --timeout 120 \
  --actions "$OUT/text-actions.txt" -o "$OUT/text-after.png" -- "$TARN" "$PROJECT" >"$OUT/text-gui-shot.log" 2>&1 ||
  { cat "$OUT/text-gui-shot.log"; fail "gui-shot at 125 % text scaling"; }
geometry=$(sed -n 's/^gui-shot: window [^ ]* "Tarn Paint .*" \([0-9]*x[0-9]*+[0-9]*+[0-9]*\)$/\1/p' "$OUT/text-gui-shot.log" | head -n 1)
[ -n "$geometry" ] || { cat "$OUT/text-gui-shot.log"; fail "no Tarn Paint window at 125 % text scaling"; }
w=${geometry%%x*} h=${geometry#*x}
h=${h%%+*}
[ $((w * 4 / 5)) -ge 790 ] && [ $((h * 4 / 5)) -ge 630 ] || fail "the window at 125 % is smaller than 790 x 630 logical pixels: $geometry"
printf 'drop %s\nwait 100\nshot %s\n' "$PROJECT" "$OUT/text-ref.png" >"$OUT/text-ref.play"
"$CLI" play --skip-intro --lang 0 --size $((w * 4 / 5)) $((h * 4 / 5)) "$OUT/text-ref.play"
$CHECK same "$OUT/text-before.png" "$geometry" "$OUT/text-ref.png" 5/4 ||
  fail "the window at 125 % text scaling is not the screen reduced by area"
$CHECK stroke "$OUT/text-before.png" "$OUT/text-after.png" "$geometry" 5/4 "$X1,$Y1,$X2,$Y2" ||
  fail "the drag at 125 % text scaling did not draw under the pointer"

# "Escala entera": whole-number scales only, so 1x at 125 %.
mkdir -p "$XDG_CACHE_HOME/Quill Harbor/Tarn Paint"
printf '{"WholeScale":true}' >"$XDG_CACHE_HOME/Quill Harbor/Tarn Paint/papeleria.json"
printf 'sleep 3\n' >"$OUT/whole-actions.txt"
XDG_CONFIG_HOME=$OUT/config GSETTINGS_BACKEND=keyfile "$GUI_SHOT" --size 1600x1000 --timeout 120 \
  --actions "$OUT/whole-actions.txt" -o "$OUT/whole.png" -- "$TARN" "$PROJECT" >"$OUT/whole-gui-shot.log" 2>&1 ||
  { cat "$OUT/whole-gui-shot.log"; fail "gui-shot with Escala entera"; }
geometry=$(sed -n 's/^gui-shot: window [^ ]* "Tarn Paint .*" \([0-9]*x[0-9]*+[0-9]*+[0-9]*\)$/\1/p' "$OUT/whole-gui-shot.log" | head -n 1)
[ -n "$geometry" ] || { cat "$OUT/whole-gui-shot.log"; fail "no Tarn Paint window with Escala entera"; }
w=${geometry%%x*} h=${geometry#*x}
h=${h%%+*}
printf 'drop %s\nwait 100\nshot %s\n' "$PROJECT" "$OUT/whole-ref.png" >"$OUT/whole-ref.play"
"$CLI" play --skip-intro --lang 0 --size "$w" "$h" "$OUT/whole-ref.play"
$CHECK same "$OUT/whole.png" "$geometry" "$OUT/whole-ref.png" 1 || fail "with Escala entera the window is not the 1x screen"
echo "hidpi: passed"
