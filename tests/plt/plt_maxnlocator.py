#!/usr/bin/env python3
# The tick step matplotlib's MaxNLocator chooses for each line "vmin vmax nbins" of stdin, with
# the steps 1, 2, 2.5, 5 and 10: the plots' reference for their own tick steps.
import sys

from matplotlib.ticker import MaxNLocator

for line in sys.stdin:
    vmin, vmax, nbins = line.split()
    ticks = MaxNLocator(nbins=int(nbins), steps=[1, 2, 2.5, 5, 10]).tick_values(float(vmin), float(vmax))
    print(repr(float(ticks[1] - ticks[0])))
