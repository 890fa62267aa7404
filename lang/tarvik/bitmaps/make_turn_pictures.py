#!/usr/bin/env python3
# Makes the turn pictures of the status view: one strip of 25 square cells of 60 by 60 pixels
# (turns_794.png, 1500 by 60, full colour; RGB(128, 128, 128) is transparent). Cells, left to
# right: 0 straight on, 1 bear right, 2 turn right, 3 sharp right, 4 U-turn, 5 sharp left,
# 6 turn left, 7 bear left, 8 keep to the side road (a fork), 9 exit to the left, 10 exit to the
# right, 11 no GPS unit or no position, 12 waiting for a fix, 13 not guiding or recalculating,
# 14 arriving, 15 destination, 16 to 23 unused (transparent), 24 the first picture (a compass
# rose). Every arrow leaves the bottom of its cell going up, over a grey picture of the road.
# Run from this folder.
import math
import struct
import zlib

CELL = 60
CELLS = 25
SUPER = 3  # samples per pixel side; a pixel is painted when most of its samples are

KEY = (128, 128, 128)
ROAD = (70, 70, 70)
ARROW = (255, 255, 255)
EDGE = (20, 60, 140)
RED = (220, 30, 30)
AMBER = (250, 190, 30)
GREEN = (40, 170, 60)
BLUE = (40, 110, 220)
BLACK = (0, 0, 0)
WHITE = (250, 250, 250)


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)


def in_polygon(px, py, poly):
    inside = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


class Cell:
    def __init__(self):
        self.px = [[KEY] * CELL for _ in range(CELL)]

    def paint(self, test, colour):
        for y in range(CELL):
            for x in range(CELL):
                hits = 0
                for sy in range(SUPER):
                    for sx in range(SUPER):
                        if test(x + (sx + 0.5) / SUPER, y + (sy + 0.5) / SUPER):
                            hits += 1
                if hits * 2 > SUPER * SUPER:
                    self.px[y][x] = colour

    def polyline(self, points, width, colour):
        def test(x, y):
            return any(seg_dist(x, y, *points[i], *points[i + 1]) <= width / 2 for i in range(len(points) - 1))
        self.paint(test, colour)

    def polygon(self, poly, colour):
        self.paint(lambda x, y: in_polygon(x, y, poly), colour)

    def disc(self, cx, cy, r, colour):
        self.paint(lambda x, y: math.hypot(x - cx, y - cy) <= r, colour)

    def ring(self, cx, cy, r, width, colour):
        self.paint(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2, colour)


def head(tip, angle, size):
    # A triangle pointing along angle (degrees, 0 up, clockwise) with its tip at tip.
    a = math.radians(angle)
    ux, uy = math.sin(a), -math.cos(a)
    bx, by = tip[0] - ux * size, tip[1] - uy * size
    nx, ny = -uy, ux
    return [tip, (bx + nx * size * 0.62, by + ny * size * 0.62), (bx - nx * size * 0.62, by - ny * size * 0.62)]


def arrow(cell, path, width=9, head_size=17):
    # path ends at the arrow's tip; the head points along the last segment.
    (ax, ay), (bx, by) = path[-2], path[-1]
    angle = math.degrees(math.atan2(bx - ax, -(by - ay)))
    a = math.radians(angle)
    stem_end = (bx - math.sin(a) * head_size * 0.7, by + math.cos(a) * head_size * 0.7)
    outline = path[:-1] + [stem_end]
    cell.polyline(outline, width + 4, EDGE)
    cell.polygon(head((bx + math.sin(a) * 2, by - math.cos(a) * 2), angle, head_size + 4), EDGE)
    cell.polyline(outline, width, ARROW)
    cell.polygon(head((bx, by), angle, head_size), ARROW)


def turn(angle, length=24):
    # Straight up from the bottom to the middle, then off at angle (degrees from straight on).
    cell = Cell()
    sharp = abs(angle) > 90
    mid = (30 - (8 if angle > 90 else -8 if angle < -90 else 0), 20 if sharp else 32)
    a = math.radians(angle)
    cell.polyline([(mid[0], 60), (mid[0], 4)], 12, ROAD)
    tip = (mid[0] + math.sin(a) * length, mid[1] - math.cos(a) * length)
    arrow(cell, [(mid[0], 58), mid, tip], 9, 14 if sharp else 17)
    return cell


