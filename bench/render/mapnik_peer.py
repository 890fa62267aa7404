#!/usr/bin/python3
"""Mapnik's full redraw of the view bench_render_window draws first (Liechtenstein, Vaduz, 2 m a
pixel, 1920 x 1080), without labels, in the OpenStreetMap-style of tools/osm-reference: the
peer of the map window's full redraw. The map and its data source are made once; each render
reads the extract through GDAL's OSM driver as Mapnik's ogr input does.

    taskset -c 3 /usr/bin/python3 bench/render/mapnik_peer.py [RUNS]

Map data (c) OpenStreetMap contributors, ODbL.
"""
import math
import os
import statistics
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tools", "osm-reference"))
import mapnik  # noqa: E402
import render  # noqa: E402

EXTRACT = os.path.join(here, "..", "..", "..", "shared", "data", "osm", "liechtenstein-2013-08-03.osm.pbf")


def main(argv):
    runs = int(argv[0]) if argv else 7
    if not os.path.exists(EXTRACT):
        print("no Liechtenstein extract in ../shared/data/osm: skipped")
        return 0
    lat, lon, metres, width, height = 47.1410, 9.5215, 2.0, 1920, 1080
    srs = "+proj=merc +a=6378137 +b=6378137 +lat_ts=0 +lon_0=0 +x_0=0 +y_0=0 +k=1 +units=m +no_defs"
    m = render.build(EXTRACT, metres, render.DAY, False, srs)
    m.resize(width, height)
    stretch = 1 / math.cos(math.radians(lat))
    cx = math.radians(lon) * 6378137.0
    cy = math.log(math.tan(math.pi / 4 + math.radians(lat) / 2)) * 6378137.0
    hw, hh = width * metres * stretch / 2, height * metres * stretch / 2
    m.zoom_to_box(mapnik.Box2d(cx - hw, cy - hh, cx + hw, cy + hh))
    image = mapnik.Image(width, height)
    mapnik.render(m, image)  # the first, warming the source
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        mapnik.render(m, image)
        times.append((time.perf_counter() - start) * 1000)
    print("Mapnik, Liechtenstein (Vaduz) 1920 x 1080 at 2.00 m per pixel, no labels:")
    print("  full redraw, median %10.2f ms   (best %.2f ms, %d runs)" % (statistics.median(times), min(times), runs))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
