#!/usr/bin/env python3
"""Writes the built-in magnetic variation table (src/geo/GEO_MagVarTable.cpp).

The table holds the declination of the World Magnetic Model WMM2020 (NOAA NCEI / British
Geological Survey, epoch 2020.0, valid 2020.0 to 2025.0), evaluated at 2025.0 on the WGS 84
ellipsoid surface, on a 5-degree grid: 37 rows from latitude -90 to +90, 72 columns from
longitude -180 to 175. The poles are taken 0.01 degree inside, where the declination still
follows the longitude. Values are in units of 180/32768 degree, east positive, as signed 16 bits.

The coefficients below are the public WMM2020 coefficient file (n, m, g, h, dg/dt, dh/dt in nT
and nT/year). Before writing, the model is checked against the published WMM2020 test values.

Usage: scripts/gen-magvar-table.py > src/geo/GEO_MagVarTable.cpp
"""
import math
import sys

MODEL = "WMM2020"
MODEL_EPOCH = 2020.0
TABLE_EPOCH = 2025.0

COEFFICIENTS = """
 1  0  -29404.5       0.0        6.7        0.0
 1  1   -1450.7    4652.9        7.7      -25.1
 2  0   -2500.0       0.0      -11.5        0.0
 2  1    2982.0   -2991.6       -7.1      -30.2
 2  2    1676.8    -734.8       -2.2      -23.9
 3  0    1363.9       0.0        2.8        0.0
 3  1   -2381.0     -82.2       -6.2        5.7
 3  2    1236.2     241.8        3.4       -1.0
 3  3     525.7    -542.9      -12.2        1.1
 4  0     903.1       0.0       -1.1        0.0
 4  1     809.4     282.0       -1.6        0.2
 4  2      86.2    -158.4       -6.0        6.9
 4  3    -309.4     199.8        5.4        3.7
 4  4      47.9    -350.1       -5.5       -5.6
 5  0    -234.4       0.0       -0.3        0.0
 5  1     363.1      47.7        0.6        0.1
 5  2     187.8     208.4       -0.7        2.5
 5  3    -140.7    -121.3        0.1       -0.9
 5  4    -151.2      32.2        1.2        3.0
 5  5      13.7      99.1        1.0        0.5
 6  0      65.9       0.0       -0.6        0.0
 6  1      65.6     -19.1       -0.4        0.1
 6  2      73.0      25.0        0.5       -1.8
 6  3    -121.5      52.7        1.4       -1.4
 6  4     -36.2     -64.4       -1.4        0.9
 6  5      13.5       9.0       -0.0        0.1
 6  6     -64.7      68.1        0.8        1.0
 7  0      80.6       0.0       -0.1        0.0
 7  1     -76.8     -51.4       -0.3        0.5
 7  2      -8.3     -16.8       -0.1        0.6
 7  3      56.5       2.3        0.7       -0.7
 7  4      15.8      23.5        0.2       -0.2
 7  5       6.4      -2.2       -0.5       -1.2
 7  6      -7.2     -27.2       -0.8        0.2
 7  7       9.8      -1.9        1.0        0.3
 8  0      23.6       0.0       -0.1        0.0
 8  1       9.8       8.4        0.1       -0.3
 8  2     -17.5     -15.3       -0.1        0.7
 8  3      -0.4      12.8        0.5       -0.2
 8  4     -21.1     -11.8       -0.1        0.5
 8  5      15.3      14.9        0.4       -0.3
 8  6      13.7       3.6        0.5       -0.5
 8  7     -16.5      -6.9        0.0        0.4
 8  8      -0.3       2.8        0.4        0.1
 9  0       5.0       0.0       -0.1        0.0
 9  1       8.2     -23.3       -0.2       -0.3
 9  2       2.9      11.1       -0.0        0.2
 9  3      -1.4       9.8        0.4       -0.4
 9  4      -1.1      -5.1       -0.3        0.4
 9  5     -13.3      -6.2       -0.0        0.1
 9  6       1.1       7.8        0.3       -0.0
 9  7       8.9       0.4       -0.0       -0.2
 9  8      -9.3      -1.5       -0.0        0.5
 9  9     -11.9       9.7       -0.4        0.2
10  0      -1.9       0.0        0.0        0.0
10  1      -6.2       3.4       -0.0       -0.0
10  2      -0.1      -0.2       -0.0        0.1
10  3       1.7       3.5        0.2       -0.3
10  4      -0.9       4.8       -0.1        0.1
10  5       0.6      -8.6       -0.2       -0.2
10  6      -0.9      -0.1       -0.0        0.1
10  7       1.9      -4.2       -0.1       -0.0
10  8       1.4      -3.4       -0.2       -0.1
10  9      -2.4      -0.1       -0.1        0.2
10 10      -3.9      -8.8       -0.0       -0.0
11  0       3.0       0.0       -0.0        0.0
11  1      -1.4      -0.0       -0.1       -0.0
11  2      -2.5       2.6       -0.0        0.1
11  3       2.4      -0.5        0.0        0.0
11  4      -0.9      -0.4       -0.0        0.2
11  5       0.3       0.6       -0.1       -0.0
11  6      -0.7      -0.2        0.0        0.0
11  7      -0.1      -1.7       -0.0        0.1
11  8       1.4      -1.6       -0.1       -0.0
11  9      -0.6      -3.0       -0.1       -0.1
11 10       0.2      -2.0       -0.1        0.0
11 11       3.1      -2.6       -0.1       -0.0
12  0      -2.0       0.0        0.0        0.0
12  1      -0.1      -1.2       -0.0       -0.0
12  2       0.5       0.5       -0.0        0.0
12  3       1.3       1.3        0.0       -0.1
12  4      -1.2      -1.8       -0.0        0.1
12  5       0.7       0.1       -0.0       -0.0
12  6       0.3       0.7        0.0        0.0
12  7       0.5      -0.1       -0.0       -0.0
12  8      -0.2       0.6        0.0        0.1
12  9      -0.5       0.2       -0.0       -0.0
12 10       0.1      -0.9       -0.0       -0.0
12 11      -1.1      -0.0       -0.0        0.0
12 12      -0.3       0.5       -0.1       -0.1
"""

