#!/usr/bin/env python3
# Makes the symbol sets of this folder, 16 and 24 pixels, magenta transparent:
# - the map's point pictures (map_features.png, map_features_large.png, 151 pictures): a white
#   sign on a rounded square in the colour of its group for points of interest and services,
#   hazards and navigation marks in their own shapes, and the marine templates whose placeholder
#   colours the map display replaces by a feature's colours: buoys (83-101: can, cone, sphere,
#   pillar, spar and barrel bodies in four bands yellow, cyan, red and green, a pale yellow
#   light with a blue rim on the lit ones) and beacons (a post in red under a topmark in blue
#   and green);
# - the waypoint symbols (symbols.png, symbols_large.png, 221 pictures) by picker group: marine,
#   services, recreation, markers, transport, places, aviation, navigation aids, numbers 0-19,
#   flags and pins.
# make_poi_symbols.py then draws its pictograms over the point pictures (map_symbols*.png), and
# make_symbol_sheet.sh puts the sets side by side in doc/. Run from this folder.
import math

from symbol_shapes import (BLACK, MAGENTA, RIM, WHITE, badge, digits, disc, ellipse, intersect, minus, moved, path,
                           poly, rect, regular, ring, star, strip, stroke, union, write_png)

FOOD = (214, 110, 20)
SHOP = (160, 60, 170)
HEALTH = (205, 30, 40)
TRANSPORT = (30, 95, 200)
LODGING = (20, 50, 130)
CULTURE = (135, 85, 40)
PUBLIC = (80, 90, 120)
NATURE = (40, 130, 50)
WATER = (20, 120, 190)
DANGER = (220, 40, 30)
GENERIC = (90, 90, 90)
RED, GREEN, BLUE, YELLOW = (210, 30, 30), (30, 150, 50), (30, 80, 210), (240, 200, 20)
ORANGE, VIOLET, CYAN, BROWN = (240, 130, 20), (140, 50, 170), (20, 180, 200), (120, 80, 40)
GREY, PINK, NAVY, LIME = (128, 128, 128), (230, 110, 160), (20, 40, 110), (150, 200, 40)

# ---- signs, in the unit square
ANCHOR = union(ring(0.5, 0.16, 0.09, 0.06), stroke(0.5, 0.24, 0.5, 0.86, 0.09), stroke(0.3, 0.36, 0.7, 0.36, 0.08),
               intersect(ring(0.5, 0.52, 0.36, 0.09), rect(0, 0.6, 1, 1)), poly((0.1, 0.62), (0.22, 0.5), (0.26, 0.68)),
               poly((0.9, 0.62), (0.78, 0.5), (0.74, 0.68)))
TENT = minus(poly((0.5, 0.12), (0.92, 0.86), (0.08, 0.86)), poly((0.5, 0.5), (0.62, 0.86), (0.38, 0.86)))
CROSS = union(rect(0.38, 0.12, 0.62, 0.88), rect(0.12, 0.38, 0.88, 0.62))
TREE = union(regular(0.5, 0.38, 0.34, 3), regular(0.5, 0.56, 0.38, 3), rect(0.43, 0.7, 0.57, 0.92))
MUG = union(minus(rect(0.22, 0.2, 0.62, 0.9), rect(0.3, 0.35, 0.54, 0.82)), ring(0.66, 0.52, 0.2, 0.09),
            rect(0.22, 0.14, 0.62, 0.28))
BAG = union(rect(0.2, 0.38, 0.8, 0.9), ring(0.5, 0.38, 0.2, 0.08))
PLANE = poly((0.46, 0.05), (0.54, 0.05), (0.58, 0.4), (0.95, 0.6), (0.95, 0.68), (0.58, 0.58), (0.56, 0.8), (0.7, 0.9),
             (0.7, 0.96), (0.3, 0.96), (0.3, 0.9), (0.44, 0.8), (0.42, 0.58), (0.05, 0.68), (0.05, 0.6), (0.42, 0.4))
WHEEL = union(ring(0.5, 0.45, 0.36, 0.08), stroke(0.14, 0.45, 0.86, 0.45, 0.06), stroke(0.5, 0.09, 0.5, 0.81, 0.06),
              stroke(0.25, 0.2, 0.75, 0.7, 0.06), stroke(0.75, 0.2, 0.25, 0.7, 0.06), poly((0.5, 0.45), (0.25, 0.95), (0.75, 0.95)))
WRENCH = union(stroke(0.3, 0.7, 0.62, 0.38, 0.14), minus(disc(0.7, 0.3, 0.2), union(rect(0.66, 0.05, 0.95, 0.28),
                                                                               disc(0.7, 0.3, 0.08))),
               disc(0.26, 0.74, 0.1))
CAR = union(poly((0.12, 0.55), (0.25, 0.3), (0.75, 0.3), (0.88, 0.55)), rect(0.06, 0.52, 0.94, 0.74),
            disc(0.27, 0.76, 0.11), disc(0.73, 0.76, 0.11))
CAR_CUT = minus(CAR, union(poly((0.3, 0.36), (0.48, 0.36), (0.48, 0.52), (0.22, 0.52)),
                            poly((0.52, 0.36), (0.7, 0.36), (0.78, 0.52), (0.52, 0.52))))
COINS = union(rect(0.12, 0.74, 0.62, 0.88), rect(0.12, 0.56, 0.62, 0.7), rect(0.12, 0.38, 0.62, 0.52),
              minus(disc(0.68, 0.3, 0.24), disc(0.68, 0.3, 0.12)))
