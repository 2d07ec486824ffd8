#!/usr/bin/env bash
# The Windows release zip: tarn.exe, tarn-cli.exe, the Explorer thumbnail
# handler tarn-thumbnails.dll (registered by the installer), a short README
# and the licence of every library, font and runtime inside the programs.
#
#   scripts/windows/package.sh WIN_BUILD WINLIBS_PREFIX
#
# Writes WIN_BUILD/TarnPaint-<version>-windows-x64.zip.
set -euo pipefail

WIN_BUILD=$(cd "${1:?usage: package.sh WIN_BUILD WINLIBS_PREFIX}" && pwd)
LIBS=$(cd "${2:?usage: package.sh WIN_BUILD WINLIBS_PREFIX}" && pwd)
VERSION=0.6
NAME=TarnPaint-$VERSION-windows-x64
STAGE=$WIN_BUILD/package/$NAME
ZIP=$WIN_BUILD/$NAME.zip

fail() { echo "package: $*" >&2; exit 1; }
for exe in tarn.exe tarn-cli.exe tarn-thumbnails.dll; do [ -f "$WIN_BUILD/$exe" ] || fail "no $WIN_BUILD/$exe (make windows)"; done

rm -rf "$WIN_BUILD/package" "$ZIP"
mkdir -p "$STAGE/licenses"
for exe in tarn.exe tarn-cli.exe tarn-thumbnails.dll; do
  x86_64-w64-mingw32-strip -o "$STAGE/$exe" "$WIN_BUILD/$exe"
done

# Text files with Windows line ends.
crlf() { sed 's/$/\r/' "$1" >"$2"; }

cat >"$STAGE/README.tmp" <<EOF
Tarn Paint $VERSION for Windows (x86-64)
=======================================

A sketchbook and painting program: draw with the mouse or a pen tablet
(Windows Ink pressure and tilt) on a layered canvas or in a sketchbook of
pages. Every stroke is recorded, so the drawing can be replayed and the
lines wobble over four animation frames.

Start tarn.exe. Nothing needs installing: the program is a single file and
uses only the libraries that come with Windows 10 and 11.

Its settings, brush library and shelf of recent books are kept in its own
folder under %LOCALAPPDATA%.

tarn-cli.exe is a small command-line companion:
  tarn-cli info FILE.tarn              what a project holds, as one JSON line
  tarn-cli render FILE.tarn OUT.png    the page as a picture

tarn-thumbnails.dll shows the drawings of .tarn files in Explorer once the
installer has registered it.

The folder "licenses" holds the licence of every library and font that is
built into the programs.

Quill Harbor
EOF
crlf "$STAGE/README.tmp" "$STAGE/README.txt"
rm "$STAGE/README.tmp"

# The libraries, from the Debian source packages they were built from.
found=0
for dir in "$LIBS"/share/licenses/*/; do
  pkg=$(basename "$dir")
  crlf "$dir/copyright" "$STAGE/licenses/$pkg.txt"
  found=$((found + 1))
done
[ "$found" -ge 8 ] || fail "only $found library licences in $LIBS/share/licenses"

# The embedded fonts and the compiler's runtime linked into the programs.
for pkg in fonts-noto-core fonts-noto-cjk fonts-symbola mingw-w64-common gcc-mingw-w64-base; do
  f=/usr/share/doc/$pkg/copyright
  [ -f "$f" ] || fail "no $f (make windows-deps)"
  crlf "$f" "$STAGE/licenses/$pkg.txt"
done

(cd "$WIN_BUILD/package" && zip -q -r -X "$ZIP" "$NAME")
echo "package: $ZIP"
unzip -l "$ZIP"
