#!/usr/bin/env python3
# Makes the pictures of the sun and moon dialog and the sky views (RGB(128, 128, 128) is
# transparent in the two strips):
#   moon_10303.png   the full moon, 128 by 128, a grey disc with darker seas on black;
#   sunmoon_10345.png four cells of 16 by 16: moon above the horizon, moon below, sun above,
#                     sun below (the ones below paler, with a dashed rim);
#   satellites_10347.png three cells of 24 by 24: weak signal (hollow grey), tracked and used
#                     (green), tracked (blue).
# Run from this folder.
import math
import struct
import zlib

KEY = (128, 128, 128)


def write_png(name, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(name, "wb") as f:
        f.write(png)


# Seas of the near side: centre (x, y in disc radii from the centre, y down) and radius.
SEAS = [(-0.35, -0.35, 0.22), (-0.05, -0.45, 0.15), (0.2, -0.2, 0.18), (0.35, 0.1, 0.14),
        (-0.45, 0.05, 0.25), (-0.15, 0.25, 0.16), (0.25, 0.4, 0.1), (0.55, -0.1, 0.08)]


def moon(x, y):
    r = 63.5
    dx, dy = (x - 63.5) / r, (y - 63.5) / r
    d = math.hypot(dx, dy)
    if d > 1.0:
        return (0, 0, 0)
    shade = 215 - int(25 * d * d)
    for sx, sy, sr in SEAS:
        if math.hypot(dx - sx, dy - sy) < sr:
            shade -= 60
            break
    return (shade, shade, shade - 10)


def sun_moon(x, y):
    cell, cx, cy = x // 16, x % 16 - 7.5, y - 7.5
    d = math.hypot(cx, cy)
    below = cell in (1, 3)
    if cell < 2:
        lit = (230, 230, 200) if not below else (170, 170, 150)
        if d <= 6.5:
            # A waxing crescent look: the left part darker.
            return lit if math.hypot(cx + 3, cy) > 5 else (90, 90, 80)
        return KEY
    colour = (255, 200, 0) if not below else (200, 150, 60)
    if d <= 4.5:
        return colour
    angle = math.atan2(cy, cx)
    if d <= 7.5 and abs(math.sin(4 * angle)) > 0.7:
        return colour
    return KEY


def satellite(x, y):
    cell, cx, cy = x // 24, x % 24 - 11.5, y - 11.5
    d = math.hypot(cx, cy)
    if d > 11:
        return KEY
    if cell == 0:
        return (110, 110, 110) if d > 9.5 else (220, 220, 220)
    if d > 9.5:
        return (0, 0, 0)
    return (60, 200, 60) if cell == 1 else (90, 150, 240)


write_png("moon_10303.png", 128, 128, moon)
write_png("sunmoon_10345.png", 64, 16, sun_moon)
write_png("satellites_10347.png", 72, 24, satellite)