MASKS = union(minus(ellipse(0.36, 0.42, 0.26, 0.3), union(disc(0.27, 0.36, 0.06), disc(0.45, 0.36, 0.06),
                                                         intersect(ring(0.36, 0.48, 0.14, 0.05), rect(0, 0.5, 1, 1)))),
              minus(ellipse(0.66, 0.6, 0.24, 0.28), union(disc(0.58, 0.54, 0.05), disc(0.74, 0.54, 0.05))))
PUMP = union(minus(rect(0.2, 0.15, 0.6, 0.88), rect(0.28, 0.24, 0.52, 0.42)), stroke(0.62, 0.4, 0.78, 0.55, 0.09),
             stroke(0.78, 0.55, 0.78, 0.8, 0.09))
FORK = union(stroke(0.3, 0.12, 0.3, 0.88, 0.1), rect(0.18, 0.12, 0.42, 0.4), stroke(0.7, 0.12, 0.7, 0.88, 0.1),
             poly((0.62, 0.12), (0.78, 0.12), (0.78, 0.55), (0.62, 0.5)))
BED = union(rect(0.1, 0.5, 0.9, 0.68), rect(0.1, 0.25, 0.2, 0.85), rect(0.8, 0.6, 0.9, 0.85), disc(0.34, 0.42, 0.1),
            rect(0.48, 0.36, 0.9, 0.5))
FILM = union(minus(rect(0.12, 0.22, 0.88, 0.78), union(*[rect(0.18 + 0.17 * k, 0.27, 0.26 + 0.17 * k, 0.34) for k in range(4)],
                                                    *[rect(0.18 + 0.17 * k, 0.66, 0.26 + 0.17 * k, 0.73) for k in range(4)])))
COLUMNS = union(poly((0.1, 0.34), (0.5, 0.1), (0.9, 0.34)), rect(0.15, 0.8, 0.85, 0.9), rect(0.22, 0.38, 0.32, 0.76),
                rect(0.45, 0.38, 0.55, 0.76), rect(0.68, 0.38, 0.78, 0.76))
ENVELOPE = union(minus(rect(0.12, 0.25, 0.88, 0.75), rect(0.2, 0.33, 0.8, 0.67)), stroke(0.14, 0.28, 0.5, 0.55, 0.09),
                 stroke(0.86, 0.28, 0.5, 0.55, 0.09))
CAP = union(poly((0.05, 0.4), (0.5, 0.18), (0.95, 0.4), (0.5, 0.62)), rect(0.28, 0.5, 0.72, 0.78),
            stroke(0.88, 0.42, 0.88, 0.75, 0.07))
BASKET = union(poly((0.08, 0.4), (0.92, 0.4), (0.8, 0.86), (0.2, 0.86)), intersect(ring(0.5, 0.42, 0.3, 0.08), rect(0, 0, 1, 0.42)))
PAW = union(ellipse(0.5, 0.66, 0.22, 0.18), disc(0.24, 0.42, 0.09), disc(0.4, 0.26, 0.09), disc(0.6, 0.26, 0.09),
            disc(0.76, 0.42, 0.09))
BOOK = union(poly((0.1, 0.22), (0.46, 0.3), (0.46, 0.88), (0.1, 0.8)), poly((0.9, 0.22), (0.54, 0.3), (0.54, 0.88), (0.9, 0.8)))
TABLE = union(rect(0.12, 0.34, 0.88, 0.44), stroke(0.3, 0.44, 0.18, 0.88, 0.08), stroke(0.7, 0.44, 0.82, 0.88, 0.08),
              rect(0.06, 0.6, 0.94, 0.68))
BUS = union(minus(rect(0.2, 0.08, 0.8, 0.8), union(rect(0.28, 0.18, 0.72, 0.46), disc(0.33, 0.64, 0.07), disc(0.67, 0.64, 0.07))),
            rect(0.22, 0.8, 0.34, 0.94), rect(0.66, 0.8, 0.78, 0.94))
BOAT = union(poly((0.08, 0.58), (0.92, 0.58), (0.76, 0.8), (0.22, 0.8)), poly((0.5, 0.1), (0.5, 0.54), (0.2, 0.54)),
             poly((0.55, 0.2), (0.55, 0.54), (0.8, 0.54)))
RAMP = union(poly((0.1, 0.5), (0.62, 0.5), (0.52, 0.64), (0.2, 0.64)), poly((0.36, 0.16), (0.36, 0.46), (0.16, 0.46)),
             poly((0.05, 0.9), (0.95, 0.62), (0.95, 0.9)))
DAM = union(poly((0.35, 0.2), (0.6, 0.2), (0.72, 0.88), (0.35, 0.88)),
            *[stroke(0.05, y, 0.3, y, 0.07) for y in (0.35, 0.55, 0.75)])
WARNING = minus(poly((0.5, 0.06), (0.96, 0.9), (0.04, 0.9)), minus(poly((0.5, 0.24), (0.82, 0.8), (0.18, 0.8)),
                                                                   union(rect(0.45, 0.38, 0.55, 0.62), disc(0.5, 0.7, 0.05))))
