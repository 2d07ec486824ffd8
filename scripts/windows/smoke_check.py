#!/usr/bin/env python3
"""Pixel checks of the Windows smoke test's screenshots.

    smoke_check.py SHOTS_DIR WxH+X+Y X1,Y1,X2,Y2

The window's client area is at +X+Y on the screen; the drag went from
client (X1, Y1) to (X2, Y2). Checks:
  - the start screen differs from the form behind it, and the form's
    area changes when Enter dismisses it;
  - the drag changed pixels within a band along its path, and no other
    pixel of the canvas page;
  - Ctrl+Z gave back the canvas exactly;
  - the cancelled open dialog left the saved canvas as it was.
Screenshots are read through ImageMagick as raw RGB.
"""
import math
import os
import shutil
import subprocess
import sys

BAND = 14  # pixels either side of the drag that the stroke may touch


def load(path):
    convert = "/usr/bin/convert" if os.access("/usr/bin/convert", os.X_OK) else shutil.which("convert")
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True, text=True).stdout
    w, h = map(int, size.split())
    raw = subprocess.run([convert, path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    assert len(raw) == w * h * 3, path
    return w, h, raw


def pixel(img, x, y):
    w, _, raw = img
    i = (y * w + x) * 3
    return raw[i:i + 3]


def dist_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def page_bounds(img, x, y, window):
    """The page around (x, y): the run of its paper colour along the row and
    the column through that point."""
    paper = pixel(img, x, y)
    x0 = x1 = x
    y0 = y1 = y
    while x0 > window[0] and pixel(img, x0 - 1, y) == paper:
        x0 -= 1
    while x1 < window[2] - 1 and pixel(img, x1 + 1, y) == paper:
        x1 += 1
    while y0 > window[1] and pixel(img, x, y0 - 1) == paper:
        y0 -= 1
    while y1 < window[3] - 1 and pixel(img, x, y1 + 1) == paper:
        y1 += 1
    return (x0, y0, x1 + 1, y1 + 1)


def changed(a, b, box):
    x0, y0, x1, y1 = box
    return [(x, y) for y in range(y0, y1) for x in range(x0, x1) if pixel(a, x, y) != pixel(b, x, y)]


def main():
    shots, geometry, drag = sys.argv[1], sys.argv[2], sys.argv[3]
    size, ox, oy = geometry.split("+")
    ww, wh = map(int, size.split("x"))
    ox, oy = int(ox), int(oy)
    x1, y1, x2, y2 = (int(v) for v in drag.split(","))
    # The drag in screen pixels.
    ax, ay, bx, by = x1 + ox, y1 + oy, x2 + ox, y2 + oy
    img = {n: load(os.path.join(shots, n + ".png")) for n in ("01-start", "02-form", "03-canvas", "04-stroke", "05-undo",
                                                                "08-saved", "10-cancelled")}
    problems = []

    window = (ox, oy, ox + ww, oy + wh)
    sample = (ox + ww // 4, oy + wh // 4, ox + 3 * ww // 4, oy + 3 * wh // 4)
    if not changed(img["01-start"], img["02-form"], sample):
        problems.append("the start screen looks the same as the form behind it")
    form_change = len(changed(img["02-form"], img["03-canvas"], sample))
    if form_change < (sample[2] - sample[0]) * (sample[3] - sample[1]) // 20:
        problems.append("Enter did not dismiss the new-project form (%d pixels changed)" % form_change)

    area = page_bounds(img["03-canvas"], ax - 20, ay - 20, window)
    print("smoke: canvas page at %s on the screen" % (area,))
    stroke = changed(img["03-canvas"], img["04-stroke"], area)
    inside = [p for p in stroke if dist_to_segment(p[0], p[1], ax, ay, bx, by) <= BAND]
    outside = [p for p in stroke if dist_to_segment(p[0], p[1], ax, ay, bx, by) > BAND]
    length = math.hypot(bx - ax, by - ay)
    if len(inside) < length:
        problems.append("the drag changed only %d pixels along its path of %d pixels" % (len(inside), length))
    if outside:
        problems.append("the drag changed %d canvas pixels away from its path, e.g. %s" % (len(outside), outside[:5]))
    # Coverage: the changed pixels follow the whole path, not one end of it.
    steps = int(length // 10)
    missed = 0
    for k in range(steps + 1):
        cx, cy = ax + (bx - ax) * k / steps, ay + (by - ay) * k / steps
        if not any(math.hypot(px - cx, py - cy) <= BAND for px, py in inside):
            missed += 1
    if missed > 1:
        problems.append("the stroke misses %d of %d points along the drag" % (missed, steps + 1))

    undo = changed(img["03-canvas"], img["05-undo"], area)
    if undo:
        problems.append("Ctrl+Z left %d canvas pixels changed" % len(undo))

    cancel = changed(img["08-saved"], img["10-cancelled"], area)
    if cancel:
        problems.append("the cancelled dialog left %d canvas pixels changed" % len(cancel))
    if not changed(img["03-canvas"], img["08-saved"], area):
        problems.append("the saved canvas does not show the second stroke")

    print("smoke: stroke changed %d pixels along the drag, %d elsewhere; %d left after undo"
          % (len(inside), len(outside), len(undo)))
    if problems:
        for p in problems:
            print("smoke: FAILED: " + p, file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
