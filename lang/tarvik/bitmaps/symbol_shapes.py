#!/usr/bin/env python3
# Shapes, layered pictograms and PNG writing for the picture scripts of this folder. A shape is a
# test of one point of the unit square (x right, y down, 0..1); a picture is a list of layers
# (shape, colour) painted in order, sampled 4 x 4 per pixel. Pixels the first layer does not
# cover are magenta (transparent); later layers are blended over what lies under them.
import math
import struct
import zlib

MAGENTA = (255, 0, 255)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
RIM = (40, 40, 40)


def write_png(path, width, height, rows):
    raw = b"".join(b"\0" + bytes(r) for r in rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def ring(cx, cy, r, w):
    return lambda x, y: (r - w) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def stroke(x0, y0, x1, y1, w):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy or 1)))
        return (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= (w / 2) ** 2
    return inside


def path(points, w):
    return union(*(stroke(a[0], a[1], b[0], b[1], w) for a, b in zip(points, points[1:])))


def poly(*pts):
    def inside(x, y):
        odd = False
        for i in range(len(pts)):
            (ax, ay), (bx, by) = pts[i], pts[i - 1]
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                odd = not odd
        return odd
    return inside


def regular(cx, cy, r, n, turn=0.0):
    return poly(*[(cx + r * math.sin(turn + 2 * math.pi * k / n), cy - r * math.cos(turn + 2 * math.pi * k / n))
                  for k in range(n)])


def star(cx, cy, r, n=5):
    pts = []
    for k in range(2 * n):
        rr = r if k % 2 == 0 else r * 0.42
        a = math.pi * k / n
        pts.append((cx + rr * math.sin(a), cy - rr * math.cos(a)))
    return poly(*pts)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def union(*parts):
    return lambda x, y: any(p(x, y) for p in parts)


def intersect(a, b):
    return lambda x, y: a(x, y) and b(x, y)


def moved(shape, dx, dy, scale=1.0):
    """The shape scaled about the centre of the square, then moved."""
    return lambda x, y: shape((x - 0.5 - dx) / scale + 0.5, (y - 0.5 - dy) / scale + 0.5)


# Digits 0-9 of 3 x 5 cells, for the numbered symbols.
DIGITS = {
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"], "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"], "7": ["111", "001", "010", "010", "010"],
    "8": ["111", "101", "111", "101", "111"], "9": ["111", "101", "111", "001", "111"],
}


def digits(text, x0, y0, x1, y1):
    """The digits of text in cells filling the box."""
    n = len(text)
    cw = (x1 - x0) / (4 * n - 1)
    ch = (y1 - y0) / 5
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        col = int((x - x0) / cw)
        row = int((y - y0) / ch)
        k, c = divmod(col, 4)
        return c < 3 and k < n and row < 5 and DIGITS[text[k]][row][c] == "1"
    return inside


def render(side, layers):
    """The pixel rows (RGB) of a picture of the given layers."""
    n = 4
    rows = []
    for py in range(side):
        row = bytearray()
        for px in range(side):
            colour = None
            for index, (shape, c) in enumerate(layers):
                hits = 0
                for sy in range(n):
                    for sx in range(n):
                        if shape((px + (sx + 0.5) / n) / side, (py + (sy + 0.5) / n) / side):
                            hits += 1
                t = hits / (n * n)
                if index == 0 or colour is None:
                    if t >= 0.5:
                        colour = c
                    elif index == 0:
                        colour = None
                    continue
                if t > 0:
                    colour = tuple(int(round(colour[k] * (1 - t) + c[k] * t)) for k in range(3))
            row += bytes(colour if colour is not None else MAGENTA)
        rows.append(row)
    return rows


def strip(side, pictures):
    """One strip of pictures side by side: rows of side * len(pictures) pixels."""
    rows = [bytearray() for _ in range(side)]
    for layers in pictures:
        for y, r in enumerate(render(side, layers)):
            rows[y] += r
    return rows


def badge(colour, sign, sign_colour=WHITE, shape="square"):
    """A sign on a rounded square (or disc) of a colour, with a dark rim."""
    if shape == "disc":
        back = [(disc(0.5, 0.5, 0.47), RIM), (disc(0.5, 0.5, 0.4), colour)]
    else:
        outer = union(rect(0.03, 0.1, 0.97, 0.9), rect(0.1, 0.03, 0.9, 0.97), disc(0.1, 0.1, 0.07), disc(0.9, 0.1, 0.07),
                      disc(0.1, 0.9, 0.07), disc(0.9, 0.9, 0.07))
        inner = union(rect(0.1, 0.15, 0.9, 0.85), rect(0.15, 0.1, 0.85, 0.9))
        back = [(outer, RIM), (inner, colour)]
    return back + [(moved(sign, 0, 0, 0.72), sign_colour)]
