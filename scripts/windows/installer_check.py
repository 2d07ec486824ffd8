#!/usr/bin/env python3
"""Checks of the installer test under Wine (installer_test.sh).

    installer_check.py installed   PREFIX user|machine
    installer_check.py uninstalled PREFIX user|machine
    installer_check.py command     PREFIX          the .tarn open command, %1 left in
    installer_check.py same        SHOT.png WxH+X+Y REF.png SCALE
    installer_check.py stroke      BEFORE.png AFTER.png WxH+X+Y SCALE X1,Y1,X2,Y2

`installed` and `uninstalled` read the prefix's files and its registry
(user.reg holds HKEY_CURRENT_USER, system.reg HKEY_LOCAL_MACHINE; Wine
writes them when its server ends). `same` compares the window's client area
in a screenshot with a reference screen from `tarn-cli play`, each reference
pixel a SCALE x SCALE block: every block must be one colour, and the blocks
must equal the reference except where the mascot blinks (one box no larger
than its sprite). `stroke` checks that a drag between two logical client
points changed the screen along that line and nowhere far from it, still in
whole blocks.

SCALE may be a fraction, NUM/DEN (5/4 at 125 %, 3/2 at 150 %): the window is
then the reference drawn at the next whole number and reduced by area, and
`same` compares every device pixel with that reduction of the reference,
made here with the program's own rounding (weights in 256ths, across
first), so blurring, an offset or a different filter all show. `stroke`
then reads each logical pixel at its centre.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from smoke_check import dist_to_segment, load  # noqa: E402

PRODUCT = "Tarn Paint"
UNINSTALL = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\TarnPaint"
CLASSES = r"Software\Classes"
IMAGES = [".png", ".jpg", ".jpeg", ".gif", ".bmp", ".tif", ".tiff", ".webp"]
SPRITE = (115, 116)
THUMBS_CLSID = "{B4B04BD5-EC45-4290-AC2F-D5AEEBE9143C}"
THUMBS_SHELLEX = CLASSES + r"\.tarn\ShellEx\{e357fccd-a995-4576-b01f-234630154e96}"


def read_registry(path):
    """{key (lower case): {value name (lower case, "" default): text}} of a Wine .reg file."""
    keys = {}
    current = None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            m = re.match(r"^\[(.*)\](?: \d+)?$", line)
            if m:
                current = keys.setdefault(m.group(1).replace("\\\\", "\\").lower(), {})
                continue
            if current is None or not line or line[0] not in '@"':
                continue
            if line.startswith("@="):
                name, rest = "", line[2:]
            else:
                m = re.match(r'^"((?:[^"\\]|\\.)*)"=(.*)$', line)
                if not m:
                    continue
                name, rest = m.group(1).replace('\\"', '"').replace("\\\\", "\\"), m.group(2)
            if rest.startswith('"'):
                rest = rest[1:-1].replace('\\"', '"').replace("\\\\", "\\")
            current[name.lower()] = rest
    return keys


def scope_files(prefix, scope):
    """The registry file, the program folder and the Start menu shortcut of a scope."""
    users = os.path.join(prefix, "drive_c", "users")
    me = os.path.join(users, os.environ.get("USER") or "root")
    if not os.path.isdir(me):
        me = next(os.path.join(users, d) for d in os.listdir(users) if d != "Public")
    if scope == "user":
        return (os.path.join(prefix, "user.reg"), os.path.join(me, "AppData", "Local", "Programs", PRODUCT),
                os.path.join(me, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs", PRODUCT + ".lnk"))
    return (os.path.join(prefix, "system.reg"), os.path.join(prefix, "drive_c", "Program Files", PRODUCT),
            os.path.join(prefix, "drive_c", "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
                         PRODUCT + ".lnk"))


def key(reg, path):
    return reg.get(path.lower())


def check_installed(prefix, scope, problems):
    regfile, folder, shortcut = scope_files(prefix, scope)
    for name in ("tarn.exe", "tarn-cli.exe", "tarn-thumbnails.dll", "uninstall.exe"):
        if not os.path.isfile(os.path.join(folder, name)):
            problems.append("no %s in %s" % (name, folder))
    licences = os.path.join(folder, "licenses")
    if not os.path.isdir(licences) or len(os.listdir(licences)) < 8:
        problems.append("the licences are missing from " + licences)
    if not os.path.isfile(shortcut):
        problems.append("no Start menu shortcut " + shortcut)
    reg = read_registry(regfile)
    tarn = key(reg, CLASSES + r"\.tarn") or {}
    if tarn.get("") != "TarnPaint.Project":
        problems.append(".tarn is not the program's project type: %r" % tarn.get(""))
    project = key(reg, CLASSES + r"\TarnPaint.Project\DefaultIcon") or {}
    if not project.get("", "").endswith('tarn.exe",0'):
        problems.append("the project type has no icon from tarn.exe: %r" % project.get(""))
    command = (key(reg, CLASSES + r"\TarnPaint.Project\shell\open\command") or {}).get("", "")
    if not re.fullmatch(r'"[^"]*\\tarn\.exe" "%1"', command):
        problems.append("the project's open command is %r" % command)
    server = key(reg, CLASSES + r"\CLSID" + "\\" + THUMBS_CLSID + r"\InprocServer32") or {}
    if not server.get("", "").lower().endswith(r"\tarn-thumbnails.dll"):
        problems.append("the thumbnail handler's server is %r" % server.get(""))
    if server.get("threadingmodel") != "Apartment":
        problems.append("the thumbnail handler's threading model is %r" % server.get("threadingmodel"))
    if (key(reg, THUMBS_SHELLEX) or {}).get("") != THUMBS_CLSID:
        problems.append(".tarn names no thumbnail handler: %r" % (key(reg, THUMBS_SHELLEX) or {}).get(""))
    for ext in IMAGES:
        kind = key(reg, CLASSES + "\\" + ext) or {}
        if kind.get("", "") == "TarnPaint.Image" or kind.get("", "") == "TarnPaint.Project":
            problems.append("the installer took over the default of " + ext)
        if "tarnpaint.image" not in (key(reg, CLASSES + "\\" + ext + r"\OpenWithProgids") or {}):
            problems.append("no Open with entry for " + ext)
    entry = key(reg, UNINSTALL) or {}
    want = {"displayname": PRODUCT, "displayversion": "0.6", "publisher": "Quill Harbor"}
    for name, value in want.items():
        if entry.get(name) != value:
            problems.append("uninstall entry %s is %r, not %r" % (name, entry.get(name), value))
    if not entry.get("displayicon", "").endswith('tarn.exe",0'):
        problems.append("uninstall entry has no icon: %r" % entry.get("displayicon"))
    if not entry.get("uninstallstring", "").endswith('uninstall.exe"'):
        problems.append("uninstall entry has no uninstall command: %r" % entry.get("uninstallstring"))
    size = entry.get("estimatedsize", "")
    if not size.startswith("dword:") or int(size[6:], 16) < 1000:
        problems.append("uninstall entry has no size in KB: %r" % size)
    other = "machine" if scope == "user" else "user"
    if key(read_registry(scope_files(prefix, other)[0]), UNINSTALL):
        problems.append("an uninstall entry was also written for the %s scope" % other)


def check_uninstalled(prefix, scope, problems):
    regfile, folder, shortcut = scope_files(prefix, scope)
    if os.path.exists(folder):
        problems.append("the program folder is still there: %s %s" % (folder, os.listdir(folder)))
    if os.path.exists(shortcut):
        problems.append("the Start menu shortcut is still there")
    reg = read_registry(regfile)
    for name, values in reg.items():
        if "tarnpaint" in name or name.startswith(r"software\quill harbor"):
            problems.append("key left behind: " + name)
        for v, text in values.items():
            if "tarnpaint" in v or "tarn.exe" in text.lower() or v == "tarn paint":
                problems.append("value left behind: %s\\%s" % (name, v))
    for gone in (CLASSES + r"\CLSID" + "\\" + THUMBS_CLSID, CLASSES + r"\.tarn\ShellEx"):
        if key(reg, gone) is not None:
            problems.append("key left behind: " + gone)
    for ext in [".tarn"] + IMAGES:
        k = key(reg, CLASSES + "\\" + ext + r"\OpenWithProgids")
        if k is not None and not k:
            problems.append("empty key left behind: %s\\%s\\OpenWithProgids" % (CLASSES, ext))


def open_command(prefix):
    reg = read_registry(scope_files(prefix, "user")[0])
    return (key(reg, CLASSES + r"\TarnPaint.Project\shell\open\command") or {}).get("", "")


def client(geometry):
    size, ox, oy = geometry.split("+")
    ww, wh = map(int, size.split("x"))
    return ww, wh, int(ox), int(oy)


def parse_scale(text):
    """(num, den) of a SCALE argument: "2" or "3/2"."""
    num, _, den = text.partition("/")
    return int(num), int(den or 1)


def taps(device, size, num, den):
    """Per device pixel: the reference pixel, the next one and the first's
    weight in 256ths (ui/blit.cpp)."""
    out = []
    for d in range(device):
        t = d * den
        j = t // num
        if j >= size:
            out.append((size - 1, size - 1, 256))
            continue
        overlap = min((j + 1) * num, t + den) - t
        out.append((j, min(j + 1, size - 1), (overlap * 256 + den // 2) // den))
    return out


def reduced(ref, rw, rh, ww, wh, num, den):
    """The reference (3-byte rows) shown at num/den in ww x wh device pixels."""
    across, down = taps(ww, rw, num, den), taps(wh, rh, num, den)
    spread = []
    for i0, i1, w in across:
        spread.append((i0 * 3, i1 * 3, w, 256 - w))
    rows = {}

    def row(y):
        if y not in rows:
            src = ref[y * rw * 3:(y + 1) * rw * 3]
            out = bytearray(ww * 3)
            k = 0
            for a, b, w, v in spread:
                if w == 256:
                    out[k:k + 3] = src[a:a + 3]
                else:
                    out[k] = (src[a] * w + src[b] * v + 128) >> 8
                    out[k + 1] = (src[a + 1] * w + src[b + 1] * v + 128) >> 8
                    out[k + 2] = (src[a + 2] * w + src[b + 2] * v + 128) >> 8
                k += 3
            rows[y] = bytes(out)
        return rows[y]

    result = []
    for j0, j1, w in down:
        if w == 256:
            result.append(row(j0))
        else:
            a, b, v = row(j0), row(j1), 256 - w
            result.append(bytes((p * w + q * v + 128) >> 8 for p, q in zip(a, b)))
    return result


def check_same_fraction(shot, geometry, ref, num, den, problems):
    ww, wh, ox, oy = client(geometry)
    rw, rh, rraw = load(ref)
    if (ww * den // num, wh * den // num) != (rw, rh):
        problems.append("client area %dx%d is not %d/%d x the reference %dx%d" % (ww, wh, num, den, rw, rh))
        return
    sw, _, sraw = load(shot)
    want = reduced(rraw, rw, rh, ww, wh, num, den)
    differ = []
    for y in range(wh):
        got = sraw[((oy + y) * sw + ox) * 3:((oy + y) * sw + ox + ww) * 3]
        if got != want[y]:
            for x in range(ww):
                if got[x * 3:x * 3 + 3] != want[y][x * 3:x * 3 + 3]:
                    differ.append((x * den // num, y * den // num))
    if differ:
        xs = [p[0] for p in differ]
        ys = [p[1] for p in differ]
        box = (min(xs), min(ys), max(xs) + 1, max(ys) + 1)
        print("installer_check: %d device pixels differ from the reduced reference, within logical %s"
              % (len(differ), box))
        if box[2] - box[0] > SPRITE[0] + 1 or box[3] - box[1] > SPRITE[1] + 1:
            problems.append("the window is not the reference reduced by area beyond the mascot: %d pixels in %s"
                            % (len(differ), box))
    else:
        print("installer_check: every device pixel is the reference reduced by area at %d/%d" % (num, den))


def logical(shot, geometry, scale, problems):
    """The client area as logical pixels (rows of 3-byte colours), each the
    top-left pixel of its block; a block of more than one colour is a problem.
    At a fractional scale, the device pixel under each logical pixel's centre."""
    ww, wh, ox, oy = client(geometry)
    sw, _, sraw = load(shot)
    num, den = scale
    if den != 1:
        rows = []
        for y in range(wh * den // num):
            dy = oy + (2 * y + 1) * num // (2 * den)
            rows.append([sraw[(dy * sw + ox + (2 * x + 1) * num // (2 * den)) * 3:][:3]
                         for x in range(ww * den // num)])
        return rows
    scale = num
    rows = []
    unsharp = 0
    for y in range(wh // scale):
        row = []
        for x in range(ww // scale):
            i0 = ((oy + y * scale) * sw + ox + x * scale) * 3
            block = sraw[i0:i0 + 3]
            for dy in range(scale):
                i = ((oy + y * scale + dy) * sw + ox + x * scale) * 3
                if sraw[i:i + 3 * scale] != block * scale:
                    unsharp += 1
                    break
            row.append(block)
        rows.append(row)
    if unsharp:
        problems.append("%s: %d screen pixels are not shown as whole %dx%d blocks" % (shot, unsharp, scale, scale))
    return rows


def check_same(shot, geometry, ref, scale, problems):
    if scale[1] != 1:
        return check_same_fraction(shot, geometry, ref, scale[0], scale[1], problems)
    ww, wh, _, _ = client(geometry)
    rw, rh, rraw = load(ref)
    if (ww // scale[0], wh // scale[0]) != (rw, rh):
        problems.append("client area %dx%d is not %d x the reference %dx%d" % (ww, wh, scale[0], rw, rh))
        return
    rows = logical(shot, geometry, scale, problems)
    scale = scale[0]
    differ = [(x, y) for y in range(rh) for x in range(rw) if rows[y][x] != rraw[(y * rw + x) * 3:(y * rw + x) * 3 + 3]]
    if differ:
        xs = [p[0] for p in differ]
        ys = [p[1] for p in differ]
        box = (min(xs), min(ys), max(xs) + 1, max(ys) + 1)
        print("installer_check: %d pixels differ from the reference, within %s" % (len(differ), box))
        if box[2] - box[0] > SPRITE[0] or box[3] - box[1] > SPRITE[1]:
            problems.append("the window differs from the reference beyond the mascot: %d pixels in %s"
                            % (len(differ), box))


BAND = 14  # logical pixels either side of the drag that the stroke may touch


def check_stroke(before, after, geometry, scale, drag, problems):
    ax, ay, bx, by = (int(v) for v in drag.split(","))
    a = logical(before, geometry, scale, problems)
    b = logical(after, geometry, scale, problems)
    # The page: the run of its paper colour through the drag's start. The
    # panels beside it (stroke count, status line, mascot) change too.
    paper = a[ay][ax]
    x0, x1, y0, y1 = ax, ax, ay, ay
    while x0 > 0 and a[ay][x0 - 1] == paper:
        x0 -= 1
    while x1 + 1 < len(a[0]) and a[ay][x1 + 1] == paper:
        x1 += 1
    while y0 > 0 and a[y0 - 1][ax] == paper:
        y0 -= 1
    while y1 + 1 < len(a) and a[y1 + 1][ax] == paper:
        y1 += 1
    changed = [(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1) if a[y][x] != b[y][x]]
    far = [p for p in changed if dist_to_segment(p[0], p[1], ax, ay, bx, by) > BAND]
    if far:
        problems.append("%d page pixels changed away from the drag, e.g. %s" % (len(far), far[:5]))
    if x1 - x0 < 100 or y1 - y0 < 100:
        problems.append("the drag does not start on the page: paper %d..%d x %d..%d" % (x0, x1, y0, y1))
    near = set(changed)
    missed = 0
    for i in range(21):
        px, py = ax + (bx - ax) * i / 20, ay + (by - ay) * i / 20
        if not any((int(px) + dx, int(py) + dy) in near for dx in range(-4, 5) for dy in range(-4, 5)):
            missed += 1
    if missed:
        problems.append("the stroke is missing at %d of 21 points along the drag (%d pixels changed)"
                        % (missed, len(changed)))
    print("installer_check: the drag changed %d logical pixels of the page %d..%d x %d..%d"
          % (len(changed), x0, x1, y0, y1))


def main():
    what = sys.argv[1]
    problems = []
    if what == "installed":
        check_installed(sys.argv[2], sys.argv[3], problems)
    elif what == "uninstalled":
        check_uninstalled(sys.argv[2], sys.argv[3], problems)
    elif what == "command":
        print(open_command(sys.argv[2]))
        return 0
    elif what == "stroke":
        check_stroke(sys.argv[2], sys.argv[3], sys.argv[4], parse_scale(sys.argv[5]), sys.argv[6], problems)
    elif what == "same":
        check_same(sys.argv[2], sys.argv[3], sys.argv[4], parse_scale(sys.argv[5]), problems)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for p in problems:
        print("installer_check: " + p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
