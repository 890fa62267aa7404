#!/usr/bin/env python3
# Makes the button pictures of Tarvik's tool bars: one strip per bar (toolbar_<bar id>.png),
# 19 by 19 pixels a button in the order of the bar's buttons (separators take none), in the 16
# colours of the classic palette. Magenta is transparent. Run from this folder.
import math
import struct
import zlib

# The 16 colours; index 13 (magenta) is the transparent one.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DRED, DGREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER, GREY, RED, GREEN, YELLOW, BLUE, CLEAR, CYAN, WHITE = range(16)
SIDE = 19


class Icon:
    def __init__(self):
        self.px = [[CLEAR] * SIDE for _ in range(SIDE)]

    def set(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < SIDE and 0 <= y < SIDE:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c, width=1):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(steps + 1):
            t = i / steps
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            for dx in range(width):
                for dy in range(width):
                    self.set(x + dx - (width - 1) / 2, y + dy - (width - 1) / 2, c)

    def rect(self, x0, y0, x1, y1, fill, edge=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                border = x in (x0, x1) or y in (y0, y1)
                self.set(x, y, edge if (border and edge is not None) else fill)

    def disc(self, cx, cy, r, fill, edge=None, ring=1.2):
        for y in range(SIDE):
            for x in range(SIDE):
                d = math.hypot(x - cx, y - cy)
                if d <= r:
                    self.set(x, y, edge if (edge is not None and d > r - ring) else fill)

    def circle(self, cx, cy, r, c, width=1.2):
        for y in range(SIDE):
            for x in range(SIDE):
                if abs(math.hypot(x - cx, y - cy) - r) <= width / 2:
                    self.set(x, y, c)

    def polygon(self, points, fill, edge=None):
        for y in range(SIDE):
            for x in range(SIDE):
                if inside(points, x + 0.0, y + 0.0):
                    self.set(x, y, fill)
        if edge is not None:
            for i in range(len(points)):
                (ax, ay), (bx, by) = points[i], points[(i + 1) % len(points)]
                self.line(ax, ay, bx, by, edge)

    def arrow_head(self, x, y, angle, c, size=4):
        a = math.radians(angle)
        pts = [(x, y)]
        for s in (-1, 1):
            b = a + math.pi + s * 0.55
            pts.append((x + size * math.cos(b), y + size * math.sin(b)))
        self.polygon(pts, c, c)

    def arc(self, cx, cy, r, start, end, c, width=2):
        steps = 60
        for i in range(steps + 1):
            a = math.radians(start + (end - start) * i / steps)
            self.line(cx + r * math.cos(a), cy + r * math.sin(a), cx + r * math.cos(a), cy + r * math.sin(a), c, width)


def inside(points, x, y):
    result = False
    j = len(points) - 1
    for i in range(len(points)):
        (xi, yi), (xj, yj) = points[i], points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


# --- the pictures

def page(i, x0, y0, x1, y1):
    i.rect(x0, y0, x1, y1, WHITE, BLACK)
    for y in range(y0 + 3, y1 - 1, 2):
        i.line(x0 + 2, y, x1 - 2, y, GREY)


def magnifier(i, mark=None):
    i.disc(7, 7, 5.5, CYAN, BLACK, 1.5)
    i.line(11, 11, 16, 16, OLIVE, 3)
    if mark in ("+", "-"):
        i.line(5, 7, 9, 7, BLACK)
        if mark == "+":
            i.line(7, 5, 7, 9, BLACK)


def cut(i):
    i.line(6, 2, 11, 11, GREY, 2)
    i.line(12, 2, 7, 11, GREY, 2)
    i.circle(5, 14, 2.5, NAVY, 1.6)
    i.circle(13, 14, 2.5, NAVY, 1.6)


def copy(i):
    page(i, 2, 2, 10, 12)
    page(i, 7, 6, 16, 16)


def paste(i):
    i.rect(3, 3, 14, 16, OLIVE, BLACK)
    i.rect(6, 1, 11, 4, SILVER, BLACK)
    page(i, 8, 7, 16, 17)


def delete(i):
    i.line(4, 4, 14, 14, RED, 3)
    i.line(14, 4, 4, 14, RED, 3)


def undo(i, mirror=False):
    i.arc(9, 12, 5, 180, 360, NAVY, 2)
    i.arrow_head(14 if mirror else 4, 16, 90, NAVY, 4)


def follow(i):
    i.circle(9, 9, 7, GREY, 1.2)
    i.line(9, 1, 9, 4, GREY)
    i.line(9, 14, 9, 17, GREY)
    i.line(1, 9, 4, 9, GREY)
    i.line(14, 9, 17, 9, GREY)
    i.polygon([(9, 4), (13, 13), (9, 11), (5, 13)], RED, DRED)


def auto_zoom(i):
    magnifier(i)
    i.polygon([(4, 9), (7, 4), (10, 9)], NAVY)
    i.line(5, 7, 9, 7, NAVY)


def orientation(i):
    i.polygon([(9, 1), (13, 9), (5, 9)], RED, DRED)
    i.polygon([(5, 9), (13, 9), (9, 17)], WHITE, BLACK)
    i.disc(9, 9, 1.2, BLACK)


def pointer(i):
    i.polygon([(4, 1), (4, 15), (7, 12), (10, 17), (12, 16), (9, 11), (13, 11)], WHITE, BLACK)


def zoom_tool(i):
    for x in range(1, 18, 2):
        i.set(x, 1, BLACK)
        i.set(x, 17, BLACK)
    for y in range(1, 18, 2):
        i.set(1, y, BLACK)
        i.set(17, y, BLACK)
    i.disc(8, 8, 4, CYAN, BLACK, 1.3)
    i.line(11, 11, 15, 15, OLIVE, 2)


def hand(i):
    for x0, top in ((5, 3), (8, 2), (11, 3), (14, 5)):
        i.rect(x0, top, x0 + 1, 10, WHITE, BLACK)
    i.polygon([(4, 9), (16, 9), (15, 16), (6, 16), (2, 11)], WHITE, BLACK)


def waypoint(i):
    i.line(5, 2, 5, 17, BLACK, 2)
    i.polygon([(6, 2), (15, 5), (6, 9)], RED, DRED)
    i.line(2, 17, 9, 17, BLACK)


def ruler(i):
    i.polygon([(1, 13), (13, 1), (17, 5), (5, 17)], YELLOW, BLACK)
    for k in range(2, 12, 2):
        x, y = 1 + k + 1, 13 - k + 1
        i.line(x, y, x + (2 if k % 4 == 0 else 1), y + (2 if k % 4 == 0 else 1), BLACK)


def new_waypoint(i):
    # A flag planted where the vessel is.
    i.line(9, 1, 9, 12, BLACK, 2)
    i.polygon([(10, 1), (17, 4), (10, 7)], RED, DRED)
    i.polygon([(9, 11), (14, 17), (9, 15), (4, 17)], NAVY, BLACK)


def device(i):
    i.rect(4, 4, 14, 17, GREY, BLACK)
    i.rect(6, 6, 12, 11, GREEN, BLACK)
    i.disc(7, 14, 1, BLACK)
    i.disc(11, 14, 1, BLACK)
    i.line(12, 1, 12, 4, BLACK, 2)


def next_turn(i):
    i.line(6, 17, 6, 9, DGREEN, 3)
    i.arc(10, 9, 4, 180, 270, DGREEN, 3)
    i.line(10, 5, 12, 5, DGREEN, 3)
    i.arrow_head(17, 5, 0, DGREEN, 5)


def stop(i):
    i.rect(4, 4, 14, 14, RED, DRED)


def start(i):
    i.polygon([(5, 3), (15, 9), (5, 15)], GREEN, DGREEN)


def recalculate(i):
    i.arc(9, 9, 6, 200, 340, TEAL, 2)
    i.arrow_head(15, 7, 80, TEAL, 4)
    i.arc(9, 9, 6, 20, 160, TEAL, 2)
    i.arrow_head(3, 11, 260, TEAL, 4)


def home(i):
    i.polygon([(9, 2), (17, 9), (1, 9)], DRED, BLACK)
    i.rect(3, 9, 15, 17, SILVER, BLACK)
    i.rect(8, 12, 11, 17, OLIVE, BLACK)


def find(i):
    magnifier(i)
    i.disc(7, 7, 2, WHITE)


def find_nearest(i):
    magnifier(i)
    i.polygon([(7, 3), (10, 6), (7, 11), (4, 6)], RED, DRED)
    i.disc(7, 6, 1, WHITE)


def updates(i):
    i.disc(9, 8, 7, BLUE, NAVY, 1.2)
    i.line(2, 8, 16, 8, CYAN)
    i.line(9, 1, 9, 15, CYAN)
    i.circle(9, 8, 3.5, CYAN, 1)
    i.polygon([(5, 12), (13, 12), (9, 17)], GREEN, DGREEN)


def new_file(i):
    i.polygon([(3, 1), (11, 1), (15, 5), (15, 17), (3, 17)], WHITE, BLACK)
    i.polygon([(11, 1), (11, 5), (15, 5)], SILVER, BLACK)


def open_file(i):
    i.polygon([(1, 5), (6, 5), (8, 7), (15, 7), (15, 16), (1, 16)], OLIVE, BLACK)
    i.polygon([(3, 10), (18, 10), (15, 16), (1, 16)], YELLOW, BLACK)


def save_file(i):
    i.rect(2, 2, 16, 16, NAVY, BLACK)
    i.rect(5, 2, 13, 7, WHITE, BLACK)
    i.rect(5, 11, 13, 16, SILVER, BLACK)


def print_file(i):
    page(i, 5, 1, 13, 8)
    i.rect(1, 8, 17, 14, SILVER, BLACK)
    i.rect(5, 12, 13, 17, WHITE, BLACK)
    i.disc(15, 10, 0.8, GREEN)


def profile_marker(i, colour):
    i.line(1, 13, 17, 13, GREY)
    i.line(9, 1, 9, 17, GREY)
    i.rect(5, 9, 13, 17, CLEAR, colour)
    i.line(7, 13, 11, 13, BLACK)
    i.line(9, 11, 9, 15, BLACK)
    i.polygon([(2, 7), (6, 2), (10, 5), (16, 1), (16, 7)], GREEN, DGREEN)


BARS = {
    756: [new_file, open_file, save_file, print_file],
    769: [cut, copy, paste, delete, undo, lambda i: undo(i, True)],
    757: [lambda i: magnifier(i, "+"), lambda i: magnifier(i, "-"), follow, auto_zoom, orientation],
    758: [pointer, zoom_tool, hand, waypoint, ruler],
    770: [new_waypoint, device, next_turn],
    797: [stop, start, recalculate, home],
    801: [find, find_nearest, updates],
    9262: [lambda i: profile_marker(i, RED), lambda i: profile_marker(i, BLUE), zoom_tool,
           lambda i: magnifier(i, "+"), lambda i: magnifier(i, "-"), delete],
}


def png(path, icons):
    width = SIDE * len(icons)
    rows = b""
    for y in range(SIDE):
        row = []
        for icon in icons:
            row += icon.px[y]
        packed = bytes((row[x] << 4) | (row[x + 1] if x + 1 < width else 0) for x in range(0, width, 2))
        rows += b"\0" + packed

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, SIDE, 4, 3, 0, 0, 0)) +
                chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE)) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                chunk(b"IEND", b""))


for bar, drawers in BARS.items():
    icons = []
    for draw in drawers:
        icon = Icon()
        draw(icon)
        icons.append(icon)
    png("toolbar_%d.png" % bar, icons)
