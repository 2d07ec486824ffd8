#!/usr/bin/env bash
# The Windows installer: the programs and licences staged for the release
# zip (package.sh), packed by NSIS (installer.nsi).
#
#   scripts/windows/installer.sh WIN_BUILD
#
# Writes WIN_BUILD/TarnPaint-<version>-setup.exe.
set -euo pipefail

REPO=$(cd "$(dirname "$0")/../.." && pwd)
WIN_BUILD=$(cd "${1:?usage: installer.sh WIN_BUILD}" && pwd)
VERSION=0.6
STAGE=$WIN_BUILD/package/TarnPaint-$VERSION-windows-x64
OUT=$WIN_BUILD/TarnPaint-$VERSION-setup.exe

fail() { echo "installer: $*" >&2; exit 1; }
command -v makensis >/dev/null || fail "makensis is missing (make windows-deps installs nsis)"
command -v convert >/dev/null || fail "ImageMagick's convert is missing (make deps installs imagemagick)"
for f in tarn.exe tarn-cli.exe licenses; do [ -e "$STAGE/$f" ] || fail "no $STAGE/$f (make windows-package)"; done

# The wizard's pictures from the program's icon (24-bit BMP, the sizes NSIS's
# pages take): the welcome and finish side panel, the header of the others.
ART=$WIN_BUILD/installer-art
mkdir -p "$ART"
ICON_PNG=$REPO/data/linux/tarn-paint-256.png
convert -size 164x314 xc:'#1f3b70' \( "$ICON_PNG" -resize 120x120 \) -gravity north -geometry +0+48 -composite \
  -background '#1f3b70' -flatten -type TrueColor BMP3:"$ART/side.bmp"
convert -size 150x57 xc:white \( "$ICON_PNG" -resize 48x48 \) -gravity east -geometry +6+0 -composite \
  -background white -flatten -type TrueColor BMP3:"$ART/header.bmp"

rm -f "$OUT"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$VERSION" -DSTAGE="$STAGE" -DICON="$REPO/assets/windows/tarn.ico" \
  -DART="$ART" -DOUTFILE="$OUT" "$REPO/scripts/windows/installer.nsi"
echo "installer: $OUT"