# Published WMM2020 test values: year, height (km), latitude, longitude, X, Y, Z (nT), D (deg).
TEST_VALUES = [
    (2020.0, 0, 80, 0, 6570.4, -146.3, 54606.0, -1.28),
    (2020.0, 0, 0, 120, 39624.3, 109.9, -10932.5, 0.16),
    (2020.0, 0, -80, 240, 5940.6, 15772.1, -52480.8, 69.36),
    (2020.0, 100, 80, 0, 6261.8, -185.5, 52429.1, -1.70),
    (2020.0, 100, 0, 120, 37636.7, 104.9, -10474.8, 0.16),
    (2020.0, 100, -80, 240, 5744.9, 14799.5, -49969.4, 68.78),
    (2022.5, 0, 80, 0, 6529.9, 1.1, 54713.4, 0.01),
    (2022.5, 0, 0, 120, 39684.7, -42.2, -10809.5, -0.06),
    (2022.5, 0, -80, 240, 6016.5, 15776.7, -52251.6, 69.13),
]

N_MAX = 12
A = 6378.137                # WGS 84 semi-major axis, km
F = 1 / 298.257223563
RE = 6371.2                 # geomagnetic reference radius, km


def read_coefficients():
    g = [[0.0] * (N_MAX + 1) for _ in range(N_MAX + 1)]
    h = [[0.0] * (N_MAX + 1) for _ in range(N_MAX + 1)]
    gd = [[0.0] * (N_MAX + 1) for _ in range(N_MAX + 1)]
    hd = [[0.0] * (N_MAX + 1) for _ in range(N_MAX + 1)]
    for line in COEFFICIENTS.strip().splitlines():
        n, m, a, b, c, d = line.split()
        n, m = int(n), int(m)
        g[n][m], h[n][m], gd[n][m], hd[n][m] = float(a), float(b), float(c), float(d)
    return g, h, gd, hd


G, H, GD, HD = read_coefficients()


def schmidt_factors():
    s = [[0.0] * (N_MAX + 1) for _ in range(N_MAX + 1)]
    s[0][0] = 1.0
    for n in range(1, N_MAX + 1):
        s[n][0] = s[n - 1][0] * (2 * n - 1) / n
        for m in range(1, n + 1):
            s[n][m] = s[n][m - 1] * math.sqrt((n - m + 1) * (2 if m == 1 else 1) / (n + m))
    return s


SCHMIDT = schmidt_factors()


