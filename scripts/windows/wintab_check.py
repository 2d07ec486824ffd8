#!/usr/bin/env python3
"""The WinTab smoke test's packet script and its checks.

    wintab_check.py script OUT.txt READY_WINPATH
        writes the test library's script: a device with pressures 0..8191
        and orientation; a pen stroke (a burst larger than a driver's
        default queue among them), a focus change with a stroke while the
        window is inactive, an eraser-end stroke and a last pen stroke.
    wintab_check.py stroke PROJECT.tarn LOG SETTINGS_DIR GEOMETRY
        compares the saved project's strokes with the script.
    wintab_check.py mouse PROJECT.tarn SETTINGS_DIR
        the project holds one stroke drawn at full pressure (the mouse).
    wintab_check.py differ A.png B.png GEOMETRY
        the status lines of two screenshots differ (a message is shown).
"""
import json
import math
import os
import subprocess
import sys

EXTENT = (25600, 16000)  # device units; 20 a pixel on a 1280 x 800 screen
PRESSURE_MAX = 8191
ALTITUDE_MAX = 900
PEN, ERASER = 1, 2


def strokes():
    """The script as (cursor, altitude, packets, delivered) strokes, packets
    as (x, y, pressure) in device units."""
    out = []

    def line(cursor, altitude, x0, y0, x1, y1, n, p0, p1, delivered=True):
        pts = []
        for i in range(n):
            t = i / (n - 1)
            # Odd device units: positions between screen pixels.
            x = int(x0 + (x1 - x0) * t) * 20 + 7 * (i % 3)
            y = int(y0 + (y1 - y0) * t) * 20 + 13 * (i % 2)
            pts.append((x, y, int(p0 + (p1 - p0) * t)))
        out.append((cursor, altitude, pts, delivered))

    line(PEN, 600, 430, 200, 690, 300, 14, 300, PRESSURE_MAX)     # tilt 30
    line(PEN, 600, 430, 420, 690, 420, 5, 4000, 4000, delivered=False)  # while inactive
    line(ERASER, 900, 450, 560, 690, 480, 6, PRESSURE_MAX, 2000)  # the eraser end
    line(PEN, 300, 700, 200, 720, 600, 8, 8000, 100)              # tilt 60
    return out


def write_script(path, ready):
    s = ["extent %d %d" % EXTENT, "pressure 0 %d" % PRESSURE_MAX, "altitude %d" % ALTITUDE_MAX,
         "cursortype 1 %d" % 0x0822, "cursortype 2 %d" % 0x082A, "wait " + ready, "sleep 300"]
    for k, (cursor, alt, pts, delivered) in enumerate(strokes()):
        if not delivered:
            s += ["focus off", "sleep 300"]
        x, y, _ = pts[0]
        s += ["packet %d 0 %d %d 0 0 %d" % (cursor, x - 40, y - 40, alt), "sleep 40"]  # hovering
        for i, (x, y, p) in enumerate(pts):
            s.append("packet %d 1 %d %d %d 0 %d" % (cursor, x, y, p, alt))
            # The first stroke comes in one burst of 14 (a queue of 8 would lose some).
            if k > 0 and i % 3 == 2:
                s.append("sleep 30")
        x, y, _ = pts[-1]
        s += ["packet %d 0 %d %d 0 0 %d" % (cursor, x, y, alt), "sleep 300"]
        if not delivered:
            s += ["focus on", "sleep 300"]
    s.append("done")
    with open(path, "w") as f:
        f.write("\n".join(s) + "\n")


def curve(settings_dir):
    """The pressure curve of the settings the program read."""
    sens, minimum, press, smooth = 100, 12, True, 0
    path = os.path.join(settings_dir, "opciones.json")
    if os.path.exists(path):
        try:
            p = json.load(open(path, encoding="utf-8"))
            if 30 <= p.get("Sensitivity", 100) <= 200 and 0 <= p.get("Minimum", 12) <= 100:
                sens, minimum = p.get("Sensitivity", 100), p.get("Minimum", 12)
                press, smooth = not p.get("NoPressure", False), p.get("Smoothing", 0)
        except ValueError:
            pass
    m = minimum / 100.0
    return (lambda v: (v if press else 1.0) ** (100.0 / sens) * (1 - m) + m), smooth


def page_strokes(project):
    doc = json.load(open(project, encoding="utf-8"))
    pages = doc.get("Pages") if isinstance(doc, dict) and "Pages" in doc else None
    found = []

    def walk(v):
        if isinstance(v, dict):
            if "Points" in v and "Brush" in v:
                found.append(v)
            for x in v.values():
                walk(x)
        elif isinstance(v, list):
            for x in v:
                walk(x)
    walk(pages if pages is not None else doc)
    # The current page is stored once as the working page and once in the
    # list: keep distinct strokes by seed and points.
    seen, out = set(), []
    for s in found:
        key = (s.get("Seed"), json.dumps(s.get("Points")))
        if key not in seen:
            seen.add(key)
            out.append(s)
    return sorted(out, key=lambda s: s.get("Seed", 0))