DROP = union(poly((0.5, 0.08), (0.76, 0.56), (0.24, 0.56)), disc(0.5, 0.6, 0.26))
FISH = union(ellipse(0.44, 0.5, 0.32, 0.2), poly((0.7, 0.5), (0.95, 0.28), (0.95, 0.72)))
FISH_EYE = minus(FISH, disc(0.28, 0.45, 0.05))
GOLF = union(stroke(0.38, 0.1, 0.38, 0.86, 0.07), poly((0.4, 0.1), (0.8, 0.22), (0.4, 0.36)), ellipse(0.45, 0.88, 0.34, 0.07))
WC = union(disc(0.28, 0.18, 0.09), poly((0.16, 0.32), (0.4, 0.32), (0.4, 0.62), (0.16, 0.62)), rect(0.19, 0.6, 0.37, 0.9),
           disc(0.72, 0.18, 0.09), poly((0.72, 0.3), (0.9, 0.7), (0.54, 0.7)), rect(0.64, 0.68, 0.8, 0.9),
           rect(0.48, 0.1, 0.52, 0.92))
PARKING = union(rect(0.26, 0.12, 0.4, 0.88), minus(disc(0.5, 0.36, 0.26), union(disc(0.5, 0.36, 0.12), rect(0.0, 0.0, 0.4, 1.0))),
                rect(0.26, 0.1, 0.5, 0.24), rect(0.26, 0.48, 0.5, 0.62))
PHONE = union(path([(0.22, 0.18), (0.16, 0.3), (0.3, 0.62), (0.62, 0.86), (0.78, 0.82)], 0.14), disc(0.24, 0.18, 0.1),
              disc(0.8, 0.8, 0.1))
MOUNTAIN = union(poly((0.02, 0.86), (0.36, 0.26), (0.56, 0.6), (0.68, 0.44), (0.98, 0.86)))
SHOWER = union(stroke(0.2, 0.12, 0.2, 0.3, 0.07), path([(0.2, 0.14), (0.62, 0.14), (0.62, 0.26)], 0.07),
               intersect(disc(0.62, 0.42, 0.2), rect(0, 0, 1, 0.42)),
               *[stroke(x, 0.54, x + dx, 0.88, 0.05) for x, dx in ((0.48, -0.1), (0.62, 0.0), (0.76, 0.1))])
SNOW = union(*[stroke(0.5 - 0.4 * math.sin(a), 0.5 - 0.4 * math.cos(a), 0.5 + 0.4 * math.sin(a), 0.5 + 0.4 * math.cos(a), 0.08)
               for a in (0, math.pi / 3, 2 * math.pi / 3)], disc(0.5, 0.5, 0.1))
WRECK = union(poly((0.06, 0.5), (0.94, 0.5), (0.78, 0.72), (0.22, 0.72)), stroke(0.3, 0.5, 0.18, 0.16, 0.07),
              stroke(0.62, 0.5, 0.74, 0.22, 0.07), *[stroke(x, 0.82, x + 0.16, 0.82, 0.05) for x in (0.1, 0.42, 0.74)])
WAVES = union(*[path([(0.08 + 0.14 * k, y + (0.06 if k % 2 else -0.06)) for k in range(7)], 0.08) for y in (0.32, 0.56, 0.8)])
INFO = union(disc(0.5, 0.2, 0.1), rect(0.38, 0.36, 0.6, 0.84), rect(0.3, 0.36, 0.6, 0.44), rect(0.3, 0.78, 0.7, 0.88))
EXIT = union(stroke(0.3, 0.9, 0.3, 0.5, 0.14), stroke(0.3, 0.5, 0.62, 0.2, 0.14), poly((0.5, 0.1), (0.82, 0.08), (0.78, 0.4)))
ROCK = union(stroke(0.2, 0.5, 0.8, 0.5, 0.1), stroke(0.5, 0.2, 0.5, 0.8, 0.1), disc(0.3, 0.3, 0.05), disc(0.7, 0.3, 0.05),
             disc(0.3, 0.7, 0.05), disc(0.7, 0.7, 0.05))
DOTTED = union(*[disc(0.5 + 0.38 * math.cos(a), 0.5 + 0.38 * math.sin(a), 0.07) for a in [k * math.pi / 5 for k in range(10)]],
               disc(0.5, 0.5, 0.12))
TRUCK = union(rect(0.06, 0.3, 0.6, 0.7), poly((0.62, 0.42), (0.82, 0.42), (0.94, 0.56), (0.94, 0.7), (0.62, 0.7)),
              disc(0.22, 0.74, 0.1), disc(0.78, 0.74, 0.1))
TOLL = union(rect(0.1, 0.2, 0.3, 0.9), stroke(0.3, 0.36, 0.95, 0.36, 0.1), *[rect(x, 0.31, x + 0.08, 0.41) for x in (0.44, 0.68)])
TOOLS = union(stroke(0.2, 0.8, 0.8, 0.2, 0.12), stroke(0.2, 0.2, 0.8, 0.8, 0.12), disc(0.2, 0.2, 0.12), disc(0.8, 0.2, 0.12))
TIDE = union(WAVES, stroke(0.5, 0.06, 0.5, 0.5, 0.08), poly((0.36, 0.2), (0.64, 0.2), (0.5, 0.04)))
HELI = union(rect(0.22, 0.15, 0.36, 0.85), rect(0.64, 0.15, 0.78, 0.85), rect(0.22, 0.43, 0.78, 0.57))
LIFEBUOY = union(minus(ring(0.5, 0.5, 0.42, 0.16), union(rect(0.44, 0, 0.56, 1), rect(0, 0.44, 1, 0.56))))
LIGHT = union(poly((0.4, 0.3), (0.6, 0.3), (0.68, 0.92), (0.32, 0.92)), rect(0.36, 0.16, 0.64, 0.3),
              poly((0.5, 0.22), (0.96, 0.06), (0.96, 0.38)), poly((0.5, 0.22), (0.04, 0.06), (0.04, 0.38)))
