#!/usr/bin/env python3
# Makes the map symbols of this folder (map_symbols.png, map_symbols_large.png: 16 and 24 pixels,
# magenta transparent): the feature picture strips of map_features.png and map_features_large.png
# with a pictogram of their own for the pictures that points of interest and towns show: a white
# sign on a rounded square in the colour of its group (food and drink orange, shops violet,
# health red, transport blue, lodging navy, culture brown, public services slate). The other
# pictures (the marine templates among them) are copied as they are. Run from this folder after
# make_symbol_sets.py.
import struct
import zlib

from symbol_shapes import MAGENTA, RIM, WHITE, disc, minus, poly, rect, ring, stroke, union, write_png

FOOD = (214, 110, 20)
SHOP = (160, 60, 170)
HEALTH = (205, 30, 40)
PHARMACY = (30, 150, 60)
TRANSPORT = (30, 95, 200)
LODGING = (20, 50, 130)
CULTURE = (135, 85, 40)
PUBLIC = (80, 90, 120)
GENERIC = (90, 90, 90)


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour == 2, "8-bit RGB expected"
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = prev[i]
            c = prev[i - 3] if i >= 3 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, rows


# The sign of each picture (white), in the inner square 0..1 of the symbol.
CROSS = union(rect(0.38, 0.12, 0.62, 0.88), rect(0.12, 0.38, 0.88, 0.62))
SIGNS = {
    # A town: a dark dot in a white disc (no square).
    1: None,
    4: (HEALTH, CROSS),                                   # hospital
    19: (PHARMACY, CROSS),                                # pharmacy
    6: (FOOD, union(minus(rect(0.25, 0.2, 0.65, 0.9), rect(0.33, 0.35, 0.57, 0.82)),  # a beer mug
                    ring(0.68, 0.52, 0.2, 0.09), rect(0.25, 0.15, 0.65, 0.3))),
    15: (FOOD, union(stroke(0.3, 0.12, 0.3, 0.88, 0.1), rect(0.18, 0.12, 0.42, 0.4),   # fork and knife
                     stroke(0.7, 0.12, 0.7, 0.88, 0.1), poly((0.62, 0.12), (0.78, 0.12), (0.78, 0.55), (0.62, 0.5)))),
    7: (SHOP, union(minus(rect(0.2, 0.35, 0.8, 0.9), rect(0.8, 0.0, 1.0, 0.0)),        # a shopping bag
                    ring(0.5, 0.35, 0.22, 0.08))),
    12: (PUBLIC, union(rect(0.12, 0.74, 0.62, 0.88), rect(0.12, 0.56, 0.62, 0.7),      # a bank: coins
                       rect(0.12, 0.38, 0.62, 0.52), minus(disc(0.68, 0.3, 0.24), disc(0.68, 0.3, 0.12)))),
    14: (TRANSPORT, union(minus(rect(0.2, 0.15, 0.6, 0.88), rect(0.28, 0.24, 0.52, 0.42)),  # a fuel pump
                          stroke(0.62, 0.4, 0.78, 0.55, 0.09), stroke(0.78, 0.55, 0.78, 0.8, 0.09))),
    16: (LODGING, union(rect(0.1, 0.5, 0.9, 0.68), rect(0.1, 0.25, 0.2, 0.85),         # a bed
                        rect(0.8, 0.6, 0.9, 0.85), disc(0.34, 0.42, 0.1), rect(0.48, 0.36, 0.9, 0.5))),
    18: (CULTURE, union(poly((0.1, 0.34), (0.5, 0.1), (0.9, 0.34)), rect(0.15, 0.8, 0.85, 0.9),  # a museum
                        rect(0.22, 0.38, 0.32, 0.76), rect(0.45, 0.38, 0.55, 0.76), rect(0.68, 0.38, 0.78, 0.76))),
    20: (PUBLIC, union(minus(rect(0.12, 0.25, 0.88, 0.75), rect(0.2, 0.33, 0.8, 0.67)),  # an envelope
                       stroke(0.14, 0.28, 0.5, 0.55, 0.09), stroke(0.86, 0.28, 0.5, 0.55, 0.09))),
    21: (PUBLIC, union(poly((0.05, 0.4), (0.5, 0.18), (0.95, 0.4), (0.5, 0.62)),       # a school: mortarboard
                       rect(0.28, 0.5, 0.72, 0.78), stroke(0.88, 0.42, 0.88, 0.75, 0.07))),
    24: (CULTURE, union(poly((0.1, 0.22), (0.46, 0.3), (0.46, 0.88), (0.1, 0.8)),      # a library: open book
                        poly((0.9, 0.22), (0.54, 0.3), (0.54, 0.88), (0.9, 0.8)))),
    26: (TRANSPORT, union(minus(rect(0.2, 0.08, 0.8, 0.8), union(rect(0.28, 0.18, 0.72, 0.46),  # a bus or train
                                                                 disc(0.33, 0.64, 0.07), disc(0.67, 0.64, 0.07))),
                          rect(0.22, 0.8, 0.34, 0.94), rect(0.66, 0.8, 0.78, 0.94))),
    8: (TRANSPORT, union(poly((0.46, 0.05), (0.54, 0.05), (0.58, 0.4), (0.95, 0.6), (0.95, 0.68), (0.58, 0.58),  # a plane
                              (0.56, 0.8), (0.7, 0.9), (0.7, 0.96), (0.3, 0.96), (0.3, 0.9), (0.44, 0.8),
                              (0.42, 0.58), (0.05, 0.68), (0.05, 0.6), (0.42, 0.4)))),
    3: (LODGING, minus(poly((0.5, 0.12), (0.92, 0.86), (0.08, 0.86)), poly((0.5, 0.5), (0.62, 0.86), (0.38, 0.86)))),  # a tent

    34: (TRANSPORT, union(rect(0.26, 0.12, 0.4, 0.88), minus(disc(0.5, 0.36, 0.26),  # a letter P
                                                         union(disc(0.5, 0.36, 0.12), rect(0.0, 0.0, 0.4, 1.0))),
                          rect(0.26, 0.1, 0.5, 0.24), rect(0.26, 0.48, 0.5, 0.62))),
    76: (GENERIC, union(disc(0.5, 0.5, 0.22))),                                        # any other point
    144: (CULTURE, poly((0.5, 0.06), (0.62, 0.38), (0.95, 0.38), (0.68, 0.58), (0.79, 0.92),  # a star
                        (0.5, 0.71), (0.21, 0.92), (0.32, 0.58), (0.05, 0.38), (0.38, 0.38))),
    148: (PUBLIC, union(rect(0.12, 0.8, 0.88, 0.9), rect(0.18, 0.42, 0.82, 0.8),       # a town hall
                        poly((0.12, 0.42), (0.5, 0.2), (0.88, 0.42)), stroke(0.5, 0.22, 0.5, 0.06, 0.07),
                        poly((0.5, 0.06), (0.7, 0.1), (0.5, 0.15)))),
}
# The holes in the town hall: its door.
SIGNS[148] = (PUBLIC, minus(SIGNS[148][1], rect(0.42, 0.6, 0.58, 0.8)))


