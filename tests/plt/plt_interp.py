#!/usr/bin/env python3
# numpy.interp of the queries over the curve: stdin holds "n", n lines "x y", then query x
# values, one a line; prints one y a line. The plots' reference for their interpolation.
import sys

import numpy

lines = sys.stdin.read().split("\n")
n = int(lines[0])
xs, ys = zip(*((float(a), float(b)) for a, b in (lines[1 + i].split() for i in range(n))))
queries = [float(q) for q in lines[1 + n:] if q.strip()]
for y in numpy.interp(queries, xs, ys):
    print(repr(float(y)))