SUMMIT = poly((0.5, 0.1), (0.92, 0.86), (0.08, 0.86))
STADIUM = union(ring(0.5, 0.5, 0.42, 0.12), ellipse(0.5, 0.5, 0.2, 0.14))
PIN = union(ellipse(0.5, 0.2, 0.16, 0.12), rect(0.42, 0.2, 0.58, 0.55), poly((0.42, 0.55), (0.58, 0.55), (0.5, 0.95)))
DUMBBELL = union(rect(0.2, 0.44, 0.8, 0.56), rect(0.1, 0.26, 0.24, 0.74), rect(0.76, 0.26, 0.9, 0.74))
HOOK = union(stroke(0.5, 0.08, 0.5, 0.56, 0.1), intersect(ring(0.38, 0.6, 0.22, 0.1), rect(0, 0.56, 1, 1)),
             stroke(0.16, 0.6, 0.2, 0.48, 0.1))
HOUSE = union(poly((0.06, 0.5), (0.5, 0.1), (0.94, 0.5)), minus(rect(0.18, 0.48, 0.82, 0.9), rect(0.42, 0.64, 0.58, 0.9)))
CHURCH = union(rect(0.46, 0.04, 0.54, 0.36), rect(0.36, 0.12, 0.64, 0.2), poly((0.2, 0.56), (0.5, 0.32), (0.8, 0.56)),
               minus(rect(0.26, 0.54, 0.74, 0.92), rect(0.44, 0.7, 0.56, 0.92)))
CASTLE = minus(union(rect(0.12, 0.3, 0.88, 0.9), *[rect(x, 0.14, x + 0.14, 0.3) for x in (0.12, 0.43, 0.74)]),
               intersect(disc(0.5, 0.74, 0.14), rect(0, 0.6, 1, 0.9)))
FACTORY = union(poly((0.06, 0.9), (0.06, 0.5), (0.3, 0.36), (0.3, 0.5), (0.54, 0.36), (0.54, 0.5), (0.78, 0.36),
                     (0.78, 0.1), (0.9, 0.1), (0.9, 0.9)))
GRAVE = union(rect(0.26, 0.8, 0.74, 0.92), minus(union(rect(0.32, 0.34, 0.68, 0.8), disc(0.5, 0.34, 0.18)), CROSS_SMALL := union(
    rect(0.46, 0.3, 0.54, 0.66), rect(0.38, 0.4, 0.62, 0.48))))
TOWER = union(poly((0.4, 0.1), (0.6, 0.1), (0.72, 0.92), (0.28, 0.92)), stroke(0.5, 0.02, 0.5, 0.12, 0.06))
WELL = union(minus(rect(0.2, 0.56, 0.8, 0.9), rect(0.3, 0.66, 0.7, 0.9)), rect(0.2, 0.2, 0.28, 0.56), rect(0.72, 0.2, 0.8, 0.56),
             poly((0.1, 0.22), (0.5, 0.06), (0.9, 0.22)))
BRIDGE = union(rect(0.04, 0.4, 0.96, 0.5), intersect(ring(0.5, 0.95, 0.4, 0.1), rect(0, 0.5, 1, 1)),
               rect(0.04, 0.5, 0.12, 0.9), rect(0.88, 0.5, 0.96, 0.9))
TRAIN = union(minus(union(rect(0.22, 0.12, 0.78, 0.76), disc(0.5, 0.14, 0.28)), union(rect(0.3, 0.22, 0.7, 0.44),
                                                                                    disc(0.35, 0.62, 0.06), disc(0.65, 0.62, 0.06))),
              stroke(0.3, 0.78, 0.18, 0.94, 0.08), stroke(0.7, 0.78, 0.82, 0.94, 0.08))
BIKE = union(ring(0.24, 0.66, 0.18, 0.07), ring(0.76, 0.66, 0.18, 0.07),
             path([(0.24, 0.66), (0.42, 0.36), (0.68, 0.36), (0.76, 0.66)], 0.07), path([(0.42, 0.36), (0.5, 0.66), (0.68, 0.36)], 0.07),
             stroke(0.36, 0.28, 0.5, 0.28, 0.07))
WALKER = union(disc(0.52, 0.14, 0.1), path([(0.5, 0.28), (0.46, 0.58)], 0.12), path([(0.46, 0.58), (0.3, 0.9)], 0.1),
               path([(0.46, 0.58), (0.66, 0.9)], 0.1), path([(0.26, 0.48), (0.48, 0.32), (0.7, 0.5)], 0.08))
SWIMMER = union(disc(0.74, 0.3, 0.1), path([(0.2, 0.5), (0.5, 0.38), (0.66, 0.5)], 0.1),
                *[path([(0.06 + 0.14 * k, 0.74 + (0.05 if k % 2 else -0.05)) for k in range(7)], 0.08)])
HORSE = union(ellipse(0.46, 0.5, 0.28, 0.14), poly((0.66, 0.44), (0.86, 0.16), (0.94, 0.26), (0.76, 0.52)),
              *[stroke(x, 0.56, x, 0.9, 0.07) for x in (0.24, 0.36, 0.56, 0.68)])
