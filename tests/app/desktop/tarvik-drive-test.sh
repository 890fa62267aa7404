#!/usr/bin/env bash
# tarvik-drive-test.sh - a guided drive on an own map, as a newcomer makes it: velmor-mapgen makes
# and installs a product from an OpenStreetMap extract, Tarvik /Sim starts on it (fresh home),
# Go To from the map's context menu, the simulator drives, Set Position Here puts the vessel off
# the route: the route stays, the navigator finds the vessel off it and calculates it afresh.
# At the end the track log holds the drive before and after the jump apart, and no kept leg is
# faster than the simulator drives.
#
#   tarvik-drive-test.sh TARVIK VELMOR-MAPGEN EXTRACT
#
# Tarvik tells its navigator's states and, when it ends, the tracks it keeps (TARVIK_REPORT_START);
# the legs' speeds are worked out here. Without Xvfb, openbox, xdotool or the extract it says so
# and ends with 77 (skipped).
set -u

tarvik=${1:?the Tarvik program}
mapgen=${2:?the velmor-mapgen program}
extract=${3:?an OpenStreetMap extract}

. "$(dirname "$0")/desktop-session.sh"
desktop_need Xvfb openbox xdotool
if [ ! -r "$extract" ]; then
    echo "SKIP: the extract $extract is not there (../shared/data/osm)"
    exit 77
fi
failure_hook=failure_picture
failure_picture() {
    if command -v import >/dev/null 2>&1; then
        import -window root "$work/../tarvik-drive-failure.png" 2>/dev/null &&
            echo "the screen at the failure: ${TMPDIR:-/tmp}/tarvik-drive-failure.png"
    fi
}
desktop_start

# Both settings files in the test's own folder: nothing reaches the user's or the machine's.
home="$work/home"
mkdir -p "$home/runtime" "$work/registry"
chmod 700 "$home/runtime"
export HOME="$home" XDG_RUNTIME_DIR="$home/runtime" VELMOR_REGISTRY_DIR="$work/registry"
unset XDG_CONFIG_HOME XDG_DATA_HOME TARVIK_INSTANCE_DIR
"$mapgen" --install --user --name Liechtenstein "$extract" "$work/li" >"$work/mapgen.log" 2>&1 ||
    fail "velmor-mapgen could not make the product: $(tail -n 3 "$work/mapgen.log")"

: >"$work/tarvik.log"
env -u TARVIK_QUIET_MESSAGES -u TARVIK_SKIP_CAUTION -u TARVIK_SNAPSHOT -u QT_QPA_PLATFORM TARVIK_REPORT_START=1 \
    VELMOR_VOICE_OUTPUT="wav:$work/voice.wav" "$tarvik" /Sim >>"$work/tarvik.log" 2>&1 &
tarvik_pid=$!

reported() { sed -n "s/^$1-ms \([0-9.]*\)\$/\1/p" "$work/tarvik.log" | head -n 1; }
states() { sed -n 's/^nav-state \([0-9]*\) .*/\1/p' "$work/tarvik.log" | tr '\n' ' '; }
# Waits up to $2 seconds for the navigator state $1 after the report line number $3.
wait_state() {
    local want=$1 seconds=$2 after=${3:-0}
    for _ in $(seq $((seconds * 10))); do
        tail -n +"$((after + 1))" "$work/tarvik.log" | grep -q "^nav-state $want " && return 0
        running || return 1
        sleep 0.1
    done
    return 1
}

caution=$(window_named Caution 600) || fail "no Caution"
xdotool windowactivate --sync "$caution" 2>/dev/null
xdotool key --clearmodifiers Return
for _ in $(seq 300); do [ -n "$(reported simulator-started)" ] && break; sleep 0.1; done
[ -n "$(reported simulator-started)" ] || fail "the simulator did not start"
if notice=$(window_named "Map Product Notice" 30); then
    xdotool windowactivate --sync "$notice" 2>/dev/null
    xdotool key --clearmodifiers Return