def check_stroke(project, log, settings_dir, geometry):
    problems = []
    f, smooth = curve(settings_dir)
    if smooth:
        problems.append("the prefix's settings smooth strokes (%d %%); the points cannot be compared" % smooth)
    lines = open(log, encoding="utf-8").read().split("\n")
    screen = [l for l in lines if l.startswith("screen ")]
    if not screen:
        options = os.path.join(settings_dir, "papeleria.json")
        chosen = json.load(open(options, encoding="utf-8")).get("Tablet", 0) if os.path.exists(options) else 0
        why = " (the prefix's settings choose Windows Ink)" if chosen == 1 else ""
        sys.exit("wintab: FAILED: the program opened no context%s (log: %s)" % (why, " | ".join(lines)))
    sx, sy, sw, sh = map(int, screen[0].split()[1:])
    size, ox, oy = geometry.split("+")
    ox, oy = int(ox), int(oy)
    for want in ("enable 0", "overlap 0", "enable 1", "overlap 1", "done"):
        if want not in lines:
            problems.append("the library's log lacks '%s'" % want)
    if not any(l.startswith("queue ") and int(l.split()[1]) >= 32 for l in lines):
        problems.append("the program did not enlarge the packet queue")
    if any(l.startswith("overflow") for l in lines):
        problems.append("packets were lost to a full queue")
    expected = [s for s in strokes() if s[3]]
    dropped = sum(1 for l in lines if l.startswith("dropped"))
    if dropped < len(strokes()[1][2]):
        problems.append("only %d packets were dropped while the window was inactive" % dropped)
    got = page_strokes(project)
    print("wintab: %d strokes stored, %d expected" % (len(got), len(expected)))
    if len(got) != len(expected):
        problems.append("%d strokes stored, %d expected" % (len(got), len(expected)))
    # Client pixels of each packet, and the page points they became.
    pairs = []
    for (cursor, alt, pts, _), s in zip(expected, got):
        stored = s.get("Points") or []
        if len(stored) != len(pts):
            problems.append("stroke %d has %d points, the script %d" % (s.get("Seed"), len(stored), len(pts)))
            continue
        tilt = round(90 * (1 - alt / ALTITUDE_MAX))
        eraser = cursor == ERASER
        if bool(s.get("Erase")) != eraser or (s.get("Brush") == 6) != eraser:
            problems.append("stroke %d: Erase %s, Brush %s for the %s" % (s.get("Seed"), s.get("Erase"), s.get("Brush"),
                                                                          "eraser end" if eraser else "pen tip"))
        if not eraser:
            if "Nib" not in s:
                problems.append("stroke %d was not drawn with the stationery pen chosen before" % s.get("Seed"))
            elif s.get("Lean", 0) != tilt:
                problems.append("stroke %d: Lean %s, the orientation gives %d" % (s.get("Seed"), s.get("Lean"), tilt))
        for (x, y, p), q in zip(pts, stored):
            cx = sx + x * sw / EXTENT[0] - ox
            cy = sy + y * sh / EXTENT[1] - oy
            pairs.append((cx, cy, q["X"], q["Y"]))
            v = f(p / PRESSURE_MAX)
            if abs(q["V"] - v) > 1e-6:
                problems.append("stroke %d: pressure %.6f stored, %.6f expected for %d of %d"
                                % (s.get("Seed"), q["V"], v, p, PRESSURE_MAX))
                break
    # The page is the window scaled and moved: one scale, two offsets.
    if len(pairs) > 2:
        a, b = pairs[0], max(pairs, key=lambda t: math.hypot(t[0] - pairs[0][0], t[1] - pairs[0][1]))
        scale = math.hypot(b[2] - a[2], b[3] - a[3]) / math.hypot(b[0] - a[0], b[1] - a[1])
        worst = 0.0
        for cx, cy, px, py in pairs:
            ex, ey = a[2] + (cx - a[0]) * scale, a[3] + (cy - a[1]) * scale
            worst = max(worst, math.hypot(px - ex, py - ey) / scale)
        print("wintab: %d points, page scale %.4f, worst position error %.4f window pixels" % (len(pairs), scale, worst))
        if worst > 0.02:
            problems.append("the points are %.3f window pixels off the script's positions" % worst)
    return problems


def check_mouse(project, settings_dir):
    f, _ = curve(settings_dir)
    got = page_strokes(project)
    if len(got) != 1:
        return ["%d strokes stored, one mouse stroke expected" % len(got)]
    vs = {round(q["V"], 9) for q in got[0].get("Points") or []}
    if not got[0].get("Points") or vs != {round(f(1.0), 9)}:
        return ["the mouse stroke's pressures %s are not all %.6f" % (sorted(vs)[:5], f(1.0))]
    print("wintab: one mouse stroke of %d points at full pressure" % len(got[0]["Points"]))
    return []


def status_line(path, geometry):
    size, ox, oy = geometry.split("+")
    w, h = map(int, size.split("x"))
    crop = "%dx%d+%d+%d" % (w // 2, 20, int(ox), int(oy) + h - 21)
    return subprocess.run(["convert", path, "-crop", crop, "-depth", "8", "rgb:-"], check=True,
                          capture_output=True).stdout


def main():
    cmd = sys.argv[1]
    if cmd == "script":
        write_script(sys.argv[2], sys.argv[3])
        return
    if cmd == "stroke":
        problems = check_stroke(*sys.argv[2:6])
    elif cmd == "mouse":
        problems = check_mouse(*sys.argv[2:4])
    elif cmd == "differ":
        problems = [] if status_line(sys.argv[2], sys.argv[4]) != status_line(sys.argv[3], sys.argv[4]) else [
            "the status line shows the same in %s and %s" % (sys.argv[2], sys.argv[3])]
    else:
        sys.exit("wintab_check.py: unknown command " + cmd)
    for p in problems:
        print("wintab: FAILED: " + p, file=sys.stderr)
    if problems:
        sys.exit(1)


if __name__ == "__main__":
    main()