TRAILHEAD = union(rect(0.18, 0.1, 0.26, 0.92), poly((0.26, 0.14), (0.86, 0.28), (0.26, 0.44)))
CAMERA = minus(union(rect(0.08, 0.3, 0.92, 0.82), rect(0.34, 0.2, 0.62, 0.32)), ring(0.5, 0.56, 0.2, 0.06))
FERRY = union(poly((0.04, 0.58), (0.96, 0.58), (0.82, 0.78), (0.16, 0.78)), rect(0.22, 0.38, 0.78, 0.58),
              rect(0.34, 0.24, 0.5, 0.38), WAVES_LOW := path([(0.06 + 0.14 * k, 0.9 + (0.04 if k % 2 else -0.04)) for k in range(7)], 0.06))
TRAFFIC = union(minus(rect(0.32, 0.06, 0.68, 0.94), union(disc(0.5, 0.22, 0.1), disc(0.5, 0.5, 0.1), disc(0.5, 0.78, 0.1))))
TUNNEL = minus(union(rect(0.06, 0.4, 0.94, 0.92), disc(0.5, 0.42, 0.44)), intersect(union(rect(0.24, 0.46, 0.76, 0.92),
                                                                                      disc(0.5, 0.48, 0.26)), rect(0, 0, 1, 0.92)))
CITY_BIG = union(ring(0.5, 0.5, 0.4, 0.12), disc(0.5, 0.5, 0.16))
CITY = disc(0.5, 0.5, 0.34)
DOT = disc(0.5, 0.5, 0.2)
FOREST = union(TREE)
WAVE_DROP = union(DROP)
MINE = union(stroke(0.16, 0.84, 0.76, 0.24, 0.1), stroke(0.84, 0.84, 0.24, 0.24, 0.1),
             intersect(ring(0.5, 0.5, 0.42, 0.1), rect(0, 0, 1, 0.3)))
FARM = union(poly((0.06, 0.42), (0.5, 0.1), (0.94, 0.42)), minus(rect(0.14, 0.42, 0.86, 0.9),
                                                                  union(stroke(0.34, 0.56, 0.66, 0.86, 0.06), stroke(0.66, 0.56, 0.34, 0.86, 0.06))))
RADIO = union(TOWER, intersect(ring(0.5, 0.2, 0.3, 0.06), rect(0, 0, 0.3, 1)), intersect(ring(0.5, 0.2, 0.3, 0.06), rect(0.7, 0, 1, 1)))
BELL = union(poly((0.3, 0.3), (0.7, 0.3), (0.84, 0.76), (0.16, 0.76)), disc(0.5, 0.3, 0.2), disc(0.5, 0.84, 0.08),
             disc(0.5, 0.1, 0.06))
DIVER = union(minus(rect(0.06, 0.14, 0.94, 0.86), stroke(0.06, 0.14, 0.94, 0.86, 0.2)))
NO_ANCHOR = union(ANCHOR)
PARACHUTE = union(intersect(disc(0.5, 0.5, 0.42), rect(0, 0, 1, 0.42)), stroke(0.1, 0.42, 0.5, 0.84, 0.05),
                  stroke(0.9, 0.42, 0.5, 0.84, 0.05), stroke(0.5, 0.42, 0.5, 0.84, 0.05), disc(0.5, 0.86, 0.07))
GLIDER = union(stroke(0.04, 0.5, 0.96, 0.5, 0.08), poly((0.42, 0.4), (0.58, 0.4), (0.56, 0.7), (0.44, 0.7)),
               stroke(0.36, 0.76, 0.64, 0.76, 0.06), disc(0.5, 0.42, 0.08))
VOR = union(regular(0.5, 0.5, 0.44, 6), )
VOR_CUT = minus(VOR, disc(0.5, 0.5, 0.3))
NDB = union(disc(0.5, 0.5, 0.14), *[disc(0.5 + r * math.cos(a), 0.5 + r * math.sin(a), 0.045)
                                     for r in (0.26, 0.38) for a in [k * math.pi / 6 for k in range(12)]])
OBSTACLE = union(poly((0.5, 0.06), (0.66, 0.9), (0.34, 0.9)), disc(0.5, 0.9, 0.08))
SEAPLANE = union(PLANE)
TAXI = union(CAR_CUT, rect(0.4, 0.16, 0.6, 0.3))
CARWASH = union(CAR_CUT, *[disc(x, 0.12, 0.06) for x in (0.3, 0.5, 0.7)])
RAIL_X = union(stroke(0.16, 0.16, 0.84, 0.84, 0.12), stroke(0.84, 0.16, 0.16, 0.84, 0.12))
PIZZA = minus(poly((0.5, 0.92), (0.12, 0.14), (0.88, 0.14)), union(disc(0.44, 0.36, 0.06), disc(0.6, 0.3, 0.05), disc(0.52, 0.56, 0.06)))
BURGER = union(intersect(disc(0.5, 0.5, 0.4), rect(0, 0, 1, 0.42)), rect(0.1, 0.48, 0.9, 0.56), rect(0.12, 0.62, 0.88, 0.82))
MEDIC = union(CROSS)
ATM = union(COINS)
SKIS = union(stroke(0.26, 0.08, 0.74, 0.92, 0.08), stroke(0.74, 0.08, 0.26, 0.92, 0.08))
AMUSEMENT = union(WHEEL)
THEATRE = union(MASKS)

# ---- the map's point pictures


