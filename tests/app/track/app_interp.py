#!/usr/bin/env python3
# numpy.interp of query points over known points: stdin holds lines "x y" of the known points,
# a line "-", then the query x values, one a line; prints one y a line (the nearest known value
# beyond the ends). The profiles' reference for their gap filling.
import sys

import numpy

known, queries, seen = [], [], False
for line in sys.stdin:
    line = line.strip()
    if line == "-":
        seen = True
    elif line:
        (queries if seen else known).append([float(v) for v in line.split()])
xs = [k[0] for k in known]
ys = [k[1] for k in known]
for y in numpy.interp([q[0] for q in queries], xs, ys):
    print(repr(float(y)))
