#!/usr/bin/env bash
# tarvik-desktop-test.sh - Tarvik as a user meets it on a desktop: an X server without a screen
# (Xvfb), a window manager (openbox) and the mouse and keys of xdotool.
#
#   tarvik-desktop-test.sh TARVIK VELMOR-DEMO [STARTS]
#
# Each start (on the simulator, as make run starts it) makes a fresh user hive, so that the
# caution and the map product notice are both due; both are closed by a click on their OK
# buttons. Then Ctrl+G and Ctrl+W while the vessel moves open their dialogs, which take Escape,
# and the main window is closed by Alt+F4 (the window manager's close): Tarvik must end by
# itself, with code 0. Every wait is
# bounded: a Tarvik that hangs is killed and the run fails. Without Xvfb, openbox or xdotool it
# says so and ends with 77 (skipped).
set -u

tarvik=${1:?the Tarvik program}
demo=${2:?the velmor-demo program}
starts=${3:-3}

. "$(dirname "$0")/desktop-session.sh"
desktop_need Xvfb openbox xdotool
failure_hook=failure_picture
failure_picture() {
    if command -v import >/dev/null 2>&1; then
        import -window root "$work/../tarvik-desktop-failure.png" 2>/dev/null &&
            echo "the screen at the failure: ${TMPDIR:-/tmp}/tarvik-desktop-failure.png"
    fi
}
desktop_start

"$demo" make "$work/demo" --drawn >/dev/null || fail "velmor-demo could not make the demo product"

# Whether the window $1 went within $2 tenths of a second.
gone() {
    local id=$1 tenths=${2:-100}
    for _ in $(seq "$tenths"); do
        xdotool getwindowname "$id" >/dev/null 2>&1 || return 0
        xdotool search --onlyvisible --name "." 2>/dev/null | grep -qx "$id" || return 0
        sleep 0.1
    done
    return 1
}

# A click at $2,$3 from the bottom right corner of the window $1 (where its OK button is);
# with $2 empty, in the middle of its width. Relative to the window itself: the position
# xdotool tells of a window the manager framed is off by the frame.
click_from_corner() {
    local id=$1 dx=$2 dy=$3
    eval "$(xdotool getwindowgeometry --shell "$id")"
    local x=$((WIDTH / 2))
    [ -n "$dx" ] && x=$((WIDTH - dx))
    xdotool mousemove --window "$id" "$x" $((HEIGHT - dy)) click 1
}

start_tarvik() {
    local run=$1
    shift
    local home="$work/run-$run"
    mkdir -p "$home/data" "$home/runtime" "$home/config"
    chmod 700 "$home/runtime"
    cp -r "$work/demo/registry" "$home/registry"
    : >"$work/tarvik.log"
    env -u TARVIK_QUIET_MESSAGES -u TARVIK_SKIP_CAUTION -u TARVIK_REPORT_START -u TARVIK_SNAPSHOT -u QT_QPA_PLATFORM \
        VELMOR_REGISTRY_DIR="$home/registry" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" \
        XDG_CONFIG_HOME="$home/config" TARVIK_INSTANCE_DIR="$home/instance" "$@" "$tarvik" ${TARVIK_ARGS:-} \
        >>"$work/tarvik.log" 2>&1 &
    tarvik_pid=$!
}

# The main window closed as the window manager closes it; Tarvik must end by itself, with 0.
close_and_wait() {
    local main
    main=$(window_named Tarvik 50) || fail "no main window"
    xdotool windowactivate --sync "$main" 2>/dev/null
    xdotool key --clearmodifiers alt+F4
    for _ in $(seq 300); do
        if ! running; then
            wait "$tarvik_pid"
            local code=$?
            tarvik_pid=
            [ "$code" -eq 0 ] || fail "Tarvik ended with code $code"
            return 0
        fi
        sleep 0.1
    done
    stacks_of "$tarvik_pid"
    fail "Tarvik did not end after its window was closed"
}

for run in $(seq "$starts"); do
    # As make run starts it: on the simulator.
    TARVIK_ARGS=/Sim start_tarvik "$run"
    caution=$(window_named Caution 600) || fail "start $run: no caution dialog"
    # The notice must not be on top of the caution: one dialog at a time.
    if xdotool search --onlyvisible --name "^Map Product Notice\$" >/dev/null 2>&1; then
        fail "start $run: the notice opened over the caution"
    fi
    click_from_corner "$caution" 52 27
    gone "$caution" || fail "start $run: the caution took no click (frozen)"
    notice=$(window_named "Map Product Notice" 300) || fail "start $run: no product notice after the caution"
    # The OK button stands in the middle of the notice's bottom row.
    click_from_corner "$notice" "" 27
    gone "$notice" || fail "start $run: the notice took no click (frozen)"
    main=$(window_named Tarvik 50) || fail "no main window"
    # The shortcuts open their dialogs over the moving map, the pointer resting on it (where the
    # map looks at the waiting input while idle).
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove --window "$main" $((WIDTH / 2)) $((HEIGHT / 3))
    for shortcut in "ctrl+g:Go to Position" "ctrl+w:Waypoint Properties"; do
        keys=${shortcut%%:*}
        title=${shortcut#*:}
        sleep 1.5  # the vessel moves and the map draws meanwhile
        xdotool windowactivate --sync "$main" 2>/dev/null
        xdotool key --clearmodifiers "$keys"
        dialog=$(window_named "$title" 100) || fail "start $run: $keys opened no \"$title\""
        xdotool key --clearmodifiers Escape
        gone "$dialog" || fail "start $run: \"$title\" took no key (frozen)"
    done
    close_and_wait
    echo "start $run: caution and notice closed by clicks, Ctrl+G and Ctrl+W dialogs took their keys, Tarvik ended"
done
echo "all $starts starts ended"
