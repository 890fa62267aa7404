#!/usr/bin/env bash
# tarvik-waypoints-test.sh - the waypoints page of Tarvik as a user meets it on a desktop (Xvfb,
# openbox, xdotool's mouse and keys, xclip as another program reading the clipboard).
#
#   tarvik-waypoints-test.sh TARVIK VELMOR-DEMO [SHOTS-FOLDER]
#
# A user who measures in feet (an en_US locale) has three waypoints in the demo town. They
# double-click TOWER on the waypoints page, type a new altitude in feet and a new position, press
# Show on Map (the map goes there), then Cancel: the map must show what it showed before and the
# user data must be as before, byte for byte, as another program reads them from the clipboard
# (the page's copy: the user data in both versions and the rows as text, listed by xclip).
# Then a changed waypoint and a paste of the copy: the page asks whether to replace it, Yes
# takes the copy, and Undo takes the paste back. Every wait is bounded. With a shots folder, the
# screens of each step are written there. Without Xvfb, openbox, xdotool or xclip it says so and
# ends with 77 (skipped).
set -u

tarvik=${1:?the Tarvik program}
demo=${2:?the velmor-demo program}
shots=${3:-}

. "$(dirname "$0")/desktop-session.sh"
desktop_need Xvfb openbox xdotool xclip import compare
failure_hook="shot failure"
shot() {
    [ -n "$shots" ] && import -window root "$shots/$1.png" 2>/dev/null
    return 0
}
[ -z "$shots" ] || mkdir -p "$shots" || { echo "FAIL: cannot make $shots"; exit 1; }
desktop_start

"$demo" make "$work/demo" --drawn >/dev/null || fail "velmor-demo could not make the demo product"
home="$work/home"
mkdir -p "$home/data/VELMOR/Tarvik" "$home/runtime" "$home/config"
chmod 700 "$home/runtime"
cp -r "$work/demo/registry" "$home/registry"
cat >"$work/town.gpx" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="tarvik-waypoints-test" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="52.5512" lon="9.3478"><ele>61</ele><name>MARKET</name><desc>Market square</desc></wpt>
  <wpt lat="52.5481" lon="9.3552"><ele>58</ele><name>MILL</name><desc>Old mill</desc></wpt>
  <wpt lat="52.5530" lon="9.3561"><ele>64</ele><name>TOWER</name><desc>Water tower</desc></wpt>
</gpx>
EOF
"$demo" gpx "$work/town.gpx" --udb "$home/data/VELMOR/Tarvik/DOZ.udb" >/dev/null || fail "no user data made"

env -u QT_QPA_PLATFORM -u TARVIK_SNAPSHOT LANG=en_US.UTF-8 LC_MEASUREMENT=en_US.UTF-8 TARVIK_QUIET_MESSAGES=1 \
    VELMOR_REGISTRY_DIR="$home/registry" XDG_DATA_HOME="$home/data" \
    XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME="$home/config" TARVIK_INSTANCE_DIR="$home/instance" "$tarvik" \
    >"$work/tarvik.log" 2>&1 &
tarvik_pid=$!

gone() {
    local id=$1
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "." 2>/dev/null | grep -qx "$id" || return 0
        sleep 0.1
    done
    return 1
}

# Clicks (count $4, default 1) at $2,$3 of the window $1's own area.
click() {
    xdotool mousemove --window "$1" "$2" "$3" click --repeat "${4:-1}" --delay 80 1
    sleep 0.4
}

# The map's picture (the part of the main window above the pages), as bytes to compare.
map_picture() {
    import -window "$main" -crop 1020x245+2+95 +repage "$work/$1.png" 2>/dev/null || fail "no picture of the map"
}

# What the page copies of all its rows: the user data of the current version and the text.
copy_rows() {
    xdotool windowactivate --sync "$main" 2>/dev/null
    click "$main" 33 472
    xdotool key --clearmodifiers ctrl+a ctrl+c
    sleep 0.5
    timeout 5 xclip -o -selection clipboard -t TARGETS >"$work/$1.targets" || fail "xclip read no targets"
    timeout 5 xclip -o -selection clipboard -t application/x-velmor-VELMOR_UDB108_Database >"$work/$1.udb" ||
        fail "xclip read no user data"
    timeout 5 xclip -o -selection clipboard -t text/plain >"$work/$1.txt" || fail "xclip read no text"
}