def shade(side, i, px, py):
    """The colour of pixel (px, py) of picture i, or None to keep the copied pixel."""
    if i not in SIGNS:
        return None
    n = 4  # samples per axis
    if SIGNS[i] is None:  # the town: a white disc with a dark rim and a dark dot
        c = (side - 1) / 2
        d2 = (px - c) ** 2 + (py - c) ** 2
        r = side * 0.3
        if d2 > r * r:
            return MAGENTA
        if d2 > (r - 1.2) ** 2 or d2 <= (side * 0.13) ** 2:
            return RIM
        return WHITE
    colour, sign = SIGNS[i]
    # The square: one pixel of rim inside the picture, corners cut.
    lo, hi = 0, side - 1
    corner = 1 if side <= 16 else 2
    if min(px - lo, hi - px) + min(py - lo, hi - py) < corner:
        return MAGENTA
    if px in (lo, hi) or py in (lo, hi) or min(px - lo, hi - px) + min(py - lo, hi - py) == corner:
        return RIM
    # The sign, sampled n x n per pixel inside the inner square (a margin of 2 or 3 pixels).
    margin = 2.5 if side <= 16 else 3.5
    inner = side - 2 * margin
    hits = 0
    for sy in range(n):
        for sx in range(n):
            u = (px + (sx + 0.5) / n - margin) / inner
            v = (py + (sy + 0.5) / n - margin) / inner
            if 0 <= u <= 1 and 0 <= v <= 1 and sign(u, v):
                hits += 1
    t = hits / (n * n)
    return tuple(int(round(colour[k] * (1 - t) + WHITE[k] * t)) for k in range(3))


for side, source, target in ((16, "map_features.png", "map_symbols.png"), (24, "map_features_large.png", "map_symbols_large.png")):
    width, height, rows = read_png(source)
    assert height == side, source
    for i in SIGNS:
        for py in range(side):
            for px in range(side):
                c = shade(side, i, px, py)
                if c is not None:
                    x = i * side + px
                    rows[py][x * 3:x * 3 + 3] = bytes(c)
    write_png(target, width, height, rows)
