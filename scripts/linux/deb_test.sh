#!/usr/bin/env bash
# The Debian package installed with dpkg into a scratch root: the files it
# puts in, its desktop entry, file type and AppStream metainfo as the system
# tools read them, tarn-cli run from there on a project it wrote and as the
# thumbnailer entry runs it, its dependencies met by
# this machine, and a clean removal.
#
#   scripts/linux/deb_test.sh BUILD
set -euo pipefail

BUILD=$(cd "${1:?usage: deb_test.sh BUILD}" && pwd)
DEB=$BUILD/tarn-paint_0.6_$(dpkg --print-architecture).deb
ROOT=$BUILD/deb-root

fail() { echo "deb-test: FAILED: $*" >&2; exit 1; }
[ -f "$DEB" ] || fail "no $DEB (make deb)"

rm -rf "$ROOT"
mkdir -p "$ROOT/var/lib/dpkg/info" "$ROOT/var/lib/dpkg/updates"
touch "$ROOT/var/lib/dpkg/status"
# The scratch root has none of the libraries: their check is the dry run below.
dpkg --root="$ROOT" --force-depends -i "$DEB" >"$ROOT.log" 2>&1 || { cat "$ROOT.log"; fail "dpkg -i"; }
dpkg-query --root="$ROOT" -W -f='${Status} ${Version}\n' tarn-paint | grep -q '^install ok installed 0.6$' ||
  fail "the package is not recorded as installed"

want="/usr/bin/tarn
/usr/bin/tarn-cli
/usr/share/applications/tarn-paint.desktop
/usr/share/doc/tarn-paint/changelog.gz
/usr/share/doc/tarn-paint/copyright
/usr/share/doc/tarn-paint/licenses/fonts-noto-cjk.txt
/usr/share/doc/tarn-paint/licenses/fonts-noto-core.txt
/usr/share/doc/tarn-paint/licenses/fonts-symbola.txt
/usr/share/icons/hicolor/256x256/apps/tarn-paint.png
/usr/share/icons/hicolor/48x48/apps/tarn-paint.png
/usr/share/icons/hicolor/scalable/apps/tarn-paint.svg
/usr/share/man/man1/tarn-cli.1.gz
/usr/share/man/man1/tarn.1.gz
/usr/share/metainfo/org.quillharbor.TarnPaint.metainfo.xml
/usr/share/mime/packages/tarn-paint.xml
/usr/share/thumbnailers/tarn-paint.thumbnailer"
got=$(cd "$ROOT" && find . -path ./var -prune -o -type f -print | sed 's|^\.||' | sort)
[ "$got" = "$want" ] || fail "the files differ from the expected list:
$(diff <(echo "$want") <(echo "$got") || true)"
for exe in tarn tarn-cli; do
  [ -x "$ROOT/usr/bin/$exe" ] || fail "$exe is not executable"
  ! ldd "$ROOT/usr/bin/$exe" | grep -q "not found" || fail "$exe lacks a library: $(ldd "$ROOT/usr/bin/$exe" | grep 'not found')"
done

desktop-file-validate "$ROOT/usr/share/applications/tarn-paint.desktop" || fail "the desktop entry is not valid"
XDG_DATA_DIRS=$ROOT/usr/share update-mime-database "$ROOT/usr/share/mime" >/dev/null || fail "update-mime-database"
grep -q 'pattern="\*.tarn"' "$ROOT/usr/share/mime/application/x-tarn.xml" || fail "the MIME database has no application/x-tarn"
appstreamcli validate --no-net "$ROOT/usr/share/metainfo/org.quillharbor.TarnPaint.metainfo.xml" ||
  fail "the AppStream metainfo is not valid"
appstreamcli validate-tree --no-net "$ROOT" || fail "the AppStream metainfo does not fit the installed files"

# tarn-cli from the package: a project drawn by a script, then read back.
cat >"$ROOT/draw.play" <<PLAY
drag 400 300 700 500 20
save tarn $ROOT/drawing.tarn
PLAY
"$ROOT/usr/bin/tarn-cli" play --skip-intro "$ROOT/draw.play"
info=$("$ROOT/usr/bin/tarn-cli" info "$ROOT/drawing.tarn") || fail "tarn-cli info"
echo "deb-test: tarn-cli info: $info"
echo "$info" | grep -q '"strokes":1[,}]' || fail "the project does not hold the stroke"

# The thumbnailer entry's command, as a file manager runs it for a 256-pixel
# thumbnail; its picture read back by ImageMagick.
entry=$ROOT/usr/share/thumbnailers/tarn-paint.thumbnailer
grep -qx 'MimeType=application/x-tarn;' "$entry" || fail "the thumbnailer entry is not for application/x-tarn"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
cmd=${exec_line/#tarn-cli/$ROOT/usr/bin/tarn-cli}
cmd=${cmd//%i/$ROOT/drawing.tarn}
cmd=${cmd//%o/$ROOT/thumb.png}
cmd=${cmd//%s/256}
$cmd || fail "the thumbnailer command failed: $cmd"
size=$(identify -format '%m %wx%h' "$ROOT/thumb.png") || fail "the thumbnail is not a picture"
echo "deb-test: thumbnail: $size"
[ "$size" = "PNG 204x256" ] || fail "the thumbnail of the 1080 x 1350 page is $size, not 204 x 256"

# This machine meets every dependency (nothing is installed).
dpkg --dry-run -i "$DEB" >/dev/null 2>"$ROOT.dry" || { cat "$ROOT.dry"; fail "the dependencies are not met here"; }

dpkg --root="$ROOT" -r tarn-paint >>"$ROOT.log" 2>&1 || { cat "$ROOT.log"; fail "dpkg -r"; }
left=$(find "$ROOT/usr" -type f ! -path "*/share/mime/*" 2>/dev/null || true)
[ -z "$left" ] || fail "files left after removal: $left"
rm -rf "$ROOT" "$ROOT.log" "$ROOT.dry"
echo "deb-test: passed"
