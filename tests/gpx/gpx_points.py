#!/usr/bin/env python3
"""Lists the points of a GPX file, one line each, as an independent reader sees them.

Usage: gpx_points.py etree|gpxpy FILE

Lines: "wpt", "rte", "trk" open a waypoint list entry, a route or a track; "rtept" and "trkpt"
(and "wpt") lines carry: lat lon ele time, where ele is a number or "-" and time is seconds since
1970 (UTC) or "-". "trkseg" opens a segment. Exit status 3 when gpxpy is wanted but missing.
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


def gpxpy_points(path):
    try:
        import gpxpy
    except ImportError:
        sys.exit(3)
    with open(path, encoding="utf-8") as f:
        gpx = gpxpy.parse(f)

    def point(kind, p):
        print(kind, repr(p.latitude), repr(p.longitude), number(p.elevation), seconds(p.time))

    for w in gpx.waypoints:
        point("wpt", w)
    for r in gpx.routes:
        print("rte")
        for p in r.points:
            point("rtept", p)
    for t in gpx.tracks:
        print("trk")
        for s in t.segments:
            print("trkseg")
            for p in s.points:
                point("trkpt", p)


if __name__ == "__main__":
    {"etree": etree_points, "gpxpy": gpxpy_points}[sys.argv[1]](sys.argv[2])
