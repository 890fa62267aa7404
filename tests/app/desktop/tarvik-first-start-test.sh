#!/usr/bin/env bash
# tarvik-first-start-test.sh - the first starts of a newcomer: Tarvik /Sim on a fresh home (no
# settings, no user data), on a desktop with a window manager (Xvfb, openbox, xdotool).
#
#   tarvik-first-start-test.sh TARVIK VELMOR-DEMO [DELAY...]
#
# For every delay (seconds, default 0.5 3 6 10) one start: the Caution must show, be the active
# window and stay up untouched until it is answered (by a click on its OK button) after that
# delay; the simulator must start after it is closed, however late that was. Tarvik tells the
# times of both (TARVIK_REPORT_START). Then the product notice is closed and Tarvik ended by its
# window's close. Without Xvfb, openbox or xdotool it says so and ends with 77 (skipped).
set -u

tarvik=${1:?the Tarvik program}
demo=${2:?the velmor-demo program}
shift 2
delays=("$@")
[ ${#delays[@]} -eq 0 ] && delays=(0.5 3 6 10)

. "$(dirname "$0")/desktop-session.sh"
desktop_need Xvfb openbox xdotool
desktop_start

"$demo" make "$work/demo" --drawn >/dev/null || fail "velmor-demo could not make the demo product"

# The value of a start-up report line NAME-ms in Tarvik's output, empty while there is none.
reported() {
    sed -n "s/^$1-ms \([0-9.]*\)\$/\1/p" "$work/tarvik.log" | head -n 1
}

# The window $1 gone (closed or hidden) within $2 tenths of a second.
gone() {
    local id=$1 tenths=${2:-100}
    for _ in $(seq "$tenths"); do
        xdotool search --onlyvisible --name "." 2>/dev/null | grep -qx "$id" || return 0
        sleep 0.1
    done
    return 1
}

click_ok() {  # the OK button at the bottom right (the Caution) or the middle (the notice)
    local id=$1 dx=$2
    eval "$(xdotool getwindowgeometry --shell "$id")"
    local x=$((WIDTH / 2))
    [ -n "$dx" ] && x=$((WIDTH - dx))
    xdotool mousemove --window "$id" "$x" $((HEIGHT - 27)) click 1
}

run=0
for delay in "${delays[@]}"; do
    run=$((run + 1))
    # A fresh home: nothing stored, the machine's settings those of the demo product.
    home="$work/home-$run"
    mkdir -p "$home/runtime"
    chmod 700 "$home/runtime"
    : >"$work/tarvik.log"
    env -u TARVIK_QUIET_MESSAGES -u TARVIK_SKIP_CAUTION -u TARVIK_SNAPSHOT -u QT_QPA_PLATFORM -u VELMOR_REGISTRY_DIR \
        -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u TARVIK_INSTANCE_DIR HOME="$home" XDG_RUNTIME_DIR="$home/runtime" \
        VELMOR_MACHINE_REGISTRY_DIR="$work/demo/registry" TARVIK_REPORT_START=1 "$tarvik" /Sim >>"$work/tarvik.log" 2>&1 &
    tarvik_pid=$!
    caution=$(window_named Caution 600) || fail "start $run: no Caution"
    active=$(xdotool getactivewindow 2>/dev/null)
    [ "$active" = "$caution" ] || fail "start $run: the Caution is not the active window ($(xdotool getwindowname "$active" 2>/dev/null))"
    # Untouched, it stays: looked at every tenth of a second until the delay is over.
    tenths=$(awk -v d="$delay" 'BEGIN { printf "%d", d * 10 }')
    for _ in $(seq "$tenths"); do
        xdotool search --onlyvisible --name "^Caution\$" 2>/dev/null | grep -qx "$caution" ||
            fail "start $run: the Caution went by itself before it was answered"
        sleep 0.1
    done
    [ -z "$(reported caution-closed)" ] || fail "start $run: the Caution was closed without an answer"
    [ -z "$(reported simulator-started)" ] || fail "start $run: the simulator started before the Caution was answered"
    xdotool windowactivate --sync "$caution" 2>/dev/null
    click_ok "$caution" 52
    gone "$caution" || fail "start $run: the Caution took no click"
    for _ in $(seq 100); do
        [ -n "$(reported simulator-started)" ] && break
        sleep 0.1
    done
    closed=$(reported caution-closed)
    started=$(reported simulator-started)
    [ -n "$started" ] || fail "start $run: the simulator did not start after the Caution (answered after $delay s)"
    awk -v c="$closed" -v s="$started" 'BEGIN { exit !(s >= c) }' ||
        fail "start $run: the simulator started ($started ms) before the Caution closed ($closed ms)"
    notice=$(window_named "Map Product Notice" 300) || fail "start $run: no product notice after the Caution"
    click_ok "$notice" ""
    gone "$notice" || fail "start $run: the notice took no click"
    main=$(window_named Tarvik 50) || fail "start $run: no main window"
    xdotool windowactivate --sync "$main" 2>/dev/null
    # Return in Go to Position's field presses its OK.
    xdotool key --clearmodifiers ctrl+g
    goto=$(window_named "Go to Position" 100) || fail "start $run: Ctrl+G opened no Go to Position"
    xdotool key --clearmodifiers Return
    gone "$goto" 50 || fail "start $run: Return in Go to Position did not press OK"
    xdotool windowactivate --sync "$main" 2>/dev/null
    xdotool key --clearmodifiers alt+F4
    for _ in $(seq 300); do running || break; sleep 0.1; done
    running && { stacks_of "$tarvik_pid"; fail "start $run: Tarvik did not end after its window was closed"; }
    wait "$tarvik_pid"
    code=$?
    tarvik_pid=
    [ "$code" -eq 0 ] || fail "start $run: Tarvik ended with code $code"
    echo "start $run: the Caution showed, active, until answered after $delay s; the simulator started at $started ms (Caution closed at $closed ms)"
done
echo "all ${#delays[@]} first starts ended"
