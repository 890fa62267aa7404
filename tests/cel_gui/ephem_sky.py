#!/usr/bin/python3
# Reference values of the sun and moon tests from PyEphem (Debian's python3-ephem). Reads lines
# "latitude longitude day_start instant" (degrees; seconds since 1970, UTC) and prints for each:
#   sunrise sunset moonrise moonset   (seconds since 1970, -1 for none in the 24 hours from
#                                      day_start; the sun's of the UTC day of day_start)
#   sun_azimuth sun_elevation moon_azimuth moon_elevation   (degrees at instant; geocentric,
#                                      without refraction, as the program's astronomy is)
#   next_new last_new next_full last_full   (seconds since 1970 of the phases around day_start)
# Sun risings and settings are the almanacs' (the centre 50' below the horizon: the upper limb
# through 34' of refraction; ephem's own refraction at 1010 hPa and 15 C is some 3' more); the
# moon's are its centre at the horizon seen from the earth's centre (the topocentric horizon
# lowered by the moon's horizontal parallax).
import math
import sys
from datetime import datetime, timezone

import ephem

EPOCH = ephem.Date(datetime(1970, 1, 1))


def unix(d):
    return int(round((float(d) - EPOCH) * 86400))


def edate(seconds):
    return ephem.Date(EPOCH + seconds / 86400.0)


def events_in(observer, body, start, end, rising):
    observer.date = start
    try:
        t = observer.next_rising(body, use_center=True) if rising else observer.next_setting(body, use_center=True)
    except (ephem.AlwaysUpError, ephem.NeverUpError):
        return -1
    return unix(t) if unix(t) < end else -1


def alt_az(observer, body):
    # Geocentric apparent place turned into the local horizon by the observer's sidereal time.
    body.compute(observer)
    ra, dec = float(body.g_ra), float(body.g_dec)
    lat, lst = float(observer.lat), float(observer.sidereal_time())
    h = lst - ra
    el = math.asin(math.sin(lat) * math.sin(dec) + math.cos(lat) * math.cos(dec) * math.cos(h))
    az = math.atan2(-math.cos(dec) * math.sin(h), math.sin(dec) * math.cos(lat) - math.cos(dec) * math.sin(lat) * math.cos(h))
    return math.degrees(az) % 360, math.degrees(el)


for line in sys.stdin:
    if not line.strip():
        continue
    lat, lon, start, instant = line.split()
    start, instant = int(start), int(instant)
    o = ephem.Observer()
    o.lat, o.lon = str(lat), str(lon)
    o.elevation = 0
    utc_day = start - start % 86400
    o.pressure = 0
    o.horizon = "-0:50"
    sun = ephem.Sun()
    out = [events_in(o, sun, edate(utc_day), utc_day + 86400, True)]
    setting = events_in(o, sun, edate(utc_day), utc_day + 86400, False)
    if out[0] != -1 and setting != -1 and setting < out[0]:
        setting = events_in(o, sun, edate(utc_day + 86400), utc_day + 2 * 86400, False)
    o.horizon = 0
    out.append(setting)
    moon = ephem.Moon()
    o.date = edate(start)
    moon.compute(o)
    parallax = math.asin(6378.137 / (moon.earth_distance * ephem.meters_per_au / 1000))
    m = ephem.Observer()
    m.lat, m.lon, m.elevation, m.pressure = str(lat), str(lon), 0, 0
    m.horizon = -parallax
    out.append(events_in(m, ephem.Moon(), edate(start), start + 86400, True))
    out.append(events_in(m, ephem.Moon(), edate(start), start + 86400, False))
    o.date = edate(instant)
    out.extend(alt_az(o, ephem.Sun()))
    out.extend(alt_az(o, ephem.Moon()))
    d = edate(start)
    out.extend(unix(x) for x in (ephem.next_new_moon(d), ephem.previous_new_moon(d), ephem.next_full_moon(d),
                                 ephem.previous_full_moon(d)))
    print(" ".join(f"{v:.4f}" if isinstance(v, float) else str(v) for v in out))
