#!/usr/bin/env python3
"""Lists the points of a GPX file, one line each, as an independent reader sees them.

Usage: gpx_points.py etree|gpxpy|gpxpy-summary|fields FILE

Lines: "wpt", "rte", "trk" open a waypoint list entry, a route or a track; "rtept" and "trkpt"
(and "wpt") lines carry: lat lon ele time, where ele is a number or "-" and time is seconds since
1970 (UTC) or "-". "trkseg" opens a segment. Exit status 3 when gpxpy is wanted but missing.

gpxpy-summary prints the same lines with times to the microsecond, each "trkseg" line followed by
the segment's length in metres (gpxpy's haversine distance summed over its points), segments
without points left out, and at the end "bounds minlat minlon maxlat maxlon" of the tracks as
gpxpy's get_bounds gives them (no such line without a track point).

fields prints every waypoint and route point as "wpt" or "rtept", then name, sym, cmt, lat, lon,
ele and time (ISO text, "-" when absent), separated by tabs, with "rte" before each route; read by
gpxpy, or by xml.etree where gpxpy is not installed (the first line names the reader).
"""
import sys
from datetime import datetime, timezone


def seconds(dt):
    if dt is None:
        return "-"
    if dt.tzinfo is None:
        dt = dt.replace(tzinfo=timezone.utc)
    return str(int(dt.timestamp()))


def number(value):
    return "-" if value is None else repr(float(value))


def etree_points(path):
    import xml.etree.ElementTree as ET

    def local(tag):
        return tag.rsplit("}", 1)[-1]

    def child(elem, name):
        for c in elem:
            if local(c.tag) == name:
                return c
        return None

    def point(kind, elem):
        ele = child(elem, "ele")
        time = child(elem, "time")
        t = None
        if time is not None and time.text:
            t = datetime.fromisoformat(time.text.strip().replace("Z", "+00:00"))
        e = None
        if ele is not None and ele.text and ele.text.strip():
            e = float(ele.text)
        print(kind, repr(float(elem.get("lat"))), repr(float(elem.get("lon"))), number(e), seconds(t))

    root = ET.parse(path).getroot()
    for elem in root:
        if local(elem.tag) == "wpt":
            point("wpt", elem)
    for elem in root:
        if local(elem.tag) == "rte":
            print("rte")
            for p in elem:
                if local(p.tag) == "rtept":
                    point("rtept", p)
    for elem in root:
        if local(elem.tag) == "trk":
            print("trk")
            for seg in elem:
                if local(seg.tag) == "trkseg":
                    print("trkseg")
                    for p in seg:
                        if local(p.tag) == "trkpt":
                            point("trkpt", p)


def gpxpy_listing(path, summary):
    try:
        import gpxpy
        import gpxpy.geo
    except ImportError:
        sys.exit(3)
    with open(path, encoding="utf-8") as f:
        gpx = gpxpy.parse(f)

    def exact_seconds(dt):
        if dt is None:
            return "-"
        if dt.tzinfo is None:
            dt = dt.replace(tzinfo=timezone.utc)
        return "%.6f" % dt.timestamp()

    def point(kind, p):
        time = exact_seconds(p.time) if summary else seconds(p.time)
        print(kind, repr(p.latitude), repr(p.longitude), number(p.elevation), time)

    for w in gpx.waypoints:
        point("wpt", w)
    for r in gpx.routes:
        print("rte")
        for p in r.points:
            point("rtept", p)
    for t in gpx.tracks:
        print("trk")
        for s in t.segments:
            if not summary:
                print("trkseg")
            elif not s.points:
                continue
            else:
                length = 0.0
                for a, b in zip(s.points, s.points[1:]):
                    length += gpxpy.geo.haversine_distance(a.latitude, a.longitude, b.latitude, b.longitude)
                print("trkseg", repr(length))
            for p in s.points:
                point("trkpt", p)
    if not summary:
        return
    bounds = gpx.get_bounds()
    if bounds is not None and bounds.min_latitude is not None:
        print("bounds", repr(bounds.min_latitude), repr(bounds.min_longitude), repr(bounds.max_latitude),
              repr(bounds.max_longitude))


def fields(path):
    try:
        import gpxpy
    except ImportError:
        gpxpy = None

    def show(kind, name, sym, cmt, lat, lon, ele, time):
        values = [name, sym, cmt, repr(float(lat)), repr(float(lon)), number(ele), time]
        print("\t".join([kind] + ["-" if v is None else str(v) for v in values]))

    if gpxpy is not None:
        print("reader gpxpy")
        with open(path, encoding="utf-8") as f:
            gpx = gpxpy.parse(f)

        def iso(dt):
            if dt is None:
                return None
            if dt.tzinfo is None:
                dt = dt.replace(tzinfo=timezone.utc)
            return dt.astimezone(timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")

        def point(kind, p):
            show(kind, p.name, p.symbol, p.comment, p.latitude, p.longitude, p.elevation, iso(p.time))

        for w in gpx.waypoints:
            point("wpt", w)
        for r in gpx.routes:
            print("rte")
            for p in r.points:
                point("rtept", p)
        return
    import xml.etree.ElementTree as ET

    print("reader etree")

    def local(tag):
        return tag.rsplit("}", 1)[-1]

    def text(elem, name):
        for c in elem:
            if local(c.tag) == name:
                return c.text
        return None

    def point(kind, p):
        ele = text(p, "ele")
        show(kind, text(p, "name"), text(p, "sym"), text(p, "cmt"), p.get("lat"), p.get("lon"),
             None if ele is None else float(ele), text(p, "time"))

    root = ET.parse(path).getroot()
    for elem in root:
        if local(elem.tag) == "wpt":
            point("wpt", elem)
    for elem in root:
        if local(elem.tag) == "rte":
            print("rte")
            for p in elem:
                if local(p.tag) == "rtept":
                    point("rtept", p)


if __name__ == "__main__":
    modes = {
        "etree": etree_points,
        "gpxpy": lambda path: gpxpy_listing(path, False),
        "gpxpy-summary": lambda path: gpxpy_listing(path, True),
        "fields": fields,
    }
    modes[sys.argv[1]](sys.argv[2])
