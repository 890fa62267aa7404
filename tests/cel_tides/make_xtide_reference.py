#!/usr/bin/env python3
"""Writes xtide_reference.txt: equilibrium arguments (start of each year) and node factors
(middle of each year) of every constituent of xtide-data, 1990 to 2037, as dumped by tcd-utils.

Run once (needs the Debian packages xtide-data and tcd-utils):
    python3 tests/cel_tides/make_xtide_reference.py
Each output line: name, speed (degrees per hour), 48 arguments, then 48 node factors.
"""
import glob
import os
import subprocess
import sys
import tempfile

FIRST, LAST = 1990, 2037


def dump():
    tcd = sorted(glob.glob('/usr/share/xtide/harmonics-*.tcd'))
    if not tcd:
        sys.exit('xtide-data is not installed')
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, 'dump')
        subprocess.run(['restore_tide_db', tcd[-1], out], check=True, stdout=subprocess.DEVNULL)
        with open(out + '.txt', encoding='latin-1') as f:
            return os.path.basename(tcd[-1]), [l.rstrip('\n') for l in f]


def data_lines(lines):
    return [l for l in lines if l.strip() and not l.startswith('#')]


def main():
    source, lines = dump()
    start = lines.index('# ------------- Begin congen output -------------')
    end = lines.index('# ------------- End congen output -------------')
    it = iter(data_lines(lines[start:end]))
    count = int(next(it))
    speeds = []
    for _ in range(count):
        name, speed = next(it).split()
        speeds.append((name, float(speed)))
    first_year = int(next(it))

    def table():
        years = int(next(it))
        values = {}
        for name, _ in speeds:
            assert next(it).strip() == name
            row = []
            while len(row) < years:
                row += [float(v) for v in next(it).split()]
            values[name] = row
        assert next(it).strip() == '*END*'
        return values

    args = table()
    nodes = table()
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, 'xtide_reference.txt'), 'w') as f:
        f.write('# From %s by restore_tide_db (tcd-utils); %d to %d\n' % (source, FIRST, LAST))
        for name, speed in speeds:
            a = args[name][FIRST - first_year:LAST - first_year + 1]
            n = nodes[name][FIRST - first_year:LAST - first_year + 1]
            f.write('%s %.7f %s %s\n' % (name, speed, ' '.join('%.2f' % v for v in a),
                                         ' '.join('%.4f' % v for v in n)))


if __name__ == '__main__':
    main()
