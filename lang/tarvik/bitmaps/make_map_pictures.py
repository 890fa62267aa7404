#!/usr/bin/env python3
# Makes the map display's pictures of this folder: the road shield pictures (map_shields.png,
# 27 x 27 each, grey 0x808080 transparent, picture n for shield style n) and the feature
# picture strips in 16 and 24 pixels (map_features.png, map_features_large.png, magenta
# transparent, 151 pictures). Generated stand-ins: each feature picture is a disc of a colour of
# its own. The marine pictures are templates whose placeholder colours the map display replaces
# by the feature's colours: buoys (83-101) in four body bands yellow, cyan, red and green, with
# a pale yellow light and a blue rim for the lit ones; beacons (102-136) in blue, green and red.
# Run from this folder.
import colorsys
import struct
import zlib

MAGENTA = (255, 0, 255)
GREY = (128, 128, 128)
BODY = [(255, 255, 0), (0, 255, 255), (255, 0, 0), (0, 255, 0)]  # 0x00FFFF, 0xFFFF00, 0x0000FF, 0x00FF00
LIGHT_A = (255, 255, 128)  # 0x80FFFF
LIGHT_B = (0, 0, 255)      # 0xFF0000
BEACON = [(0, 0, 255), (0, 255, 0), (255, 0, 0)]
UNLIT = {84, 89, 91, 94, 96, 99, 101}
COUNT = 151


def png(path, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def buoy(i, x, y, s):
    c = (s - 1) / 2
    lit = i not in UNLIT
    # The light: a small disc at the top right.
    if lit:
        lx, ly, lr = s * 0.75, s * 0.2, s * 0.16
        d = (x - lx) ** 2 + (y - ly) ** 2
        if d <= lr * lr:
            return LIGHT_A
        if d <= (lr + 1.2) ** 2:
            return LIGHT_B
    # The body: a rounded cone, four bands from top to bottom.
    top, bottom = s * 0.3, s * 0.9
    if y < top or y > bottom:
        return MAGENTA
    half = s * (0.12 + 0.25 * (y - top) / (bottom - top))
    if abs(x - c) > half:
        return MAGENTA
    band = min(3, int(4 * (y - top) / (bottom - top + 0.01)))
    return BODY[band]


def beacon(i, x, y, s):
    c = (s - 1) / 2
    if abs(x - c) <= s * 0.08 and s * 0.35 <= y <= s * 0.92:
        return BEACON[2]
    if (x - c) ** 2 + (y - s * 0.25) ** 2 <= (s * 0.2) ** 2:
        return BEACON[0] if x < c else BEACON[1]
    return MAGENTA


def feature(i, x, y, s):
    if 83 <= i <= 101:
        return buoy(i, x, y, s)
    if 102 <= i <= 136:
        return beacon(i, x, y, s)
    c = (s - 1) / 2
    r = s * 0.42
    d2 = (x - c) ** 2 + (y - c) ** 2
    if d2 > r * r:
        return MAGENTA
    if d2 > (r - 1.3) ** 2:
        return (40, 40, 40)
    red, green, blue = colorsys.hsv_to_rgb((i * 0.618034) % 1.0, 0.6, 0.8)
    return (int(red * 255), int(green * 255), int(blue * 255))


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


for side, name in ((16, "map_features.png"), (24, "map_features_large.png")):
    png(name, side * COUNT, side, lambda x, y, s=side: feature(x // s, x % s, y, s))
png("map_shields.png", 27 * 8, 27, lambda x, y: shield(x // 27, x % 27, y))
