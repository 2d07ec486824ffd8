#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of its own:
#   1. silent install for this user: files, Start menu shortcut, the .tarn
#      type and the image "Open with" entries, the uninstall entry;
#   2. the program started with the project type's open command from the
#      registry shows that project (page, strokes in the mascot panel);
#      the thumbnail handler found through the registry and created by COM,
#      as Explorer does, gives the picture tarn-cli gives, and nothing for a
#      damaged project;
#   3. silent uninstall: files and keys gone (no thumbnail handler left),
#      the user's folder kept;
#   4. the same for every user (/ALLUSERS), the project opened through the
#      shell's association (start on the file), the thumbnail through COM;
#   5. at 192 dpi on a 2560 x 1600 screen: the window is the 1x screen with
#      every pixel doubled, and a drag draws under the pointer.
# Each screen is compared with the same project shown by `tarn-cli play`.
#
#   scripts/windows/installer_test.sh WIN_BUILD LINUX_BUILD
#
# Screenshots stay in WIN_BUILD/installer-test/.
set -euo pipefail

REPO=$(cd "$(dirname "$0")/../.." && pwd)
WIN_BUILD=$(cd "${1:-build-win}" && pwd)
LINUX_BUILD=$(cd "${2:-build}" && pwd)
WINE_RUN=${WINE_RUN:-$REPO/../shared/tools/wine-run}
SETUP=$WIN_BUILD/TarnPaint-0.6-setup.exe
CLI=$LINUX_BUILD/tarn-cli
CHECK="python3 -B $REPO/scripts/windows/installer_check.py"
OUT=$WIN_BUILD/installer-test

fail() { echo "installer-test: FAILED: $*" >&2; exit 1; }
[ -x "$WINE_RUN" ] || fail "no wine-run at $WINE_RUN"
[ -f "$SETUP" ] || fail "no $SETUP (make windows-installer)"
[ -x "$CLI" ] || fail "no $CLI (make build)"

# A prefix of its own, made afresh: the shared one keeps no trace of the test.
rm -rf "$OUT"
mkdir -p "$OUT/cache"
export XDG_CACHE_HOME=$OUT/cache
# The program speaks the system's language: Wine takes English from the C
# locale, and the reference screens are drawn in it (play --lang 1).
export LC_ALL=C.UTF-8
PREFIX=$OUT/cache/tarn-wine-prefix
winpath() { printf 'Z:%s' "${1//\//\\}"; }
wine_exec() { "$WINE_RUN" --exec --timeout 120 -- "$@"; }
# uninstall ROOT FOLDER: the silent uninstall as "Apps and features" starts it.
# The uninstaller hands over to a copy of itself outside the folder and ends;
# the batch waits for that copy to remove the uninstall entry (its last
# step), since the virtual X server ends with the command.
uninstall() {
  local bat=$OUT/uninstall.bat
  sed 's/$/\r/' >"$bat" <<EOF
@echo off
"$2\uninstall.exe" /S
set n=0
:wait
reg query "$1\Software\Microsoft\Windows\CurrentVersion\Uninstall\TarnPaint" >nul 2>&1 || goto done
set /a n=n+1
if %n% geq 120 exit /b 1
ping -n 2 127.0.0.1 >nul
goto wait
:done
ping -n 2 127.0.0.1 >nul
EOF
  wine_exec cmd /c "$(winpath "$bat")"
}

# A project of two strokes, made by the Linux program.
PROJECT=$OUT/libro.tarn
cat >"$OUT/make.play" <<EOF
drag 400 200 700 450 30
drag 700 200 400 450 30
save tarn $PROJECT
EOF
"$CLI" play --skip-intro "$OUT/make.play"
"$CLI" info "$PROJECT" | grep -q '"strokes":2[,}]' || fail "the test project does not hold two strokes"

