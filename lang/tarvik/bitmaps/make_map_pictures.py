#!/usr/bin/env python3
# Makes the road shield pictures of this folder (map_shields.png, 27 x 27 each, grey 0x808080
# transparent, picture n for shield style n). The map's point pictures are made by
# make_symbol_sets.py. Run from this folder.
import struct
import zlib

GREY = (128, 128, 128)


def png(path, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def shield(style, x, y):
    s = 27
    c = (s - 1) / 2
    if style < 2:
        return GREY
    if style == 2:  # interstate: blue shield, red top
        if abs(x - c) > 12 - max(0, y - 18) or y < 1:
            return GREY
        return (200, 20, 30) if y < 7 else (20, 60, 170)
    if style == 3:  # white shield with a black rim
        inside = abs(x - c) <= 11 - max(0, y - 19) and 1 <= y <= 25
        rim = abs(x - c) <= 12 - max(0, y - 19) and 0 <= y <= 26
        return (255, 255, 255) if inside else ((0, 0, 0) if rim else GREY)
    if style == 5:  # red and blue
        return (200, 20, 30) if y < 5 or y > 21 else (20, 60, 170)
    if style == 6:  # black and white
        return (0, 0, 0) if y < 5 or y > 21 else (255, 255, 255)
    # 4, 7 and the rest: a white box with a black rim
    if x in (1, 25) or y in (4, 22):
        return (0, 0, 0) if 1 <= x <= 25 and 4 <= y <= 22 else GREY
    return (255, 255, 255) if 1 < x < 25 and 4 < y < 22 else GREY


png("map_shields.png", 27 * 8, 27, lambda x, y: shield(x // 27, x % 27, y))
