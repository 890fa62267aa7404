#!/bin/bash
# make run: Tarvik on the demo product, the vessel driven by the position simulator.
#
# usage: scripts/run-demo.sh RELEASE_TREE [--refresh-only]
#
# The demo product lives in RELEASE_TREE/demo with a machine registry of its own; it is made again
# when it does not open or is older than velmor-demo. Tarvik reads the demo's registry as the
# machine's settings, and the user's own settings (preferences, products installed for the user)
# where they always are, so that making the demo again never touches them. Without a display
# Tarvik draws its main window off screen once the vessel is under way and writes it as a PNG.
set -u
tree=$(cd "$1" && pwd) || exit 1
demo_dir=$tree/demo
demo_program=$tree/bin/velmor-demo

if ! "$demo_program" check "$demo_dir" >/dev/null 2>&1 || [ "$demo_program" -nt "$demo_dir/registry/machine-registry.db" ]; then
    "$demo_program" make "$demo_dir" || exit 1
fi
[ "${2:-}" = "--refresh-only" ] && exit 0

export VELMOR_MACHINE_REGISTRY_DIR=$demo_dir/registry
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): Tarvik draws its main window off screen."
    QT_QPA_PLATFORM=offscreen TARVIK_SKIP_CAUTION=1 TARVIK_QUIET_MESSAGES=1 \
        TARVIK_SNAPSHOT=$tree/tarvik-main-window.png TARVIK_SNAPSHOT_DELAY_MS=6000 \
        exec "$tree/bin/Tarvik" /Sim
fi
exec "$tree/bin/Tarvik" /Sim
