#!/usr/bin/env bash
# tarvik-map-window-test.sh - the map window on a desktop by night, on a product velmor-mapgen
# makes of an OpenStreetMap extract: the names stay calm after the map is dragged (light letters
# on the dark map, never light boxes), the map stays drawn beside a dialog in front of the window,
# and a tool-bar button answers the first click after a hover popup showed over the map, and the
# click that closes the map's context menu beside it.
#
#   tarvik-map-window-test.sh TARVIK VELMOR-MAPGEN VELMOR-REG EXTRACT
#
# The light share of the map is read from pictures of the window (ImageMagick). Without Xvfb,
# openbox, xdotool, ImageMagick or the extract it says so and ends with 77 (skipped).
set -u

tarvik=${1:?the Tarvik program}
mapgen=${2:?the velmor-mapgen program}
reg=${3:?the velmor-reg program}
extract=${4:?an OpenStreetMap extract}

. "$(dirname "$0")/desktop-session.sh"
desktop_need Xvfb openbox xdotool import convert
if [ ! -r "$extract" ]; then
    echo "SKIP: the extract $extract is not there (../shared/data/osm)"
    exit 77
fi
failure_hook=failure_picture
failure_picture() {
    cp "$work"/*.png "${TMPDIR:-/tmp}/" 2>/dev/null && echo "the pictures looked at: ${TMPDIR:-/tmp}/map-window-*.png"
}
desktop_start

home="$work/home"
mkdir -p "$home/runtime" "$work/registry"
chmod 700 "$home/runtime"
export HOME="$home" XDG_RUNTIME_DIR="$home/runtime" VELMOR_REGISTRY_DIR="$work/registry"
unset XDG_CONFIG_HOME XDG_DATA_HOME TARVIK_INSTANCE_DIR
"$mapgen" --install --user --name Liechtenstein "$extract" "$work/li" >"$work/mapgen.log" 2>&1 ||
    fail "velmor-mapgen could not make the product: $(tail -n 3 "$work/mapgen.log")"
settings='Software\Velmor\Tarvik\Settings'
# Night colours, and the vessel in Vaduz (47.1415 N, 9.5215 E in semicircles), among named streets.
vaduz=$(awk 'BEGIN {
    lat = int(47.1415 * 2147483648 / 180); lon = int(9.5215 * 2147483648 / 180);
    for (i = 0; i < 4; i++) { printf "%02x ", lat % 256; lat = int(lat / 256) }
    for (i = 0; i < 4; i++) { printf "%02x ", lon % 256; lon = int(lon / 256) }
}')
printf '[%s]\n"ColorScheme" = binary:02 00 00 00\n[%s\\Navigation]\n"LastPosition" = binary:%s\n' \
    "$settings" "$settings" "$vaduz" >"$work/night.txt"
"$reg" import --hive user "$work/night.txt" >/dev/null || fail "the night colours could not be set"

: >"$work/tarvik.log"
# Starts Tarvik, answers the Caution and the product's notice, and sets main to its window.
start_tarvik() {
    env -u TARVIK_QUIET_MESSAGES -u TARVIK_SKIP_CAUTION -u TARVIK_SNAPSHOT -u QT_QPA_PLATFORM TARVIK_REPORT_START=1 \
        VELMOR_VOICE_OUTPUT="wav:$work/voice.wav" \
        "$tarvik" /Sim >>"$work/tarvik.log" 2>&1 &
    tarvik_pid=$!
    caution=$(window_named Caution 600) || fail "no Caution"
    xdotool windowactivate --sync "$caution" 2>/dev/null
    xdotool key --clearmodifiers Return
    if notice=$(window_named "Map Product Notice" 50); then
        xdotool windowactivate --sync "$notice" 2>/dev/null
        xdotool key --clearmodifiers Return
    fi
    main=$(window_named Tarvik 50) || fail "no main window"
    xdotool windowactivate --sync "$main" 2>/dev/null
}
# Closes the main window and waits for Tarvik to end; tool is then the tool it stored.
close_tarvik() {
    xdotool windowactivate --sync "$main" 2>/dev/null
    xdotool key --clearmodifiers alt+F4
    for _ in $(seq 300); do running || break; sleep 0.1; done
    running && { stacks_of "$tarvik_pid"; fail "Tarvik did not end after its window was closed"; }
    wait "$tarvik_pid"
    local code=$?
    tarvik_pid=
    [ "$code" -eq 0 ] || fail "Tarvik ended with code $code"
    tool=$("$reg" export --hive user "$settings" 2>/dev/null | sed -n 's/^"CurrentTool" = binary:\(..\).*/\1/p')
}
start_tarvik
grep -q '^colours night' "$work/tarvik.log" || sleep 2
grep -q '^colours night' "$work/tarvik.log" || fail "Tarvik did not start in its night colours"
sleep 3
eval "$(xdotool getwindowgeometry --shell "$main")"
# A band of the map below the info bar, clear of the notices in its lower corners.
band="$WIDTH"x$((HEIGHT * 14 / 100))+0+$((HEIGHT * 22 / 100))
# The share of light pixels (lighter than 80 % grey) in the map band of picture $1.
light_share() {
    import -window "$main" "$work/$1.png" 2>/dev/null || fail "no picture of the window"
    convert "$work/$1.png" -crop "$band" +repage -colorspace Gray -threshold 80% -format '%[fx:mean]' info:
}
first=$(light_share map-window-first)
# A dialog in front of the window (Tools > Preferences, modal): the map stays drawn where the
# dialog does not cover it. The pixels of the map band outside the dialog (and a margin for its
# frame) are compared with those of before it opened.
xdotool mousemove --window "$main" 5 $((HEIGHT - 5))  # no popup over the band
sleep 1
import -window root "$work/map-window-before-dialog.png" 2>/dev/null || fail "no picture of the screen"
xdotool key --clearmodifiers alt+t p
prefs=$(window_named Preferences 50) || fail "Tools > Preferences did not open"
# To the right half of the map, so that most of the band stays in sight.
xdotool windowmove --sync "$prefs" $((X + WIDTH / 2)) $((Y + HEIGHT * 15 / 100)) 2>/dev/null
sleep 3
import -window root "$work/map-window-dialog.png" 2>/dev/null || fail "no picture of the screen"
main_x=$X main_y=$Y main_height=$HEIGHT main_width=$WIDTH
eval "$(xdotool getwindowgeometry --shell "$prefs")"
band_on_screen="$main_width"x$((main_height * 14 / 100))+$main_x+$((main_y + main_height * 22 / 100))
changed=$(convert "$work/map-window-before-dialog.png" "$work/map-window-dialog.png" -compose difference -composite \
    -fill black -draw "rectangle $((X - 30)),$((Y - 60)) $((X + WIDTH + 30)),$((Y + HEIGHT + 30))" \
    -crop "$band_on_screen" +repage -colorspace Gray -threshold 6% -format '%[fx:mean]' info:)
