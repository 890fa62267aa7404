#!/bin/bash
# make moravel: Moravel on a map product with a folder standing for a memory card.
#
# usage: scripts/run-moravel.sh TREE [--refresh-only]
#
# The product is the Liechtenstein product velmor-mapgen makes from the extract in data/osm (six maps
# with a search index; Map data © OpenStreetMap contributors, ODbL), or, without the extract, the
# demo town of velmor-demo (TREE/demo, as make run has it). The Liechtenstein product lives in
# TREE/moravel-demo with a machine registry of its own and is made again when its maker is newer.
# The card is TREE/moravel-demo/card: after a send,
#   TREE/bin/velmor-demo show-image TREE/moravel-demo/card/velmor/vmapsupp.img
# lists the maps on it and finds streets through its trimmed index. A demo Palm folder,
# TREE/moravel-demo/palm, holds the HotSync user "Demo User": maps sent to "Palm handheld (Demo
# User)" land in TREE/moravel-demo/palm/Users/Demo User/Install/VMAPSUPP.PDB, and
#   perl -MPalm::PDB -MPalm::Raw -e '$p = Palm::PDB->new; $p->Load(shift); print "$p->{name} ", scalar @{$p->{records}}, " records\n"' FILE
# reads it back. The handheld's track conduit is installed there too: its track file,
# TREE/moravel-demo/palm/Users/Demo User/tracks.udb, holds the tracks of a shared GPX file, which
# "Receive user data" with "Tracks" takes from "Palm handheld (Demo User)" and saves as .gpx or .udb.
set -u
tree=$(cd "$1" && pwd) || exit 1
here=$(cd "$(dirname "$0")/.." && pwd)
demo_dir=$tree/moravel-demo
# The extract the source tree ships (data/osm, as make run uses it); a shared data folder beside
# the tree is the fallback.
pbf=$here/data/osm/liechtenstein-2013-08-03.osm.pbf
[ -f "$pbf" ] || pbf=$here/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf
mkdir -p "$demo_dir/card" "$demo_dir/palm/Users/Demo User/Install" "$demo_dir/palm/Users/Demo User/Locations/Card"

if [ -f "$pbf" ]; then
    product=$demo_dir/liechtenstein
    maker=$tree/bin/velmor-mapgen
    if [ ! -f "$product/registry/machine-registry.db" ] || [ "$maker" -nt "$product/registry/machine-registry.db" ]; then
        rm -rf "$product"
        echo "Making the Liechtenstein product in $product (Map data © OpenStreetMap contributors, ODbL)"
        "$maker" --grid 3x2 --name Liechtenstein "$pbf" "$product" >"$demo_dir/mapgen.txt" 2>&1 ||
            { cat "$demo_dir/mapgen.txt"; exit 1; }
    fi
else
    # The demo town, made as make run makes it.
    product=$tree/demo
    bash "$here/scripts/run-demo.sh" "$tree" --refresh-only || exit 1
fi
# The track conduit and the file it left at the last HotSync.
user_dir="$demo_dir/palm/Users/Demo User"
gpx=$here/../shared/data/gpx/tracks_tracks.gpx
mkdir -p "$demo_dir/palm/Conduits"
: >"$demo_dir/palm/Conduits/PTRK"
printf '[TrackConduit]\nFileName=%s\n' "$user_dir/tracks.udb" >"$user_dir/user.conf"
if [ -f "$gpx" ] && { [ ! -f "$user_dir/tracks.udb" ] || [ "$gpx" -nt "$user_dir/tracks.udb" ]; }; then
    "$tree/bin/velmor-demo" gpx "$gpx" --udb "$user_dir/tracks.udb" >/dev/null ||
        echo "The demo track file was not made; the Palm handheld has no tracks to receive."
elif [ ! -f "$gpx" ] && [ ! -f "$user_dir/tracks.udb" ]; then
    echo "No demo tracks ($gpx is not there): the Palm handheld has no tracks to receive."
fi
[ "${2:-}" = "--refresh-only" ] && exit 0

# VELMOR_REGISTRY_DIR would put the machine's settings in that folder too, so that Moravel would
# not list the product of the folder above: it is left out, as make run does.
if [ -n "${VELMOR_REGISTRY_DIR:-}" ]; then
    echo "make moravel keeps the machine's settings in $product/registry: VELMOR_REGISTRY_DIR ($VELMOR_REGISTRY_DIR) is not used; your own settings are in ${XDG_CONFIG_HOME:-${HOME:-~}/.config}/velmor."
    unset VELMOR_REGISTRY_DIR
fi
export VELMOR_MACHINE_REGISTRY_DIR=$product/registry
echo "Moravel: the card is $demo_dir/card, the Palm folder $demo_dir/palm"
exec "$tree/bin/Moravel" --card "$demo_dir/card" --palm "$demo_dir/palm"