def navaid(shape_index, colour):
    shapes = [regular(0.5, 0.54, 0.42, 3), rect(0.16, 0.16, 0.84, 0.84), regular(0.5, 0.5, 0.46, 4), disc(0.5, 0.5, 0.4)]
    s = shapes[shape_index % 4]
    return [(moved(s, 0, 0, 1.08), RIM), (moved(s, 0, 0, 0.86), colour)]


NAVAID_COLOURS = [RED, GREEN, WHITE, YELLOW, BLACK, ORANGE]

# Buoy placeholders of the map display: four body bands, and the light.
BODY = [(255, 255, 0), (0, 255, 255), (255, 0, 0), (0, 255, 0)]
LIGHT_A = (255, 255, 128)
LIGHT_B = (0, 0, 255)
BEACON = [(0, 0, 255), (0, 255, 0), (255, 0, 0)]
UNLIT = {84, 89, 91, 94, 96, 99, 101}
RECOLOURED_BEACONS = {102, 103, 104, 105, 107, 112, 122, 129, 130, 131, 132, 133, 136}


def buoy(i):
    """A buoy body of one of six forms in the four placeholder bands, with its light."""
    form = (i - 83) % 6
    # Each body with its top and bottom: the bands divide its own height, the top band (the
    # narrowest part of most forms) the largest, so that every band keeps whole pixels at 16.
    bodies = [
        (rect(0.3, 0.38, 0.7, 0.9), 0.38, 0.9),                                          # can
        (poly((0.5, 0.24), (0.8, 0.92), (0.2, 0.92)), 0.24, 0.92),                       # cone
        (union(disc(0.5, 0.64, 0.27), rect(0.3, 0.84, 0.7, 0.92)), 0.37, 0.92),          # sphere
        (poly((0.4, 0.3), (0.6, 0.3), (0.72, 0.9), (0.28, 0.9)), 0.3, 0.9),              # pillar
        (rect(0.4, 0.26, 0.6, 0.92), 0.26, 0.92),                                        # spar
        (union(ellipse(0.5, 0.6, 0.3, 0.24), rect(0.22, 0.6, 0.78, 0.94)), 0.36, 0.94),  # barrel
    ]
    body, top, bottom = bodies[form]
    cuts = [top + (bottom - top) * f for f in (0, 0.4, 0.6, 0.8, 1)]
    layers = [(body, BODY[0])]
    for k in range(1, 4):
        layers.append((intersect(body, rect(0, cuts[k], 1, cuts[k + 1] + 0.001)), BODY[k]))
    if i not in UNLIT:
        layers.append((disc(0.78, 0.18, 0.18), LIGHT_B))
        layers.append((disc(0.78, 0.18, 0.12), LIGHT_A))
    return layers


def beacon(i):
    """A post under a topmark of one of eight forms: left half blue, right half green."""
    form = (i - 102) % 8
    tops = [
        regular(0.5, 0.26, 0.22, 3),                                           # cone up
        regular(0.5, 0.22, 0.22, 3, math.pi),                                  # cone down
        union(regular(0.5, 0.16, 0.15, 3), regular(0.5, 0.36, 0.15, 3)),      # two cones up
        disc(0.5, 0.22, 0.18),                                                 # sphere
        union(stroke(0.32, 0.06, 0.68, 0.4, 0.1), stroke(0.68, 0.06, 0.32, 0.4, 0.1)),  # cross
        rect(0.32, 0.06, 0.68, 0.4),                                           # board
        union(regular(0.5, 0.12, 0.13, 3), regular(0.5, 0.34, 0.13, 3, math.pi)),  # cones point to point
        regular(0.5, 0.23, 0.2, 4),                                            # diamond
    ]
    top = tops[form]
    return [(union(rect(0.44, 0.38, 0.56, 0.94), rect(0.3, 0.88, 0.7, 0.96), top), BEACON[2]),
            (intersect(top, rect(0, 0, 0.5, 1)), BEACON[0]), (intersect(top, rect(0.5, 0, 1, 1)), BEACON[1])]


def light(colour):
    """A light in a colour of its own: a tower under a flare."""
    return [(union(poly((0.5, 0.02), (0.96, 0.3), (0.5, 0.5), (0.04, 0.3)), poly((0.38, 0.42), (0.62, 0.42), (0.7, 0.96), (0.3, 0.96))), RIM),
            (poly((0.5, 0.08), (0.88, 0.3), (0.5, 0.44), (0.12, 0.3)), colour),
            (poly((0.42, 0.46), (0.58, 0.46), (0.64, 0.92), (0.36, 0.92)), WHITE),
            (rect(0.4, 0.6, 0.6, 0.7), RED)]


