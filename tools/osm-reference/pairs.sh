#!/bin/bash
# The picture pairs of doc/map-pictures: the map window (velmor-demo render) on the left, the
# OpenStreetMap-style reference (render.py, Mapnik) on the right, same extract, centre and scale.
#   tools/osm-reference/pairs.sh BIN_DIR OUT_DIR
# BIN_DIR holds velmor-mapgen and velmor-demo. Map data (c) OpenStreetMap contributors, ODbL.
set -euo pipefail
bin=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
data=$here/../../../shared/data/osm
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
"$bin/velmor-mapgen" --grid 2x2 "$data/liechtenstein-2013-08-03.osm.pbf" "$work/li" >/dev/null
"$bin/velmor-mapgen" "$data/three-rivers-intro_graph.osm" "$work/tr" >/dev/null
pair() {  # name product extract centre metres [--night]
    local name=$1 product=$2 extract=$3 centre=$4 metres=$5 night=${6:-}
    "$bin/velmor-demo" render "$product" --center "$centre" --scale "$metres" --size 480x360 $night --png "$work/a.png" >/dev/null 2>&1
    /usr/bin/python3 "$here/render.py" "$extract" --center "$centre" --scale "$metres" --size 480x360 $night \
        --png "$work/b.png" >/dev/null 2>&1
    convert "$work/a.png" "$work/b.png" +append -colors 192 "PNG8:$out/$name.png"
}
pair vaduz-1m "$work/li" "$data/liechtenstein-2013-08-03.osm.pbf" 47.1410,9.5215 1
pair vaduz-3m "$work/li" "$data/liechtenstein-2013-08-03.osm.pbf" 47.1410,9.5215 3
pair vaduz-5m-night "$work/li" "$data/liechtenstein-2013-08-03.osm.pbf" 47.1410,9.5215 5 --night
pair schaan-10m "$work/li" "$data/liechtenstein-2013-08-03.osm.pbf" 47.1680,9.5100 10
pair liechtenstein-50m "$work/li" "$data/liechtenstein-2013-08-03.osm.pbf" 47.1500,9.5400 50
pair three-rivers-2m "$work/tr" "$data/three-rivers-intro_graph.osm" 41.9440,-85.6330 2
pair three-rivers-5m-night "$work/tr" "$data/three-rivers-intro_graph.osm" 41.9440,-85.6330 5 --night
