#!/usr/bin/env python3
# Makes the picture the custom symbol folder is seeded with (custom_symbol.png; magenta is
# transparent). The strips of the built-in waypoint symbols are made by make_symbol_sets.py.
# Run from this folder.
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


def flag(x, y):
    if x in (3, 4) and 2 <= y <= 14:
        return (64, 40, 16)
    if 5 <= x <= 13 and 2 <= y <= 8:
        return (30, 90, 220)
    return MAGENTA


png("custom_symbol.png", 16, 16, flag)
