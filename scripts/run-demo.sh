#!/bin/bash
# make run: Tarvik on a real map, the vessel driven by the position simulator.
#
# usage: scripts/run-demo.sh RELEASE_TREE [--refresh-only]
#
# Two products are installed for make run, each made again when it does not open or is older than
# the program that makes it:
#   RELEASE_TREE/liechtenstein  Liechtenstein, made by velmor-mapgen from data/osm (Map data ©
#                               OpenStreetMap contributors, ODbL): routes, search, house numbers
#   RELEASE_TREE/demo           the demo town of velmor-demo, routable and searchable, with the
#                               tide station of its harbour
# Tarvik reads RELEASE_TREE/run/registry, which lists both, as the machine's settings, and the
# user's own settings (preferences, products installed for the user) where they always are, so
# that making the products again never touches them. On a first start (no stored position) the
# vessel is put in Vaduz, so that the map opens on Liechtenstein. Without velmor-mapgen or the
# extract the demo town alone is installed. Without a display Tarvik draws its main window off
# screen six seconds after the start and writes it as a PNG.
set -u
tree=$(cd "$1" && pwd) || exit 1
here=$(cd "$(dirname "$0")/.." && pwd)
demo_dir=$tree/demo
demo_program=$tree/bin/velmor-demo
mapgen=$tree/bin/velmor-mapgen
reg=$tree/bin/velmor-reg
extract=$here/data/osm/liechtenstein-2013-08-03.osm.pbf
map_dir=$tree/liechtenstein
run_registry=$tree/run/registry

# VELMOR_REGISTRY_DIR would put the machine's settings in that folder too, so that Tarvik would
# not read the run folder's (the demo town would be missing) and Liechtenstein would be
# registered in that folder's machine file: make run keeps the user's settings where they are
# without it.
if [ -n "${VELMOR_REGISTRY_DIR:-}" ]; then
    echo "make run keeps the machine's settings in $run_registry: VELMOR_REGISTRY_DIR ($VELMOR_REGISTRY_DIR) is not used; your own settings are in ${XDG_CONFIG_HOME:-${HOME:-~}/.config}/velmor."
    unset VELMOR_REGISTRY_DIR
fi

# Whether the product of folder $1 is missing, does not open, or is older than $2 (or $3).
stale() {
    local db=$1/registry/machine-registry.db
    ! "$demo_program" check "$1" >/dev/null 2>&1 || [ "$2" -nt "$db" ] || { [ -n "${3:-}" ] && [ "$3" -nt "$db" ]; }
}

if stale "$demo_dir" "$demo_program"; then
    "$demo_program" make "$demo_dir" || exit 1
fi

with_map=
if [ -x "$mapgen" ] && [ -f "$extract" ]; then
    with_map=1
    if stale "$map_dir" "$mapgen" "$extract"; then
        echo "Making the Liechtenstein map in $map_dir (Map data © OpenStreetMap contributors, ODbL)"
        rm -rf "$map_dir"
        "$mapgen" --name Liechtenstein "$extract" "$map_dir" >"$tree/liechtenstein-mapgen.txt" 2>&1 ||
            { cat "$tree/liechtenstein-mapgen.txt"; exit 1; }
    fi
fi

# The machine's settings for Tarvik: the demo's, with Liechtenstein installed beside it; made
# again whenever one of the products is newer or Liechtenstein is missing from them (or listed
# though its map cannot be made).
run_db=$run_registry/machine-registry.db
if [ ! -f "$run_db" ] || [ "$demo_dir/registry/machine-registry.db" -nt "$run_db" ] ||
    { [ -n "$with_map" ] && [ "$map_dir/registry/machine-registry.db" -nt "$run_db" ]; } ||
    { [ -n "$with_map" ] && ! grep -q liechtenstein "$run_db" 2>/dev/null; } ||
    { [ -z "$with_map" ] && grep -q liechtenstein "$run_db" 2>/dev/null; }; then
    mkdir -p "$run_registry" || exit 1
    cp "$demo_dir/registry/machine-registry.db" "$run_db.new" || exit 1
    mv -f "$run_db.new" "$run_db" || exit 1
    if [ -n "$with_map" ]; then
        VELMOR_MACHINE_REGISTRY_DIR=$run_registry "$mapgen" --install --system "$map_dir" >"$tree/liechtenstein-install.txt" 2>&1 ||
            { cat "$tree/liechtenstein-install.txt"; rm -f "$run_db"; exit 1; }
    fi
fi
[ "${2:-}" = "--refresh-only" ] && exit 0

export VELMOR_MACHINE_REGISTRY_DIR=$run_registry
# A first start (no stored position): Liechtenstein chosen and the vessel in Vaduz (47.1415 N,
# 9.5215 E, stored as semicircles), so that the map opens there.
nav_key='Software\Velmor\Tarvik\Settings\Navigation'
if [ -n "$with_map" ] && [ -x "$reg" ] && ! "$reg" export --hive user "$nav_key" 2>/dev/null | grep -q '"LastPosition"'; then
    code=$("$demo_program" show "$map_dir" 2>/dev/null | sed -n '1s/.*(code \(0x[0-9a-fA-F]*\).*/\1/p')
    position=$(awk 'BEGIN {
        lat = int(47.1415 * 2147483648 / 180); lon = int(9.5215 * 2147483648 / 180);
        for (i = 0; i < 4; i++) { printf "%02x ", lat % 256; lat = int(lat / 256) }
        for (i = 0; i < 4; i++) { printf "%02x ", lon % 256; lon = int(lon / 256) }
    }')
    {
        printf '[%s]\n"LastPosition" = binary:%s\n' "$nav_key" "$position"
        [ -n "$code" ] && printf '[Software\\Velmor\\Tarvik\\Settings]\n"MRUProduct" = dword:%s\n' "$code"
    } >"$tree/run/first-start.txt"
    "$reg" import --hive user "$tree/run/first-start.txt" >/dev/null 2>&1 ||
        echo "The first position could not be stored: choose Liechtenstein in View > Map Product."
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): Tarvik draws its main window off screen."
    QT_QPA_PLATFORM=offscreen TARVIK_SKIP_CAUTION=1 TARVIK_QUIET_MESSAGES=1 \
        TARVIK_SNAPSHOT=$tree/tarvik-main-window.png TARVIK_SNAPSHOT_DELAY_MS=6000 \
        exec "$tree/bin/Tarvik" /Sim
fi
exec "$tree/bin/Tarvik" /Sim
