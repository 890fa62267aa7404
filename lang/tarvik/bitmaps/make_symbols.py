#!/usr/bin/env python3
# Makes the waypoint symbol pictures of this folder: the strips of the 221 built-in symbols in
# 16 and 24 pixels (symbols.png, symbols_large.png) and the picture the custom symbol folder is
# seeded with (custom_symbol.png). Magenta is transparent. Run from this folder.
import colorsys
import struct
import zlib

MAGENTA = (255, 0, 255)


def png(path, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def symbol(i, x, y, side):
    # A disc in a colour of its own with a dark rim, and a light mark telling neighbours apart.
    c = (side - 1) / 2
    r = side * 0.42
    d2 = (x - c) ** 2 + (y - c) ** 2
    if d2 > r * r:
        return MAGENTA
    if d2 > (r - 1.5) ** 2:
        return (32, 32, 32)
    shape = i % 3
    m = side * 0.18
    inside = (abs(x - c) <= m and abs(y - c) <= m) if shape == 0 else \
             ((x - c) ** 2 + (y - c) ** 2 <= m * m) if shape == 1 else (abs(x - c) + abs(y - c) <= m * 1.4)
    if inside:
        return (250, 250, 250)
    red, green, blue = colorsys.hsv_to_rgb((i * 0.618034) % 1.0, 0.75, 0.85)
    return (int(red * 255), int(green * 255), int(blue * 255))


for side, name in ((16, "symbols.png"), (24, "symbols_large.png")):
    png(name, 221 * side, side, lambda x, y, s=side: symbol(x // s, x % s, y, s))


def flag(x, y):
    if x in (3, 4) and 2 <= y <= 14:
        return (64, 40, 16)
    if 5 <= x <= 13 and 2 <= y <= 8:
        return (30, 90, 220)
    return MAGENTA


png("custom_symbol.png", 16, 16, flag)