def field(year, height_km, lat_deg, lon_deg):
    """North, east and down components in nT on the ellipsoid's local frame."""
    t = year - MODEL_EPOCH
    phi = math.radians(lat_deg)
    lam = math.radians(lon_deg)
    e2 = F * (2 - F)
    rc = A / math.sqrt(1 - e2 * math.sin(phi) ** 2)
    p = (rc + height_km) * math.cos(phi)
    z = (rc * (1 - e2) + height_km) * math.sin(phi)
    r = math.hypot(p, z)
    phic = math.asin(z / r)
    theta = math.pi / 2 - phic
    st, ct = math.sin(theta), math.cos(theta)

    # Gauss-normalised Legendre functions of cos(theta) and their theta derivatives.
    P = [[0.0] * (N_MAX + 1) for _ in range(N_MAX + 1)]
    dP = [[0.0] * (N_MAX + 1) for _ in range(N_MAX + 1)]
    P[0][0] = 1.0
    for n in range(1, N_MAX + 1):
        for m in range(0, n + 1):
            if n == m:
                P[n][m] = st * P[n - 1][m - 1]
                dP[n][m] = st * dP[n - 1][m - 1] + ct * P[n - 1][m - 1]
            else:
                k = ((n - 1) ** 2 - m ** 2) / ((2 * n - 1) * (2 * n - 3)) if n > 1 else 0.0
                p2 = P[n - 2][m] if n >= 2 else 0.0
                dp2 = dP[n - 2][m] if n >= 2 else 0.0
                P[n][m] = ct * P[n - 1][m] - k * p2
                dP[n][m] = ct * dP[n - 1][m] - st * P[n - 1][m] - k * dp2

    bx = by = bz = 0.0
    for n in range(1, N_MAX + 1):
        ar = (RE / r) ** (n + 2)
        for m in range(0, n + 1):
            g = SCHMIDT[n][m] * (G[n][m] + t * GD[n][m])
            h = SCHMIDT[n][m] * (H[n][m] + t * HD[n][m])
            cm, sm = math.cos(m * lam), math.sin(m * lam)
            bx += ar * (g * cm + h * sm) * dP[n][m]
            by += ar * m * (g * sm - h * cm) * P[n][m]
            bz -= ar * (n + 1) * (g * cm + h * sm) * P[n][m]
    by /= st
    # Rotate from the geocentric sphere onto the ellipsoid's local frame.
    psi = phic - phi
    x = bx * math.cos(psi) - bz * math.sin(psi)
    zz = bx * math.sin(psi) + bz * math.cos(psi)
    return x, by, zz


def declination(year, lat, lon):
    x, y, _ = field(year, 0.0, lat, lon)
    return math.degrees(math.atan2(y, x))


def check():
    worst = 0.0
    for year, hkm, lat, lon, X, Y, Z, D in TEST_VALUES:
        x, y, z = field(year, hkm, lat, lon)
        d = math.degrees(math.atan2(y, x))
        worst = max(worst, abs(x - X), abs(y - Y), abs(z - Z))
        if abs(x - X) > 0.2 or abs(y - Y) > 0.2 or abs(z - Z) > 0.2 or abs(d - D) > 0.006:
            sys.exit(f"{MODEL} check failed at {year} {hkm} km {lat} {lon}: "
                     f"X {x:.1f} Y {y:.1f} Z {z:.1f} D {d:.2f}, published {X} {Y} {Z} {D}")
    print(f"// {MODEL} reproduces its published test values within {worst:.2f} nT.", file=sys.stderr)


def table():
    rows = []
    for k in range(37):
        lat = -90 + 5 * k
        lat = max(-89.99, min(89.99, lat))
        row = []
        for j in range(72):
            units = round(declination(TABLE_EPOCH, lat, -180 + 5 * j) * 32768 / 180)
            units = (units + 32768) % 65536 - 32768
            row.append(units)
        rows.append(row)
    return rows


def main():
    check()
    rows = table()
    out = sys.stdout
    out.write("// GEO_MagVarTable.cpp - written by scripts/gen-magvar-table.py; do not edit.\n")
    out.write(f"// Declination of {MODEL} at {TABLE_EPOCH}, sea level, on 5-degree cells, in units of\n")
    out.write("// 180/32768 degree, east positive. Row k is latitude -90 + 5k, column j longitude -180 + 5j.\n\n")
    out.write('#include "geo/GEO_MagVar.h"\n\nnamespace geo {\nnamespace detail {\n\n')
    out.write("const std::int16_t kMagVarTable[kMagVarRows][kMagVarColumns] = {\n")
    for k, row in enumerate(rows):
        out.write(f"    // {-90 + 5 * k}\n    {{")
        for j, v in enumerate(row):
            if j % 12 == 0:
                out.write("\n        ")
            out.write(f"{v},".ljust(8) if j % 12 != 11 else f"{v},")
        out.write("\n    },\n")
    out.write("};\n\n} // namespace detail\n} // namespace geo\n")


if __name__ == "__main__":
    main()
