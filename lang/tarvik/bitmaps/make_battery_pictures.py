#!/usr/bin/env python3
# Makes the battery pictures of the GPS unit's pane (battery_<id>.png, 16 by 16 pixels, the 16
# colours of the classic palette, magenta transparent): 9321 full to 9326 empty by five bars,
# 9327 charging (a yellow flash over an outline filling up), 9328 charged (a green flash over a
# full battery). Run from this folder.
import struct
import zlib

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DRED, DGREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER, GREY, RED, GREEN, YELLOW, BLUE, CLEAR, CYAN, WHITE = range(16)
SIDE = 16


def battery(bars, bar_colour, flash=None):
    px = [[CLEAR] * SIDE for _ in range(SIDE)]
    # Body from x 1 to 13, y 4 to 11; the terminal at x 14.
    for y in range(4, 12):
        for x in range(1, 14):
            edge = x in (1, 13) or y in (4, 11)
            px[y][x] = BLACK if edge else WHITE
    for y in range(6, 10):
        px[y][14] = BLACK
    for i in range(bars):
        for y in range(6, 10):
            for x in (3 + 2 * i, 4 + 2 * i):
                px[y][x] = bar_colour
    if bars == 0 and flash is None:
        # Empty: a red cross through the body.
        for i in range(5):
            px[5 + i][5 + i] = RED
            px[5 + i][9 - i] = RED
    if flash is not None:
        for x, y in ((9, 2), (8, 3), (8, 4), (7, 5), (7, 6), (6, 7), (7, 7), (8, 7), (9, 7), (8, 8), (8, 9), (7, 10), (7, 11), (6, 12),
                     (6, 13)):
            px[y][x] = flash
            if px[y][x + 1] != flash:
                px[y][x + 1] = BLACK
    return px


def png(path, px):
    rows = b""
    for y in range(SIDE):
        row = px[y]
        rows += b"\0" + bytes((row[x] << 4) | row[x + 1] for x in range(0, SIDE, 2))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIDE, SIDE, 4, 3, 0, 0, 0)) +
                chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE)) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                chunk(b"IEND", b""))


PICTURES = {
    9321: battery(5, GREEN),
    9322: battery(4, GREEN),
    9323: battery(3, GREEN),
    9324: battery(2, YELLOW),
    9325: battery(1, RED),
    9326: battery(0, RED),
    9327: battery(2, GREY, YELLOW),
    9328: battery(5, DGREEN, GREEN),
}

for picture_id, px in PICTURES.items():
    png("battery_%d.png" % picture_id, px)