# shot NAME [wine-run options] -- PROGRAM ARGS: a screenshot 4 s after the
# window appears (after the actions, if any), compared with the project
# dropped on `tarn-cli play` at the client size divided by SCALE (default 1).
# With actions, the shot they take as NAME-before.png is the one compared.
SCALE=1
shot() {
  local name=$1 geometry w h
  shift
  "$WINE_RUN" --wait 4 --timeout 120 -o "$OUT/$name.png" "$@" >"$OUT/$name.log" 2>&1 || {
    cat "$OUT/$name.log"
    fail "wine-run for $name"
  }
  cat "$OUT/$name.log"
  geometry=$(sed -n 's/^gui-shot: window [^ ]* "Tarn Paint .*" \([0-9]*x[0-9]*+[0-9]*+[0-9]*\)$/\1/p' "$OUT/$name.log" | head -n 1)
  [ -n "$geometry" ] || fail "$name: no Tarn Paint window"
  w=${geometry%%x*}
  h=${geometry#*x}
  h=${h%%+*}
  printf 'drop %s\nwait 100\nshot %s\n' "$PROJECT" "$OUT/$name-ref.png" >"$OUT/$name-ref.play"
  "$CLI" play --skip-intro --lang 1 --size $((w / SCALE)) $((h / SCALE)) "$OUT/$name-ref.play"
  local compared=$OUT/$name.png
  [ -f "$OUT/$name-before.png" ] && compared=$OUT/$name-before.png
  $CHECK same "$compared" "$geometry" "$OUT/$name-ref.png" "$SCALE" || fail "$name: the window does not show the project"
  GEOMETRY=$geometry
}

echo "== install for this user"
wine_exec "$SETUP" /S || fail "the silent install ended with status $?"
$CHECK installed "$PREFIX" user || fail "the per-user install"
# The user's own folder, which no uninstall may touch.
WINUSER=$(find "$PREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public -printf '%f\n' | head -n 1)
USER_FOLDER="$PREFIX/drive_c/users/$WINUSER/AppData/Local/Quill Harbor/Tarn Paint"
command=$($CHECK command "$PREFIX")
echo "installer-test: open command: $command"
[[ $command =~ ^\"([^\"]+)\"\ \"%1\"$ ]] || fail "unexpected open command $command"
shot user-open -- "${BASH_REMATCH[1]}" "$(winpath "$PROJECT")"

echo "== the thumbnail handler, asked as Explorer asks"
THUMBCHECK=$WIN_BUILD/tarn-thumbcheck.exe
[ -f "$THUMBCHECK" ] || fail "no $THUMBCHECK (make windows)"
# thumbcheck FILE OUT: the exit status of a 256-pixel request.
thumbcheck() { local rc=0; wine_exec "$THUMBCHECK" "$(winpath "$1")" 256 "$(winpath "$2")" || rc=$?; return $rc; }
thumbcheck "$PROJECT" "$OUT/thumb.png" || fail "no thumbnail of the project through the registered handler"
"$CLI" thumbnail "$PROJECT" "$OUT/thumb-ref.png" 256
differ=$(compare -metric AE "$OUT/thumb.png" "$OUT/thumb-ref.png" null: 2>&1) || true
[ "$differ" = 0 ] || fail "the handler's thumbnail differs from tarn-cli's in $differ pixels"
head -c 3000 "$PROJECT" >"$OUT/damaged.tarn"
rc=0
thumbcheck "$OUT/damaged.tarn" "$OUT/damaged.png" || rc=$?
[ "$rc" = 1 ] && [ ! -f "$OUT/damaged.png" ] || fail "a damaged project: status $rc, not 1 (no thumbnail)"

echo "== install again over it"
wine_exec "$SETUP" /S || fail "the second silent install ended with status $?"
$CHECK installed "$PREFIX" user || fail "the per-user install over an earlier one"
USER_PROGRAMS="$PREFIX/drive_c/users/$WINUSER/AppData/Local/Programs/Tarn Paint"
[ ! -e "$USER_PROGRAMS/tarn-thumbnails.dll.old" ] || fail "the earlier thumbnail handler was left beside the new one"
thumbcheck "$PROJECT" "$OUT/thumb-again.png" || fail "no thumbnail after installing again"

echo "== uninstall for this user"
mkdir -p "$USER_FOLDER/Rescates"
echo '{"keep": true}' >"$USER_FOLDER/opciones.json"
uninstall HKCU "C:\\users\\$WINUSER\\AppData\\Local\\Programs\\Tarn Paint" ||
  fail "the silent uninstall ended with status $?"
$CHECK uninstalled "$PREFIX" user || fail "the per-user uninstall"
rc=0
thumbcheck "$PROJECT" "$OUT/after.png" || rc=$?
[ "$rc" = 3 ] || fail "after the uninstall the thumbnail handler still answers (status $rc)"
[ -f "$USER_FOLDER/opciones.json" ] && [ -d "$USER_FOLDER/Rescates" ] || fail "the uninstall removed the user's folder"

echo "== install for every user"
wine_exec "$SETUP" /S /ALLUSERS || fail "the silent install for every user ended with status $?"
$CHECK installed "$PREFIX" machine || fail "the install for every user"
shot machine-open -- start /wait /unix "$PROJECT"
thumbcheck "$PROJECT" "$OUT/thumb-machine.png" || fail "no thumbnail through the handler registered for every user"
differ=$(compare -metric AE "$OUT/thumb-machine.png" "$OUT/thumb-ref.png" null: 2>&1) || true
[ "$differ" = 0 ] || fail "the handler's thumbnail for every user differs from tarn-cli's in $differ pixels"
uninstall HKLM 'C:\Program Files\Tarn Paint' || fail "the silent uninstall for every user ended with status $?"
$CHECK uninstalled "$PREFIX" machine || fail "the uninstall for every user"
rc=0
thumbcheck "$PROJECT" "$OUT/after-machine.png" || rc=$?
[ "$rc" = 3 ] || fail "after the uninstall for every user the thumbnail handler still answers (status $rc)"
[ -f "$USER_FOLDER/opciones.json" ] || fail "the uninstall removed the user's folder"

echo "== 192 dpi on a 2560 x 1600 screen"
wine_exec reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null
SCALE=2
# The drag, in logical client pixels: on the page below the project's
# strokes, clear of the panels.
X1=380 Y1=530 X2=760 Y2=680
cat >"$OUT/dpi.actions" <<EOF
sleep 3
shot $OUT/dpi-before.png
drag $((X1 * 2)) $((Y1 * 2)) $((X2 * 2)) $((Y2 * 2)) 30
sleep 1
EOF
shot dpi --size 2560x1600 --actions "$OUT/dpi.actions" -- "$WIN_BUILD/tarn.exe" "$(winpath "$PROJECT")"
$CHECK stroke "$OUT/dpi-before.png" "$OUT/dpi.png" "$GEOMETRY" 2 "$X1,$Y1,$X2,$Y2" ||
  fail "the drag at 200 % did not draw under the pointer"

rm -rf "$OUT/cache"  # the prefix: some 700 MB
echo "installer-test: passed"
