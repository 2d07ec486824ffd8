#!/usr/bin/env bash
# The Debian package: the window program, tarn-cli, the desktop entry, the
# icon, the .tarn file type, the thumbnailer entry, the AppStream metainfo
# and the licences, built with dpkg-deb. The
# dependencies are those dpkg-shlibdeps finds in the programs; lintian
# must report no errors.
#
#   scripts/linux/deb.sh BUILD
#
# Writes BUILD/tarn-paint_<version>_amd64.deb.
set -euo pipefail

REPO=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "${1:?usage: deb.sh BUILD}" && pwd)
PACKAGE=tarn-paint
VERSION=0.6
ARCH=$(dpkg --print-architecture)
WORK=$BUILD/deb
STAGE=$WORK/$PACKAGE
DEB=$BUILD/${PACKAGE}_${VERSION}_$ARCH.deb
DOC=$STAGE/usr/share/doc/$PACKAGE

fail() { echo "deb: $*" >&2; exit 1; }
for exe in tarn tarn-cli; do [ -x "$BUILD/$exe" ] || fail "no $BUILD/$exe (make build)"; done

rm -rf "$WORK" "$DEB"
mkdir -p "$STAGE/DEBIAN" "$DOC"

# What `make install` puts in, under /usr; then the programs, stripped as
# Debian ships them.
make -s -C "$REPO" --no-print-directory install BUILD="$BUILD" PREFIX=/usr DESTDIR="$STAGE" >/dev/null
for exe in tarn tarn-cli; do
  install -Dm755 "$BUILD/$exe" "$STAGE/usr/bin/$exe"
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$STAGE/usr/bin/$exe"
done

# Manual pages.
man() {
  local name=$1 summary=$2 body=$3
  mkdir -p "$STAGE/usr/share/man/man1"
  printf '.TH %s 1 "" "Tarn Paint %s" "User Commands"\n.SH NAME\n%s \\- %s\n%s\n' \
    "${name^^}" "$VERSION" "$name" "$summary" "$body" | gzip -9n >"$STAGE/usr/share/man/man1/$name.1.gz"
}
man tarn "sketchbook and painting program" '.SH SYNOPSIS
.B tarn
.RI [ FILE ]
.SH DESCRIPTION
Opens the Tarn Paint window. A project
.RI ( FILE .tarn)
opens as the current project; an image is imported as a layer of a new page.
Settings, brushes and rescue copies are kept in
.IR ~/.cache/Quill\ Harbor/Tarn\ Paint .'
man tarn-cli "command-line front end of Tarn Paint" '.SH SYNOPSIS
.B tarn-cli info
.I FILE
.br
.B tarn-cli render
.I FILE OUT.png
.RB [ \-\-frame
.IR F ]
.RB [ \-\-page
.IR P ]
.RB [ \-\-transparent ]
.br
.B tarn-cli decode
.I IMAGE OUT.png
.br
.B tarn-cli export
.I FILE KIND OUT
.br
.B tarn-cli thumbnail
.I FILE OUT.png SIZE
.br
.B tarn-cli play
.RB [ \-\-skip\-intro ]
.RB [ \-\-cache
.IR DIR ]
.RB [ \-\-size
.IR "W H" ]
.I SCRIPT
.SH DESCRIPTION
Runs the program'"'"'s own code without a window: reads a project and prints
what it holds as one line of JSON, renders or exports it, writes the picture
that file managers show for it (the thumbnail it keeps, or a render, at most
SIZE pixels a side), decodes an image, or plays a script of window events. On failure the program'"'"'s message is printed
on standard error and the exit status is 1.'

# Licences: the program's, and those of the fonts built into it.
mkdir -p "$DOC/licenses"
for pkg in fonts-noto-core fonts-noto-cjk fonts-symbola; do
  f=/usr/share/doc/$pkg/copyright
  [ -f "$f" ] || fail "no $f (make deps)"
  cp "$f" "$DOC/licenses/$pkg.txt"
done
cat >"$DOC/copyright" <<EOF
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Tarn Paint
Upstream-Contact: Quill Harbor
Comment: The programs have the interface fonts Noto Sans (fonts-noto-core),
 Noto Sans CJK (fonts-noto-cjk) and Symbola (fonts-symbola) built in; their
 licences are in /usr/share/doc/$PACKAGE/licenses/.

Files: *
Copyright: 2026 Quill Harbor
License: Quill-Harbor
 Tarn Paint, its artwork and its documentation are the work of Quill Harbor.
 All rights reserved.
EOF
gzip -9n <<EOF >"$DOC/changelog.gz"
$PACKAGE ($VERSION) unstable; urgency=medium

  * Release $VERSION.

 -- Quill Harbor <packages@quillharbor.org>  $(date -R -d @"${SOURCE_DATE_EPOCH:-$(git -C "$REPO" log -1 --format=%ct 2>/dev/null || date +%s)}")
EOF

# Dependencies from the libraries the programs link.
mkdir -p "$WORK/src/debian"
cat >"$WORK/src/debian/control" <<EOF
Source: $PACKAGE

Package: $PACKAGE
Architecture: any
EOF
depends=$(cd "$WORK/src" && dpkg-shlibdeps -O --warnings=0 "$STAGE/usr/bin/tarn" "$STAGE/usr/bin/tarn-cli" |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || fail "dpkg-shlibdeps found no dependencies"

size=$(du -sk --exclude=DEBIAN "$STAGE" | cut -f1)
cat >"$STAGE/DEBIAN/control" <<EOF
Package: $PACKAGE
Version: $VERSION
Architecture: $ARCH
Maintainer: Quill Harbor <packages@quillharbor.org>
Installed-Size: $size
Depends: $depends
Recommends: shared-mime-info, desktop-file-utils, hicolor-icon-theme
Section: graphics
Priority: optional
Description: sketchbook and painting program
 Tarn Paint is a sketchbook and painting program: draw with a mouse or a pen
 tablet (pressure, tilt) on a layered canvas or in a sketchbook of pages
 with covers. Every stroke is recorded, so a drawing can be replayed, its
 lines wobble over four animation frames, and it exchanges pictures with
 the common image formats.
 .
 The package holds the GTK program (tarn), its command-line front end
 (tarn-cli), its desktop entry and icon, the file type of its projects
 (*.tarn) and their thumbnails in file managers.
EOF

find "$STAGE" -type d -exec chmod 755 {} +
find "$STAGE" -type f ! -path "*/usr/bin/*" -exec chmod 644 {} +
# xz at level 9: its 64 MiB window spans both programs, so the fonts that
# each of them holds are packed once.
dpkg-deb --root-owner-group -Zxz -z9 --build "$STAGE" "$DEB" >/dev/null
echo "deb: $DEB"
dpkg-deb --info "$DEB" | sed -n 's/^ \(Depends\|Installed-Size\):/  \1:/p'

# Errors fail the build; warnings and notes are shown.
if command -v lintian >/dev/null; then
  out=$(lintian --tag-display-limit 0 "$DEB" 2>&1 | grep -v "^running with root privileges") || true
  [ -n "$out" ] && echo "$out"
  if echo "$out" | grep -q '^E: '; then fail "lintian reports errors"; fi
  echo "deb: lintian reports no errors"
else
  fail "lintian is missing (make deps installs it)"
fi
