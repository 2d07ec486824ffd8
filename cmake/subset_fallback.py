#!/usr/bin/python3
# The faces that stand behind the sans and Japanese faces for the characters
# those lack. Each keeps only what the faces before it do not have, so that
# nothing is shipped twice and the glyphs of the first faces never change.
#
#   subset_fallback.py cjk COLLECTION.ttc OUT.otf HAVE...
#     Hangul (syllables and jamo), every character of JIS X 0208 (with the
#     Windows extensions) and JIS X 0213, the CJK symbol blocks, from the
#     "Noto Sans CJK JP" member of the Noto CJK collection.
#   subset_fallback.py symbols FONT.ttf OUT.ttf HAVE...
#     Signs, pictographs and emoji as plain outlines (Symbola).
#
# HAVE are the fonts earlier in the chain; their characters are left out.
import sys
from fontTools.ttLib import TTCollection, TTFont
from fontTools import subset

HANGUL = [
    (0x1100, 0x11FF),  # jamo
    (0x3130, 0x318F),  # compatibility jamo, what an input method shows while composing
    (0xA960, 0xA97F),  # jamo extended A
    (0xAC00, 0xD7A3),  # the 11,172 syllables
    (0xD7B0, 0xD7FF),  # jamo extended B
    (0xFFA0, 0xFFDC),  # half-width forms
]

CJK_SYMBOLS = [
    (0x2E80, 0x2EFF),  # radicals supplement
    (0x2F00, 0x2FDF),  # Kangxi radicals
    (0x2FF0, 0x2FFF),  # ideographic description
    (0x3000, 0x303F),  # punctuation
    (0x3190, 0x319F),  # kanbun
    (0x31C0, 0x31EF),  # strokes
    (0x31F0, 0x31FF),  # katakana phonetic extensions
    (0x3200, 0x32FF),  # enclosed letters and months
    (0x3300, 0x33FF),  # compatibility (squared words, units)
    (0xFE10, 0xFE1F),  # vertical forms
    (0xFE30, 0xFE4F),  # compatibility forms
    (0xFF00, 0xFFEF),  # half-width and full-width forms
    (0x1F200, 0x1F2FF),  # enclosed ideographic supplement
]

SYMBOLS = [
    (0x2000, 0x2BFF),    # punctuation, letterlike, arrows, maths, technical, shapes, dingbats
    (0x1F000, 0x1FAFF),  # game pieces, enclosed forms, pictographs, emoticons, transport, ...
]


def ignorable(u):
    # Default-ignorable characters (joiners, variation selectors, bidi
    # controls, fillers): drawn as nothing, never as a glyph of their own.
    return (u == 0x00AD or u == 0x034F or u == 0x061C or 0x115F <= u <= 0x1160 or 0x17B4 <= u <= 0x17B5
            or 0x180B <= u <= 0x180F or 0x200B <= u <= 0x200F or 0x202A <= u <= 0x202E or 0x2060 <= u <= 0x206F
            or u == 0x3164 or 0xFE00 <= u <= 0xFE0F or u == 0xFEFF or u == 0xFFA0 or 0xFFF0 <= u <= 0xFFF8
            or 0x1BCA0 <= u <= 0x1BCA3 or 0x1D173 <= u <= 0x1D17A or 0xE0000 <= u <= 0xE0FFF)


def jis(u):
    # A character of JIS X 0208 (cp932, with the Windows extensions) or of
    # JIS X 0213 (shift_jis_2004, whose plane-2 kanji lie past U+FFFF);
    # not the controls nor the private-use area that cp932 maps.
    if u < 0xA0 or 0xD800 <= u <= 0xF8FF:
        return False
    c = chr(u)
    for enc in ("cp932", "shift_jis_2004"):
        try:
            c.encode(enc)
            return True
        except UnicodeEncodeError:
            pass
    return False


def spans(ranges):
    return {u for a, b in ranges for u in range(a, b + 1)}


def present(paths):
    have = set()
    for p in paths:
        have |= set(TTFont(p, lazy=True).getBestCmap())
    return have


def cut(font, keep, out):
    opts = subset.Options()
    opts.layout_features = []  # FreeType draws glyph by glyph: no shaping tables
    opts.name_IDs = ["*"]
    opts.notdef_outline = True
    opts.hinting = True
    sub = subset.Subsetter(opts)
    sub.populate(unicodes=sorted(keep))
    sub.subset(font)
    font.recalcTimestamp = False  # the same bytes from every build
    font.save(out)


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in ("cjk", "symbols"):
        sys.exit("usage: subset_fallback.py cjk|symbols SOURCE OUT HAVE...")
    kind, src, out, have = sys.argv[1], sys.argv[2], sys.argv[3], present(sys.argv[4:])
    if kind == "cjk":
        font = None
        for f in TTCollection(src, lazy=True).fonts:
            if f["name"].getDebugName(1) == "Noto Sans CJK JP":
                font = f
                break
        if font is None:
            sys.exit("no Noto Sans CJK JP member in " + src)
        wanted = spans(HANGUL) | spans(CJK_SYMBOLS) | {u for u in range(0xA0, 0x30000) if jis(u)}
    else:
        font = TTFont(src, lazy=True)
        wanted = spans(SYMBOLS)
    cmap = font.getBestCmap()
    keep = {u for u in wanted if u in cmap and u not in have and not ignorable(u)}
    if not keep:
        sys.exit("nothing to keep from " + src)
    cut(font, keep, out)


if __name__ == "__main__":
    main()
