#!/usr/bin/python3
"""The places a Japanese address search lists, by Python's own CP932 codec and bisect.

Each line of the file named on the command line: a mode, a key and the readings of one table
(or of one parent's children), tab-separated, UTF-8. Prints per line the 0-based indexes the
search lists, blank-separated:
  prefix  the readings whose CP932 bytes begin with the key's;
  range   from the first reading not less than the key (bisect_left over the CP932 bytes) to the
          last; the last alone when every reading is less; none for an empty table.
"""
import bisect
import sys


def indexes(mode, key, readings):
    data = [r.encode("cp932") for r in readings]
    k = key.encode("cp932")
    if mode == "prefix":
        return [i for i, d in enumerate(data) if d.startswith(k)]
    if not data:
        return []
    first = min(bisect.bisect_left(data, k), len(data) - 1)
    return list(range(first, len(data)))


with open(sys.argv[1], encoding="utf-8") as cases:
    for line in cases:
        fields = line.rstrip("\n").split("\t")
        print(" ".join(str(i) for i in indexes(fields[0], fields[1], fields[2:])))
