# desktop-session.sh - the desktop the Tarvik desktop scripts run Tarvik on, sourced by them: an X
# server without a screen (Xvfb, on a free display), the openbox window manager, and the waits on
# Tarvik and its windows. The script sets tarvik_pid when it starts Tarvik and may set
# failure_hook (a command run before a failure ends it).
#
#   desktop_need TOOL...     ends with 77 (skipped) when one is missing
#   desktop_start            makes $work, starts Xvfb and openbox, exports DISPLAY
#   fail TEXT                tells, shows the end of $work/tarvik.log, ends with 1
#   running                  whether Tarvik still runs
#   window_named NAME [T]    the visible window titled exactly NAME, waited for T tenths of a second
#   stacks_of PID            prints where each thread of a process that hangs is (with gdb, if there)

xvfb_pid=
wm_pid=
tarvik_pid=
work=
failure_hook=:

desktop_need() {
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed (Debian packages xvfb, openbox, xdotool, xclip, imagemagick)"
            exit 77
        fi
    done
}

desktop_stop() {
    # Only what the script started, by its id.
    [ -n "$tarvik_pid" ] && kill -9 "$tarvik_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    [ -n "$work" ] && rm -rf "$work"
}

fail() {
    echo "FAIL: $*"
    if [ -s "$work/tarvik.log" ]; then
        echo "--- Tarvik's output"
        tail -n 30 "$work/tarvik.log"
    fi
    $failure_hook
    exit 1
}

desktop_start() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-desktop.XXXXXX")
    trap desktop_stop EXIT
    # The X server picks a free display and writes its number on the descriptor given.
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n 1 "$work/display")"
    openbox >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    sleep 1
    # A sanitized Tarvik on X: the desktop bus library keeps a buffer to the end, which is not ours.
    printf 'leak:libdbus-1.so\n' >"$work/leaks.supp"
    export LSAN_OPTIONS="suppressions=$work/leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
}

# Whether Tarvik still runs (one that ended stays a zombie until it is waited for).
# True while Tarvik runs: its process is there and not a zombie. The shell reaps an ended child on
# its own, so the process can go between two looks: it is read once, and a read that fails means
# it has ended (a failing grep would have counted as running).
running() {
    [ -n "$tarvik_pid" ] || return 1
    local stat
    stat=$(cat "/proc/$tarvik_pid/stat" 2>/dev/null) || return 1
    [ -n "$stat" ] && [[ $stat != *") Z "* ]]
}

# Where a process that should have ended is stuck: every thread's stack, for the failure's report.
stacks_of() {
    local pid=$1
    kill -0 "$pid" 2>/dev/null || return 0
    echo "--- the threads of process $pid"
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null; echo
    if command -v gdb >/dev/null 2>&1; then
        timeout 120 gdb -p "$pid" -batch -nx -ex "set pagination off" -ex "thread apply all bt 30" 2>&1 |
            grep -v -e '^\[New LWP' -e '^warning:' | head -n 400
    else
        for task in /proc/"$pid"/task/*; do
            echo "thread ${task##*/} $(cat "$task/comm" 2>/dev/null): $(cat "$task/wchan" 2>/dev/null)"
        done
    fi
}

window_named() {
    local name=$1 tenths=${2:-300} id
    for _ in $(seq "$tenths"); do
        id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        running || return 1
        sleep 0.1
    done
    return 1
}