FEATURE_SIGNS = {
    0: (GENERIC, DOT, "disc"), 1: (GENERIC, DOT, "disc"), 2: (WATER, ANCHOR), 3: (LODGING, TENT), 4: (HEALTH, CROSS),
    5: (NATURE, TREE), 6: (FOOD, MUG), 7: (SHOP, BAG), 8: (TRANSPORT, PLANE), 9: (CULTURE, WHEEL), 10: (TRANSPORT, WRENCH),
    11: (TRANSPORT, CAR_CUT), 12: (PUBLIC, COINS), 13: (CULTURE, MASKS), 14: (TRANSPORT, PUMP), 15: (FOOD, FORK),
    16: (LODGING, BED), 17: (CULTURE, FILM), 18: (CULTURE, COLUMNS), 19: (SHOP, BASKET), 20: (PUBLIC, ENVELOPE),
    21: (PUBLIC, CAP), 22: (SHOP, BAG), 23: (NATURE, PAW), 24: (CULTURE, BOOK), 25: (NATURE, TABLE), 26: (TRANSPORT, BUS),
    27: (WATER, RAMP), 28: (WATER, DAM), 29: (DANGER, WARNING, "plain"), 30: (WATER, DROP), 31: (WATER, FISH_EYE),
    32: (NATURE, GOLF), 33: (PUBLIC, WC), 34: (TRANSPORT, PARKING), 35: (PUBLIC, PHONE), 36: (NATURE, MOUNTAIN),
    37: (PUBLIC, SHOWER), 38: (TRANSPORT, SNOW), 39: (WATER, WRECK), 40: (WATER, WAVES), 63: (TRANSPORT, INFO),
    64: (NATURE, EXIT), 65: (DANGER, WRECK), 66: (DANGER, ROCK), 67: (DANGER, DOTTED), 68: (DANGER, WRECK),
    69: (DANGER, DOTTED), 70: (DANGER, ROCK), 71: (DANGER, WARNING, "plain"), 72: (DANGER, WAVES), 73: (DANGER, FISH),
    74: (TRANSPORT, TRUCK), 75: (TRANSPORT, TOLL), 76: (GENERIC, DOT), 77: (WATER, BOAT), 78: (WATER, LIFEBUOY),
    79: (PUBLIC, TOOLS), 80: (WATER, TIDE), 81: (TRANSPORT, HELI), 82: (WATER, RADIO), 113: (WATER, LIFEBUOY),
    135: (WATER, ANCHOR, "disc"), 137: (PUBLIC, TOOLS), 143: (NATURE, SUMMIT, "plain"), 144: (CULTURE, star(0.5, 0.52, 0.46)),
    145: (CULTURE, STADIUM), 146: (CULTURE, PIN), 147: (CULTURE, DUMBBELL), 148: (PUBLIC, COLUMNS), 149: (TRANSPORT, CAR_CUT),
    150: (TRANSPORT, HOOK),
}
# Marine points of other kinds (0x103 and 0x107): facilities on a water badge.
for n, sign in zip((106, 108, 109, 110, 111, 120, 121, 123, 124, 125, 126, 127, 128, 134, 141, 142),
                   (ANCHOR, BOAT, LIFEBUOY, FISH_EYE, WRECK, BELL, RADIO, DIVER, PUMP, RAMP, WAVES, DOTTED, ROCK, TIDE, LIGHT,
                    WARNING)):
    FEATURE_SIGNS[n] = (WATER, sign)
LIGHT_PICTURES = {114: YELLOW, 115: RED, 116: GREEN, 117: WHITE, 118: YELLOW, 119: ORANGE, 138: BLUE, 139: VIOLET,
                  140: CYAN}


