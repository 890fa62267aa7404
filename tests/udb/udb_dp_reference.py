#!/usr/bin/env python3
"""Independent Douglas-Peucker reference for the user-data tests.

Reads "lat lon" lines (signed 32-bit semicircles) from the file named first and prints the
indices of the points one pass keeps with the horizontal tolerance (metres) named second.
The deviation of a point from the chord A-B is taken along the chord's minor axis: the latitude
offset from the line for a chord that runs more east-west than north-south, else the longitude
offset scaled by the cosine of the farthest point's latitude; semicircles are 0.009330691929342794
metres each. The farthest point is the first one of the largest offset.
"""
import sys

import numpy as np

M_PER_SC = 0.009330691929342794
SC_PER_RAD = 683565275.5764323


def farthest(lat, lon, a, b):
    dlat = lat[b] - lat[a]
    dlon = lon[b] - lon[a]
    lon_major = dlat == 0 or abs(dlat) <= abs(dlon)
    dy = lat[a + 1:b] - lat[a]
    dx = lon[a + 1:b] - lon[a]
    if dlat == 0 and dlon == 0:
        off = np.hypot(dy, dx * np.cos(lat[a] / SC_PER_RAD))
    elif lon_major:
        off = np.abs(dy - dx * (dlat / dlon if dlat != 0 else 0.0))
    else:
        off = np.abs(dx - dy * (dlon / dlat))
    k = int(np.argmax(off))
    h = float(off[k])
    split = a + 1 + k
    if h > 0 and not lon_major and not (dlat == 0 and dlon == 0):
        h *= np.cos(lat[split] / SC_PER_RAD)
    return h * M_PER_SC, split


def dp(lat, lon, tol):
    keep = np.zeros(len(lat), dtype=bool)
    keep[0] = keep[-1] = True

    def rec(a, b):
        if b <= a + 1:
            return
        h, s = farthest(lat, lon, a, b)
        if h > tol:
            keep[s] = True
            rec(a, s)
            rec(s, b)

    sys.setrecursionlimit(100000)
    rec(0, len(lat) - 1)
    return np.nonzero(keep)[0]


def main():
    data = np.loadtxt(sys.argv[1], dtype=np.float64, ndmin=2)
    lat, lon = data[:, 0], data[:, 1]
    tol = float(sys.argv[2])
    kept = dp(lat, lon, tol)
    print(" ".join(str(int(i)) for i in kept))


if __name__ == "__main__":
    main()
