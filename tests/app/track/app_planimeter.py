#!/usr/bin/env python3
# GeographicLib's polygon area and perimeter on the sphere of radius 6378137 m: stdin holds one
# "latitude longitude" (degrees) a line; prints the length of the line through them and the area
# of the polygon they close. The track dialog's reference for its totals.
import sys

from geographiclib.geodesic import Geodesic

sphere = Geodesic(6378137.0, 0.0)
polygon = sphere.Polygon()
line = sphere.Polygon(True)
for text in sys.stdin:
    if text.strip():
        lat, lon = (float(v) for v in text.split())
        polygon.AddPoint(lat, lon)
        line.AddPoint(lat, lon)
_, length, _ = line.Compute()
_, _, area = polygon.Compute(False, True)
print(repr(length))
print(repr(abs(area)))
