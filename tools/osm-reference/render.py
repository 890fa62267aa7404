#!/usr/bin/python3
"""An OpenStreetMap-style picture of an extract with Mapnik, to set beside the map window's.

    tools/osm-reference/render.py EXTRACT --center LAT,LON --scale METRES_PER_PIXEL \
        --size WxH [--night] --png FILE

The extract is read through GDAL's OSM driver (Mapnik's ogr input; tags the driver keeps
in other_tags, such as railway, are matched there). The colours are those of
the common OpenStreetMap style; road widths grow as the view zooms in, as there. Independent
of the map display: a reference to judge its pictures by, not a part of the product.
Map data (c) OpenStreetMap contributors, ODbL.
"""
import argparse
import math
import sys

import mapnik

DAY = {
    "land": "#f2efe9", "wood": "#add19e", "grass": "#cdebb0", "water": "#aad3df", "residential": "#e0dfdf",
    "building": "#d9d0c9", "motorway": "#e892a2", "trunk": "#f9b29c", "primary": "#fcd6a4", "secondary": "#f7fabf",
    "tertiary": "#ffffff", "minor": "#ffffff", "casing": "#b0a8a0", "path": "#fa8072", "rail": "#707070",
    "text": "#333333", "halo": "#ffffff",
}
NIGHT = {
    "land": "#1b1d21", "wood": "#20301f", "grass": "#253324", "water": "#1d3445", "residential": "#25262a",
    "building": "#303036", "motorway": "#8f4a56", "trunk": "#8f5a48", "primary": "#8a6f43", "secondary": "#75774a",
    "tertiary": "#5a5a5e", "minor": "#4a4a4e", "casing": "#101012", "path": "#7a4a44", "rail": "#9a9a9a",
    "text": "#d8d8c0", "halo": "#1b1d21",
}


def widths(mpp):
    """Line widths in pixels at a scale: about a road's real width, never thinner than a hairline."""
    def w(metres, least):
        return max(least, metres / mpp)
    return {
        "motorway": w(16, 2.0), "trunk": w(14, 2.0), "primary": w(13, 1.8), "secondary": w(11, 1.5),
        "tertiary": w(10, 1.2), "minor": w(8, 0.8), "service": w(5, 0.5), "path": w(2, 0.6), "rail": w(3, 1.0),
        "river": w(25, 1.5), "stream": w(3, 0.8),
    }


def xml_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace("'", "&apos;")


def line(filt, colour, width, dash=None, casing=None):
    rule = "<Rule><Filter>%s</Filter>" % xml_escape(filt)
    if casing:
        rule += '<LineSymbolizer stroke="%s" stroke-width="%.2f" stroke-linecap="round" stroke-linejoin="round"/>' % (
            casing, width + 1.5)
    rule += '<LineSymbolizer stroke="%s" stroke-width="%.2f" stroke-linecap="round" stroke-linejoin="round"%s/>' % (
        colour, width, ' stroke-dasharray="%s"' % dash if dash else "")
    return rule + "</Rule>"


def area(filt, colour):
    return '<Rule><Filter>%s</Filter><PolygonSymbolizer fill="%s"/></Rule>' % (xml_escape(filt), colour)


def text(filt, size, c, placement="point"):
    return ('<Rule><Filter>%s</Filter><TextSymbolizer face-name="DejaVu Sans Book" size="%d" fill="%s" '
            'halo-fill="%s" halo-radius="1.5" placement="%s">[name]</TextSymbolizer></Rule>') % (
                xml_escape(filt), size, c["text"], c["halo"], placement)