fi
main=$(window_named Tarvik 50) || fail "no main window"
xdotool windowactivate --sync "$main" 2>/dev/null
sleep 2
eval "$(xdotool getwindowgeometry --shell "$main")"
# The map fills the window's width below the info bar; the vessel stands in its middle.
map_x=$((WIDTH / 2))
map_y=$((HEIGHT * 33 / 100))

# Go To a place 150 pixels east of the vessel: the context menu's first command (G).
xdotool mousemove --window "$main" $((map_x + 150)) "$map_y" click 3
sleep 1
xdotool key --clearmodifiers g
wait_state 6 120 || fail "guidance did not start along a calculated route (states: $(states))"
echo "guided along the calculated route (states: $(states))"
for _ in $(seq 50); do [ -s "$work/voice.wav" ] && break; sleep 0.1; done
[ -s "$work/voice.wav" ] || fail "no prompt was spoken at the start of guidance ($work/voice.wav)"
sleep 8  # the simulator drives
lines=$(wc -l <"$work/tarvik.log")

# Set Position Here near the map's top left corner: off the route, far enough for a jump.
xdotool mousemove --window "$main" 40 $((map_y - HEIGHT / 8)) click 3
sleep 1
xdotool key --clearmodifiers p
wait_state 7 60 "$lines" || fail "the navigator did not find the vessel off the route (states: $(states))"
off=$(grep -n "^nav-state 7 " "$work/tarvik.log" | tail -n 1 | cut -d: -f1)
wait_state 5 90 "$off" || fail "no new route was calculated from the new position (states: $(states))"
after=$(tail -n +"$((lines + 1))" "$work/tarvik.log" | sed -n 's/^nav-state \([0-9]*\) .*/\1/p' | tr '\n' ' ')
case " $after" in
*" 8 "* | *" 1 "*) fail "guidance ended at Set Position Here (states after it: $after)" ;;
esac
echo "Set Position Here kept the route; recalculated (states after it: $after)"
sleep 6  # the vessel sets off along the new route within two seconds of it

xdotool windowactivate --sync "$main" 2>/dev/null
xdotool key --clearmodifiers alt+F4
for _ in $(seq 300); do running || break; sleep 0.1; done
running && { stacks_of "$tarvik_pid"; fail "Tarvik did not end after its window was closed"; }
wait "$tarvik_pid"
code=$?
tarvik_pid=
[ "$code" -eq 0 ] || fail "Tarvik ended with code $code"

# The tracks Tarvik kept, each checked here: its length, and the speed of every leg on the sphere
# of the maps (the simulator drives at 300 mph at most at its normal speed: 134.1 m/s).
awk -v fastest=140 '
    function rad(d) { return d * 3.14159265358979 / 180 }
    function metres(a1, o1, a2, o2,   h) {
        h = sin(rad(a2 - a1) / 2) ^ 2 + cos(rad(a1)) * cos(rad(a2)) * sin(rad(o2 - o1) / 2) ^ 2
        return 2 * 6378137 * atan2(sqrt(h), sqrt(1 - h))
    }
    function close_track() {
        if (name == "") return
        if (length_ >= 1) driven++
        else { printf "a track without a driven metre was kept: %s\n", name; standing++ }
        printf "track %s: %d points, %.0f m, fastest leg %.1f m/s\n", name, n, length_, top
        name = ""
    }
    /^track / { close_track(); name = $2 " \"" substr($0, length($1 $2 $3) + 4) "\""; n = 0; length_ = 0; top = 0; next }
    /^point / && name != "" {
        if (n > 0) {
            d = metres(lat, lon, $2, $3); length_ += d
            s = $4 - t; v = s > 0 ? d / s : (d > 1 ? 1e9 : 0)
            if (v > top) top = v
            if (v > fastest) { printf "a leg of %.0f m in %d s in %s\n", d, s, name; bad++ }
        }
        lat = $2; lon = $3; t = $4; n++
    }
    END {
        close_track()
        if (bad || standing) exit 1
        if (driven < 2) { print "the drive before and after the jump are not two tracks"; exit 2 }
    }' "$work/tarvik.log" || fail "the track log after the jump is wrong"
echo "the drive ended; the track log holds the drive before and after the jump apart"
