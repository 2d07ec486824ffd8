#!/usr/bin/env python3
"""Draws the program's icon, a sketchbook page with a wobbly stroke and a
pencil on a navy tile, and writes it as a Windows icon with PNG images of
16, 24, 32, 48, 64 and 256 pixels.

    scripts/windows/make_icon.py assets/windows/tarn.ico [preview.png]
"""
import math
import struct
import sys
import zlib

NAVY = (7, 22, 108)
BLUE = (48, 86, 200)
PAPER = (250, 246, 236)
SHADOW = (3, 10, 52)
INK = (174, 24, 76)
WOOD = (255, 232, 137)
LEAD = (16, 16, 26)
METAL = (180, 172, 252)


def box(px, py, x0, y0, x1, y1, r):
    """Signed distance to a rounded rectangle (negative inside)."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
    out = math.hypot(max(qx, 0), max(qy, 0))
    return out + min(max(qx, qy), 0) - r


def segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def stroke_points():
    pts = []
    for i in range(41):
        t = i / 40
        x = 0.26 + 0.42 * t
        y = 0.62 - 0.22 * t + 0.06 * math.sin(t * 9.5)
        pts.append((x, y))
    return pts


STROKE = stroke_points()
# The pencil lies from the upper right down to the stroke's end.
TIP = STROKE[-1]
BUTT = (0.92, 0.12)


def colour_at(x, y):
    """Straight RGBA of the artwork at (x, y) in 0..1 units, or None."""
    layers = []
    if box(x, y, 0.04, 0.04, 0.96, 0.96, 0.18) < 0:
        g = y
        layers.append(tuple(int(NAVY[k] + (BLUE[k] - NAVY[k]) * g) for k in range(3)))
    if box(x, y, 0.20, 0.22, 0.80, 0.88, 0.04) < 0:
        layers.append(SHADOW)
    if box(x, y, 0.16, 0.16, 0.76, 0.82, 0.04) < 0:
        layers.append(PAPER)
        if min(segment(x, y, *STROKE[i], *STROKE[i + 1]) for i in range(len(STROKE) - 1)) < 0.035:
            layers.append(INK)
    # Pencil: a wooden shaft, a metal ferrule at the butt and a lead tip.
    ax, ay = TIP
    bx, by = BUTT
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    along = (x - ax) * ux + (y - ay) * uy
    across = abs(-(x - ax) * uy + (y - ay) * ux)
    if 0 <= along <= length:
        half = 0.07
        cone = 0.16
        if along < cone:
            if across < half * along / cone:
                layers.append(LEAD if along < cone * 0.4 else WOOD)
        elif across < half:
            layers.append(METAL if along > length - 0.12 else WOOD)
    return layers[-1] if layers else None


def render(size, samples=4):
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    if c:
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                        acc[3] += 1
            n = samples * samples
            if acc[3]:
                row += bytes((acc[0] // acc[3], acc[1] // acc[3], acc[2] // acc[3], 255 * acc[3] // n))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    sizes = [16, 24, 32, 48, 64, 256]
    images = [png(s, render(s, 8 if s <= 64 else 3)) for s in sizes]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for s, data in zip(sizes, images):
        entries += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], "wb") as f:
        f.write(header + entries + b"".join(images))
    if len(sys.argv) > 2:
        with open(sys.argv[2], "wb") as f:
            f.write(images[-1])


if __name__ == "__main__":
    main()