def build(extract, mpp, c, labels, srs):
    w = widths(mpp)
    minor = ("[highway] = 'residential' or [highway] = 'unclassified' or [highway] = 'living_street' "
             "or [highway] = 'road' or [highway] = 'pedestrian'")
    paths = ("[highway] = 'footway' or [highway] = 'path' or [highway] = 'cycleway' or [highway] = 'steps' "
             "or [highway] = 'bridleway' or [highway] = 'track'")
    styles = {
        "areas": [area("[landuse] = 'residential'", c["residential"]),
                  area("[landuse] = 'forest' or [natural] = 'wood'", c["wood"]),
                  area("[landuse] = 'grass' or [landuse] = 'meadow' or [leisure] = 'park'", c["grass"]),
                  area("[natural] = 'water' or [landuse] = 'reservoir'", c["water"]),
                  area("[building] != null and [building] != ''", c["building"])],
        "water": [line("[waterway] = 'river' or [waterway] = 'canal'", c["water"], w["river"]),
                  line("[waterway] = 'stream' or [waterway] = 'ditch' or [waterway] = 'drain'", c["water"], w["stream"])],
        "roads": [line(paths, c["path"], w["path"], dash="2,2"),
                  line("[highway] = 'service'", c["minor"], w["service"], casing=c["casing"]),
                  line(minor, c["minor"], w["minor"], casing=c["casing"]),
                  line("[highway] = 'tertiary' or [highway] = 'tertiary_link'", c["tertiary"], w["tertiary"], casing=c["casing"]),
                  line("[highway] = 'secondary' or [highway] = 'secondary_link'", c["secondary"], w["secondary"],
                       casing=c["casing"]),
                  line("[highway] = 'primary' or [highway] = 'primary_link'", c["primary"], w["primary"], casing=c["casing"]),
                  line("[highway] = 'trunk' or [highway] = 'trunk_link'", c["trunk"], w["trunk"], casing=c["casing"]),
                  line("[highway] = 'motorway' or [highway] = 'motorway_link'", c["motorway"], w["motorway"],
                       casing=c["casing"]),
                  line("[other_tags].match('.*\"railway\"=>\"rail\".*')", c["rail"], w["rail"])],
        "names": [text("[highway] != null and [name] != null", 10, c, "line")],
        "places": [text("[place] = '%s'" % place, size, c) for place, size in
                   (("city", 18), ("town", 15), ("village", 12), ("suburb", 11), ("hamlet", 10),
                    ("locality", 9), ("isolated_dwelling", 9))],
    }
    layers = [("areas", "multipolygons", ["areas"]), ("lines", "lines", ["water", "roads"] + (["names"] if labels else []))]
    if labels:
        layers.append(("points", "points", ["places"]))
    xml = '<Map background-color="%s" srs="%s">' % (c["land"], srs)
    for name, rules in styles.items():
        xml += '<Style name="%s">%s</Style>' % (name, "".join(rules))
    for name, ogr_layer, use in layers:
        xml += '<Layer name="%s" srs="+proj=longlat +datum=WGS84 +no_defs">' % name
        xml += "".join("<StyleName>%s</StyleName>" % u for u in use)
        xml += ('<Datasource><Parameter name="type">ogr</Parameter><Parameter name="file">%s</Parameter>'
                '<Parameter name="layer">%s</Parameter><Parameter name="extent">-180,-85,180,85</Parameter>'
                '</Datasource></Layer>') % (xml_escape(extract), ogr_layer)
    xml += "</Map>"
    m = mapnik.Map(16, 16)
    mapnik.load_map_from_string(m, xml)
    return m


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("extract")
    p.add_argument("--center", required=True)
    p.add_argument("--scale", type=float, required=True, help="metres a pixel")
    p.add_argument("--size", default="800x600")
    p.add_argument("--night", action="store_true")
    p.add_argument("--no-labels", action="store_true")
    p.add_argument("--png", required=True)
    a = p.parse_args(argv)
    lat, lon = (float(v) for v in a.center.split(","))
    width, height = (int(v) for v in a.size.split("x"))
    # Mercator: at the view's latitude a metre on the ground is 1 / cos(latitude) metres of the
    # projection along both axes.
    srs = "+proj=merc +a=6378137 +b=6378137 +lat_ts=0 +lon_0=0 +x_0=0 +y_0=0 +k=1 +units=m +no_defs"
    m = build(a.extract, a.scale, NIGHT if a.night else DAY, not a.no_labels, srs)
    m.resize(width, height)
    stretch = 1 / math.cos(math.radians(lat))
    cx = math.radians(lon) * 6378137.0
    cy = math.log(math.tan(math.pi / 4 + math.radians(lat) / 2)) * 6378137.0
    hw, hh = width * a.scale * stretch / 2, height * a.scale * stretch / 2
    m.zoom_to_box(mapnik.Box2d(cx - hw, cy - hh, cx + hw, cy + hh))
    mapnik.render_to_file(m, a.png, "png")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
