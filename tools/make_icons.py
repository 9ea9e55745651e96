#!/usr/bin/env python3
"""Draws the icons of the social buttons as PNGs under assets/pictures/ui/social/.

    python3 tools/make_icons.py            # writes the pictures
    python3 tools/make_icons.py --check    # fails if the committed pictures differ from what it draws

Each icon is a white glyph on a transparent ground, built from a few vector shapes (circles,
rounded boxes, strokes, polygons) as signed distances and filled with one pixel of smooth edge;
the button's own colour shows round it. The glyphs are plain, generic pictures of what each link
leads to, not anyone's logo:

    Camera.png  a camera (the photo page)         Bubble.png  a speech bubble (the community page)
    Play.png    a play triangle (the video page)  Bird.png    a small bird (the short-message page)
    Note.png    a musical note (the short-video page)

Pure Python (no imaging library), so it runs wherever the tests run; --check compares decoded
pixels, not bytes, so another zlib build does not make the pictures look stale.
"""
import math
import os
import struct
import sys
import zlib

SIZE = 96  # pixels; the buttons are 32 reference units, up to 3 pixels each on a phone
OUT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "pictures", "ui",
                                    "social"))

# ---- shapes: signed distances in picture units (0..1, y down), negative inside -------------------


def circle(c, r):
    return lambda x, y: math.hypot(x - c[0], y - c[1]) - r


def ellipse(c, rx, ry, turn=0.0):
    """An ellipse turned by `turn` degrees; the distance is approximate, close enough for an edge."""
    ca, sa = math.cos(math.radians(turn)), math.sin(math.radians(turn))

    def d(x, y):
        dx, dy = x - c[0], y - c[1]
        u, v = dx * ca + dy * sa, -dx * sa + dy * ca
        return (math.hypot(u / rx, v / ry) - 1) * min(rx, ry)
    return d


def box(c, half, radius=0.0):
    def d(x, y):
        qx = abs(x - c[0]) - half[0] + radius
        qy = abs(y - c[1]) - half[1] + radius
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius
    return d


def stroke(a, b, width):
    """A straight stroke with round ends."""
    def d(x, y):
        px, py, bx, by = x - a[0], y - a[1], b[0] - a[0], b[1] - a[1]
        t = max(0.0, min(1.0, (px * bx + py * by) / (bx * bx + by * by)))
        return math.hypot(px - bx * t, py - by * t) - width / 2
    return d


def polygon(points, radius=0.0):
    """A closed polygon, its corners rounded by `radius` (the outline grows by it)."""
    def d(x, y):
        best = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            ex, ey, wx, wy = bx - ax, by - ay, x - ax, y - ay
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(wx - ex * t, wy - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
        return (-best if inside else best) - radius
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def cut(shape, *holes):
    return lambda x, y: max(shape(x, y), *(-h(x, y) for h in holes))


# ---- the glyphs -----------------------------------------------------------------------------------


def camera():
    body = union(box((0.5, 0.57), (0.36, 0.25), 0.08), box((0.36, 0.31), (0.11, 0.06), 0.03))
    return union(cut(body, circle((0.5, 0.58), 0.16), circle((0.76, 0.43), 0.035)), circle((0.5, 0.58), 0.095))


def bubble():
    outline = union(box((0.5, 0.44), (0.36, 0.26), 0.13), polygon([(0.25, 0.6), (0.45, 0.62), (0.2, 0.85)], 0.01))
    return cut(outline, *(circle((x, 0.44), 0.055) for x in (0.32, 0.5, 0.68)))


def play():
    return polygon([(0.36, 0.26), (0.36, 0.74), (0.76, 0.5)], 0.05)


def bird():
    body = union(ellipse((0.48, 0.57), 0.27, 0.17, -12), circle((0.69, 0.38), 0.12),
                 polygon([(0.77, 0.33), (0.93, 0.37), (0.78, 0.43)]),
                 polygon([(0.3, 0.5), (0.07, 0.4), (0.13, 0.61), (0.32, 0.66)], 0.015))
    # The wing lies on the body, parted from it by a thin gap along its outline.
    wing = ellipse((0.45, 0.54), 0.19, 0.095, -28)
    gap = lambda x, y: wing(x, y) - 0.03
    eye = circle((0.71, 0.35), 0.024)
    legs = union(stroke((0.44, 0.72), (0.41, 0.87), 0.04), stroke((0.54, 0.72), (0.55, 0.87), 0.04))
    return union(cut(body, gap, eye), wing, legs)


def note():
    head = ellipse((0.38, 0.73), 0.14, 0.095, -22)
    stem = box((0.5, 0.47), (0.033, 0.27))
    flag = union(stroke((0.52, 0.23), (0.72, 0.35), 0.075), stroke((0.72, 0.35), (0.7, 0.5), 0.06))
    return union(head, stem, flag)


ICONS = {"Camera": camera, "Bubble": bubble, "Play": play, "Bird": bird, "Note": note}

# ---- pixels and PNG -------------------------------------------------------------------------------


def draw(shape):
    """Rows of RGBA bytes: white everywhere (so filtered edges never darken), coverage in alpha."""
    rows = []
    for j in range(SIZE):
        row = bytearray()
        for i in range(SIZE):
            d = shape((i + 0.5) / SIZE, (j + 0.5) / SIZE) * SIZE
            row += bytes((255, 255, 255, int(round(255 * max(0.0, min(1.0, 0.5 - d))))))
        rows.append(bytes(row))
    return rows


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def read_png(data):
    """The RGBA rows of an 8-bit RGBA PNG, any row filter; None for anything else."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    pos, idat, head = 8, b"", None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    if not head or head[2:5] != (8, 6, 0) or head[6] != 0:
        return None
    width, height = head[0], head[1]
    raw, stride, rows, prev = zlib.decompress(idat), head[0] * 4, [], bytes(head[0] * 4)
    for j in range(height):
        kind, line = raw[j * (stride + 1)], bytearray(raw[j * (stride + 1) + 1:(j + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b, c = prev[i], prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return rows if width == SIZE and height == SIZE else None


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for name, glyph in ICONS.items():
        path = os.path.join(OUT, name + ".png")
        rows = draw(glyph())
        have = open(path, "rb").read() if os.path.exists(path) else b""
        if read_png(have) == rows:
            continue
        stale.append(os.path.relpath(path))
        if not check:
            os.makedirs(OUT, exist_ok=True)
            with open(path, "wb") as f:
                f.write(png(rows))
    if check and stale:
        print("out of date (run tools/make_icons.py): " + ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
