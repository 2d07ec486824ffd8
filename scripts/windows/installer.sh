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
for f in tarn.exe tarn-cli.exe licenses; do [ -e "$STAGE/$f" ] || fail "no $STAGE/$f (make windows-package)"; done

rm -f "$OUT"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$VERSION" -DSTAGE="$STAGE" -DICON="$REPO/assets/windows/tarn.ico" \
  -DOUTFILE="$OUT" "$REPO/scripts/windows/installer.nsi"
echo "installer: $OUT"