def feature_picture(i):
    if 83 <= i <= 101:
        return buoy(i)
    if i in LIGHT_PICTURES:
        return light(LIGHT_PICTURES[i])
    if 41 <= i <= 62 or i == 47:
        k = i - 41
        return navaid(k, NAVAID_COLOURS[(k // 4) % len(NAVAID_COLOURS)])
    if i in FEATURE_SIGNS:
        entry = FEATURE_SIGNS[i]
        colour, sign = entry[0], entry[1]
        form = entry[2] if len(entry) > 2 else "square"
        if form == "plain":
            return [(moved(sign, 0, 0, 1.1), RIM), (sign, colour)]
        return badge(colour, sign, shape=form)
    if 102 <= i <= 136:
        return beacon(i)
    return badge(GENERIC, DOT)


# ---- the waypoint symbols by picker group (the codes of each group in the picker's order)
GROUPS = {
    "marine": ([61, 149, 49, 50, 152, 153, 68, 55, 117, 118, 48, 47, 46, 105, 38, 84, 40, 41, 106, 57, 95, 99, 67], WATER,
               [ANCHOR, NO_ANCHOR, BELL, RAMP, BOAT, FERRY, DIVER, FISH_EYE, LIGHT, LIFEBUOY, WRECK, ROCK, DOTTED, WAVES,
                PUMP, TIDE, RADIO, SWIMMER, FISH, BUOY_SIGN := union(poly((0.5, 0.1), (0.78, 0.86), (0.22, 0.86))), DAM,
                WARNING, SHOWER]),
    "services": ([8, 89, 39, 42, 44, 45, 62, 75, 76, 154, 91, 92, 98, 103, 63, 66], PUBLIC,
                 [COINS, MUG, PUMP, FORK, BED, BAG, ENVELOPE, PHONE, PARKING, WC, PIZZA, BURGER, WRENCH, CAR_CUT, MEDIC,
                  BASKET]),
    "recreation": ([6, 11, 13, 77, 82, 58, 87, 59, 74, 78, 79, 90, 80, 86, 73, 81, 88], NATURE,
                   [TREE, TABLE, TENT, SWIMMER, SKIS, GOLF, FISH_EYE, PAW, MASKS, FILM, COLUMNS, AMUSEMENT, CAMERA,
                    TRAILHEAD, BIKE, HORSE, STADIUM]),
    "transport": ([43, 151, 139, 83, 10, 85, 94, 96, 1, 69, 70, 71, 72, 64, 56, 97, 101, 102, 60, 111, 112], TRANSPORT,
                  [CAR_CUT, BUS, TRAIN, PLANE, BRIDGE, FERRY, TRUCK, BIKE, WALKER, EXIT, TUNNEL, TOLL, TRAFFIC, TAXI,
                   PARKING, RAIL_X, CARWASH, HELI, PUMP, WRENCH, INFO]),
    "places": ([0, 155, 161, 162, 37, 163, 157, 7, 150, 4, 5, 20, 51, 100, 104, 158, 159, 160, 164, 14, 19, 52, 53, 54, 93],
               CULTURE,
               [HOUSE, CITY_BIG, CITY, DOT, CHURCH, CASTLE, GRAVE, FACTORY, FARM, MINE, TOWER, SUMMIT, FOREST, WAVE_DROP,
                WELL, CAP, CROSS, COLUMNS, BOOK, MOUNTAIN, STADIUM, RADIO, HOUSE, CHURCH, star(0.5, 0.52, 0.46)]),
    "aviation": ([107, 108, 109, 110, 113, 114, 115, 116], NAVY,
                 [PLANE, HELI, VOR_CUT, NDB, SEAPLANE, GLIDER, PARACHUTE, OBSTACLE]),
}
MARKER_COLOURS = [RED, GREEN, BLUE, YELLOW, ORANGE, VIOLET]
MARKER_CODES = [18, 140, 143, 3, 220, 16, 172, 146, 165, 169, 142, 145, 2, 219, 15, 173, 148, 166, 170, 141, 144, 168,
                218, 175, 174, 147, 167, 171, 35, 65]
NAVAID_CODES = [21, 22, 23, 28, 24, 32, 31, 27, 25, 29, 26, 33, 30, 34, 17, 36, 156, 9, 12]
FLAG_CODES = [176, 179, 182, 185, 177, 180, 183, 186, 178, 181, 184, 187]
FLAG_COLOURS = [RED, GREEN, BLUE, YELLOW, ORANGE, VIOLET, CYAN, BROWN, BLACK, WHITE, PINK, LIME]
PIN_CODES = [188, 191, 194, 197, 200, 203, 206, 209, 212, 215, 189, 192, 195, 198, 201, 204, 207, 210, 213, 216,
             190, 193, 196, 199, 202, 205, 208, 211, 214, 217]
PIN_COLOURS = [RED, GREEN, BLUE, YELLOW, ORANGE, VIOLET, CYAN, BROWN, BLACK, WHITE]


def marker(k):
    """Five shapes (circle, square, triangle, diamond, star) in six colours."""
    shapes = [disc(0.5, 0.5, 0.4), rect(0.14, 0.14, 0.86, 0.86), regular(0.5, 0.56, 0.46, 3), regular(0.5, 0.5, 0.46, 4),
              star(0.5, 0.54, 0.48)]
    s = shapes[k // 6 % 5]
    return [(moved(s, 0, 0, 1.12), RIM), (s, MARKER_COLOURS[k % 6])]


def flag(colour):
    return [(union(rect(0.16, 0.06, 0.26, 0.96), rect(0.24, 0.08, 0.9, 0.56)), RIM), (rect(0.28, 0.12, 0.86, 0.52), colour)]


def pin(k):
    colour = PIN_COLOURS[k % 10]
    style = k // 10
    head = disc(0.5, 0.36, 0.3)
    layers = [(union(head, poly((0.28, 0.5), (0.72, 0.5), (0.5, 0.96))), RIM), (moved(union(head, poly((0.3, 0.5), (0.7, 0.5), (0.5, 0.9))), 0, 0, 0.86), colour)]
    if style == 1:
        layers.append((disc(0.5, 0.34, 0.11), WHITE))
    elif style == 2:
        layers.append((ring(0.5, 0.34, 0.16, 0.06), WHITE))
    return layers


def waypoint_pictures():
    pictures = [None] * 221
    for codes, colour, signs in GROUPS.values():
        for code, sign in zip(codes, signs):
            pictures[code] = badge(colour, sign)
    for k, code in enumerate(MARKER_CODES):
        pictures[code] = marker(k)
    # The default waypoint: a dot in a ring.
    pictures[18] = [(disc(0.5, 0.5, 0.44), RIM), (disc(0.5, 0.5, 0.36), WHITE), (disc(0.5, 0.5, 0.16), RED)]
    for k, code in enumerate(NAVAID_CODES):
        pictures[code] = navaid(k, NAVAID_COLOURS[k % len(NAVAID_COLOURS)])
    for n in range(20):
        text = str(n)
        pictures[119 + n] = [(disc(0.5, 0.5, 0.47), RIM), (disc(0.5, 0.5, 0.4), WHITE),
                             (digits(text, 0.3 if n < 10 else 0.18, 0.26, 0.7 if n < 10 else 0.82, 0.74), BLACK)]
    for code, colour in zip(FLAG_CODES, FLAG_COLOURS):
        pictures[code] = flag(colour)
    for k, code in enumerate(PIN_CODES):
        pictures[code] = pin(k)
    missing = [i for i, p in enumerate(pictures) if p is None]
    assert not missing, missing
    return pictures


if __name__ == "__main__":
    features = [feature_picture(i) for i in range(151)]
    waypoints = waypoint_pictures()
    for side, name in ((16, "map_features.png"), (24, "map_features_large.png")):
        write_png(name, side * len(features), side, strip(side, features))
    for side, name in ((16, "symbols.png"), (24, "symbols_large.png")):
        write_png(name, side * len(waypoints), side, strip(side, waypoints))
