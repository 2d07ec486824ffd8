#!/usr/bin/python3
# Takes the "Noto Sans CJK JP" member out of the Noto CJK collection and keeps
# only what Japanese interface text needs, so the program stays small.
# Usage: subset_jp.py COLLECTION.ttc OUT.otf
import sys
from fontTools.ttLib import TTCollection
from fontTools import subset

# Kept whole; the CJK ideographs are added by japanese() below.
RANGES = [
    (0x0020, 0x007E),  # ASCII
    (0x00A0, 0x00FF),  # Latin-1 signs and accented letters
    (0x0370, 0x03FF),  # Greek
    (0x0400, 0x04FF),  # Cyrillic: Russian mixed into Japanese text stays readable
    (0x2010, 0x203B),  # dashes, quotes, ellipsis, dagger, per mille, reference mark
    (0x2190, 0x21FF),  # arrows
    (0x2460, 0x24FF),  # circled numbers
    (0x25A0, 0x25FF),  # geometric shapes
    (0x3000, 0x303F),  # CJK punctuation
    (0x3040, 0x309F),  # hiragana
    (0x30A0, 0x30FF),  # katakana
    (0x31F0, 0x31FF),  # katakana phonetic extensions
    (0xFF00, 0xFFEF),  # half-width and full-width forms
]


def japanese(u):
    # Ideographs of the Japanese character sets (JIS X 0208 with the
    # Windows extensions, and JIS X 0213).
    c = chr(u)
    for enc in ("cp932", "shift_jis_2004"):
        try:
            c.encode(enc)
            return True
        except UnicodeEncodeError:
            pass
    return False


def main():
    src, out = sys.argv[1], sys.argv[2]
    coll = TTCollection(src, lazy=True)
    font = None
    for f in coll.fonts:
        if f["name"].getDebugName(1) == "Noto Sans CJK JP":
            font = f
            break
    if font is None:
        sys.exit("no Noto Sans CJK JP member in " + src)
    opts = subset.Options()
    opts.layout_features = []  # FreeType draws glyph by glyph: no shaping tables
    opts.name_IDs = ["*"]
    opts.notdef_outline = True
    opts.hinting = True
    sub = subset.Subsetter(opts)
    keep = {u for a, b in RANGES for u in range(a, b + 1)}
    keep |= {u for u in range(0x3400, 0xFB00) if japanese(u)}
    sub.populate(unicodes=sorted(keep))
    sub.subset(font)
    font.save(out)


if __name__ == "__main__":
    main()