main=$(window_named Tarvik 900) || fail "no main window"
sleep 3  # the first map and the pages

# The page's copy as another program sees it.
copy_rows before
for target in application/x-velmor-VELMOR_UDB108_Database application/x-velmor-VELMOR_UDB107_Database text/plain; do
    grep -qx "$target" "$work/before.targets" || fail "the clipboard does not offer $target: $(tr '\n' ' ' <"$work/before.targets")"
done
[ "$(head -c 8 "$work/before.udb" | tail -c 4)" = "DvRc" ] || fail "the user data on the clipboard has no header"
grep -q "^TOWER	Water tower	N52 33.180 E9 21.366	209.974 ft" "$work/before.txt" || fail "the rows as text: $(cat "$work/before.txt")"

# TOWER alone selected, the map as it is then.
click "$main" 33 472
sleep 1
map_picture map-before
shot 1-waypoints-page

click "$main" 33 472 2
dialog=$(window_named "Waypoint Properties" 100) || fail "a double click on TOWER opened no dialog"
shot 2-dialog
click "$dialog" 134 135 3
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 30 "250"
xdotool key --clearmodifiers Tab
click "$dialog" 202 73
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "N52 33.300 E9 21.500"
xdotool key --clearmodifiers Tab
sleep 0.5
click "$dialog" 380 105  # Show on Map
sleep 1.5
map_picture map-shown
shot 3-shown-on-map
compare -metric AE "$work/map-before.png" "$work/map-shown.png" null: 2>"$work/shown.diff" &&
    fail "Show on Map did not move the map"
click "$dialog" 380 50  # Cancel
gone "$dialog" || fail "Cancel did not close the dialog"
sleep 1.5
map_picture map-after
shot 4-cancelled
compare -metric AE "$work/map-before.png" "$work/map-after.png" null: 2>"$work/after.diff" ||
    fail "the map after Cancel differs from before in $(cat "$work/after.diff") pixels"
copy_rows after
cmp -s "$work/before.udb" "$work/after.udb" || fail "the user data after Cancel differ from before"
cmp -s "$work/before.txt" "$work/after.txt" || fail "the rows after Cancel: $(cat "$work/after.txt")"
echo "double click, altitude in feet, position, Show on Map, Cancel: the map and the user data are as before"

# A paste over a changed TOWER asks first; Yes takes the copy, Undo takes the paste back.
click "$main" 33 472
xdotool key --clearmodifiers ctrl+c
sleep 0.3
click "$main" 33 472 2
dialog=$(window_named "Waypoint Properties" 100) || fail "no dialog the second time"
click "$dialog" 202 47
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "Water tower, new roof"
xdotool key --clearmodifiers Tab
click "$dialog" 380 22  # OK
gone "$dialog" || fail "OK did not close the dialog"
click "$main" 33 472
xdotool key --clearmodifiers ctrl+v
question=$(window_named "Waypoint Exists" 100) || fail "the paste asked nothing"
shot 5-paste-asks
xdotool key --clearmodifiers alt+y
gone "$question" || fail "the question took no answer"
sleep 1
copy_rows pasted
cmp -s "$work/before.udb" "$work/pasted.udb" || fail "Yes did not take the copied TOWER: $(cat "$work/pasted.txt")"
xdotool key --clearmodifiers ctrl+z
sleep 1
copy_rows undone
grep -q "^TOWER	Water tower, new roof	" "$work/undone.txt" || fail "Undo did not take the paste back: $(cat "$work/undone.txt")"
shot 6-undone
echo "the paste asked, Yes replaced TOWER, Undo took it back"

xdotool windowactivate --sync "$main" 2>/dev/null
xdotool key --clearmodifiers alt+F4
for _ in $(seq 300); do
    if ! running; then
        wait "$tarvik_pid"
        code=$?
        tarvik_pid=
        [ "$code" -eq 0 ] || fail "Tarvik ended with code $code"
        exit 0
    fi
    sleep 0.1
done
stacks_of "$tarvik_pid"
fail "Tarvik did not end after its window was closed"