drawn=$(convert "$work/map-window-before-dialog.png" -crop "$band_on_screen" +repage -colorspace Gray \
    -format '%[fx:standard_deviation]' info:)
xdotool windowactivate --sync "$prefs" 2>/dev/null
xdotool key --clearmodifiers Escape
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Preferences$' >/dev/null 2>&1 || break; sleep 0.1; done
echo "the map band beside the Preferences dialog: $changed of its pixels changed (the map's contrast $drawn)"
awk -v d="$drawn" 'BEGIN { exit !(d > 0.02) }' || fail "no map was drawn before the dialog opened (contrast $drawn)"
awk -v c="$changed" 'BEGIN { exit !(c < 0.01) }' ||
    fail "the map beside the Preferences dialog is not the map of before it opened ($changed of its pixels changed)"
xdotool windowactivate --sync "$main" 2>/dev/null
eval "$(xdotool getwindowgeometry --shell "$main")"
sleep 1

# Dragged by the pointer tool: the picture moves and is drawn again with its names.
map_x=$((WIDTH / 2))
map_y=$((HEIGHT * 29 / 100))
xdotool mousemove --window "$main" "$map_x" "$map_y" mousedown 1 \
    mousemove --window "$main" $((map_x + 40)) $((map_y + 10)) \
    mousemove --window "$main" $((map_x + 80)) $((map_y + 20)) mouseup 1
sleep 3
xdotool mousemove --window "$main" 5 $((HEIGHT - 5))  # no popup over the band
sleep 1
dragged=$(light_share map-window-dragged)
echo "light share of the map by night: $first at first, $dragged after the drag"
# Names are light letters on the dark map: a few per cent of the band at most, and about as
# many after the drag as before (a name in a light box lights its whole box).
awk -v a="$first" -v b="$dragged" 'BEGIN { exit !(b < 0.05 && b < 2 * a + 0.005) }' ||
    fail "the names after the drag stand in light boxes (light share $first before, $dragged after)"

# A hover popup over the map, then one click on the hand tool's button (the third of the
# tools of the main tool bar, pointer, zoom and hand, which stands 696 pixels from the left in
# the tool bar's row).
xdotool mousemove --window "$main" "$map_x" "$map_y"
sleep 0.3
xdotool mousemove --window "$main" $((map_x + 1)) $((map_y + 1))
sleep 2.5
import -window "$main" "$work/map-window-popup.png" 2>/dev/null
xdotool mousemove --window "$main" 696 34 click 1
sleep 1
import -window "$main" "$work/map-window-hand.png" 2>/dev/null
close_tarvik
echo "the tool after a click on the hand tool's button after a popup: $tool"
[ "$tool" = 02 ] || fail "the first click on the hand tool after a popup did not choose it (tool $tool)"

# Again, the hand tool chosen: the map's context menu open, then one click on the pointer
# tool's button beside it (640 pixels from the left): the click that closes the menu chooses
# the tool too.
start_tarvik
sleep 3
xdotool mousemove --window "$main" "$map_x" "$map_y" click 3
sleep 1
import -window "$main" "$work/map-window-menu.png" 2>/dev/null
xdotool mousemove --window "$main" 640 34 click 1
sleep 1
import -window "$main" "$work/map-window-pointer.png" 2>/dev/null
close_tarvik
echo "the tool after a click on the pointer tool's button beside the context menu: $tool"
[ "$tool" = 03 ] || fail "the click that closed the context menu on the pointer tool's button did not choose it (tool $tool)"
echo "the names stay calm after a drag by night; the tool buttons answer the first click after a popup and beside a menu"