def uturn():
    cell = Cell()
    cell.polyline([(36, 60), (36, 4)], 12, ROAD)
    cell.polyline([(24, 60), (24, 4)], 12, ROAD)
    # Up on the right, round the top and back down on the left.
    path = [(38, 58), (38, 22)] + [(30 + 8 * math.cos(math.radians(t)), 22 - 8 * math.sin(math.radians(t))) for t in range(0, 181, 15)]
    path += [(22, 40)]
    arrow(cell, path, 8, 15)
    return cell


def fork(side):
    cell = Cell()
    cell.polyline([(30, 60), (30, 34), (14, 4)], 12, ROAD)
    cell.polyline([(30, 34), (46, 4)], 12, ROAD)
    x = 46 if side > 0 else 14
    arrow(cell, [(30, 58), (30, 34), (x, 8)])
    return cell


def exit_ramp(side):
    cell = Cell()
    main = 38 if side < 0 else 22
    cell.polyline([(main, 60), (main, 0)], 16, ROAD)
    x0 = main + (-5 if side < 0 else 5)
    arrow(cell, [(x0, 58), (x0, 36), (x0 + side * 24, 10)], 8, 15)
    return cell


def receiver(cross):
    cell = Cell()
    cell.polygon([(20, 14), (40, 14), (40, 50), (20, 50)], BLACK)
    cell.polygon([(22, 16), (38, 16), (38, 48), (22, 48)], (200, 200, 210))
    cell.polygon([(24, 19), (36, 19), (36, 31), (24, 31)], (60, 90, 60))
    cell.polyline([(34, 14), (34, 4)], 3, BLACK)
    if cross:
        cell.polyline([(10, 10), (50, 50)], 6, RED)
        cell.polyline([(50, 10), (10, 50)], 6, RED)
    return cell


def waiting():
    # A satellite with waves towards the bottom-left.
    cell = Cell()
    cell.polygon([(30, 18), (42, 30), (30, 42), (18, 30)], (210, 210, 220))
    cell.polygon([(8, 8), (22, 22), (18, 26), (4, 12)], BLUE)
    cell.polygon([(38, 34), (52, 48), (48, 52), (34, 38)], BLUE)
    for r in (10, 17):
        cell.paint(lambda x, y, r=r: abs(math.hypot(x - 30, y - 30) - (r + 12)) <= 1.6 and x < 22 and y > 38, AMBER)
    return cell


def not_guiding():
    # A map pin without a route: the vehicle's place.
    cell = Cell()
    cell.disc(30, 24, 14, BLUE)
    cell.polygon([(18, 30), (42, 30), (30, 54)], BLUE)
    cell.disc(30, 24, 6, WHITE)
    return cell


def chequered(cell, x0, y0, w, h, n):
    cell.polyline([(x0, y0), (x0, 56)], 3, BLACK)
    for i in range(n):
        for j in range(2 * n // 3):
            colour = BLACK if (i + j) % 2 == 0 else WHITE
            cw, ch = w / n, h / (2 * n // 3)
            cell.polygon([(x0 + i * cw, y0 + j * ch), (x0 + (i + 1) * cw, y0 + j * ch), (x0 + (i + 1) * cw, y0 + (j + 1) * ch),
                          (x0 + i * cw, y0 + (j + 1) * ch)], colour)


def arriving():
    cell = Cell()
    chequered(cell, 16, 6, 30, 20, 6)
    return cell


def destination():
    cell = Cell()
    cell.polyline([(30, 60), (30, 40)], 12, ROAD)
    cell.disc(30, 38, 7, RED)
    chequered(cell, 30, 4, 22, 15, 6)
    return cell


def first():
    cell = Cell()
    cell.ring(30, 30, 22, 3, WHITE)
    cell.polygon([(30, 6), (36, 30), (24, 30)], RED)
    cell.polygon([(30, 54), (36, 30), (24, 30)], WHITE)
    return cell


def pictures():
    cells = [turn(0), turn(45), turn(90), turn(135, 30), uturn(), turn(-135, 30), turn(-90), turn(-45), fork(1), exit_ramp(-1),
             exit_ramp(1), receiver(True), waiting(), not_guiding(), arriving(), destination()]
    cells += [Cell() for _ in range(8)]
    cells.append(first())
    assert len(cells) == CELLS
    return cells


def png(path, cells):
    rows = b""
    for y in range(CELL):
        rows += b"\0" + b"".join(bytes(cell.px[y][x]) for cell in cells for x in range(CELL))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", CELL * CELLS, CELL, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


png("turns_794.png", pictures())
