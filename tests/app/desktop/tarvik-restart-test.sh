#!/usr/bin/env bash
# tarvik-restart-test.sh - Tarvik started again at once after the last one was ended, on a
# desktop (Xvfb, openbox, xdotool): by its window's close (Alt+F4) and by a signal (as a session
# that logs out ends it), the new start comes while the old one may still be writing its data.
# It must run and show its window, never end saying that Tarvik is running already. A start while
# Tarvik runs still brings the running one to the front and ends.
#
#   tarvik-restart-test.sh TARVIK VELMOR-DEMO
#
# Without Xvfb, openbox or xdotool it says so and ends with 77 (skipped).
set -u

tarvik=${1:?the Tarvik program}
demo=${2:?the velmor-demo program}

. "$(dirname "$0")/desktop-session.sh"
desktop_need Xvfb openbox xdotool
desktop_start

"$demo" make "$work/demo" >/dev/null || fail "velmor-demo could not make the demo product"
home="$work/home"
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
cp -r "$work/demo/registry" "$work/registry"
export HOME="$home" XDG_RUNTIME_DIR="$home/runtime" VELMOR_REGISTRY_DIR="$work/registry"
unset XDG_CONFIG_HOME XDG_DATA_HOME TARVIK_INSTANCE_DIR TARVIK_SNAPSHOT QT_QPA_PLATFORM
: >"$work/tarvik.log"

# Starts Tarvik (its output in $work/start-$1.log); tarvik_pid is set to it.
start_tarvik() {
    TARVIK_SKIP_CAUTION=1 TARVIK_QUIET_MESSAGES=1 VELMOR_VOICE_OUTPUT="wav:$work/voice.wav" \
        "$tarvik" /Sim >"$work/start-$1.log" 2>&1 &
    tarvik_pid=$!
}
# The main window of process $1, waited for 30 s.
main_of() {
    local id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --pid "$1" --name '^Tarvik$' 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
# Whether process $1 ended within $2 tenths of a second; its code is in ended_code.
ended_within() {
    for _ in $(seq "$2"); do
        if ! kill -0 "$1" 2>/dev/null; then
            wait "$1"
            ended_code=$?
            return 0
        fi
        sleep 0.1
    done
    return 1
}

start_tarvik 0
previous=$tarvik_pid
main=$(main_of "$previous") || fail "the first start showed no main window: $(cat "$work/start-0.log")"
sleep 2
# A second start while it runs: the running one comes to the front, the second ends with 0.
start_tarvik again
ended_within "$tarvik_pid" 150 || fail "a start while Tarvik runs did not end"
[ "$ended_code" -eq 0 ] || fail "a start while Tarvik runs ended with $ended_code: $(cat "$work/start-again.log")"
grep -q "running already" "$work/start-again.log" || fail "a start while Tarvik runs did not say so: $(cat "$work/start-again.log")"
tarvik_pid=$previous

for round in 1 2 3 4; do
    # Ended by its window's close, or by a signal; the next start comes at once.
    if [ $((round % 2)) -eq 1 ]; then
        how="its window closed"
        xdotool windowactivate --sync "$main" 2>/dev/null
        xdotool key --clearmodifiers alt+F4
        for _ in $(seq 100); do xdotool search --onlyvisible --pid "$previous" --name '^Tarvik$' >/dev/null 2>&1 || break; sleep 0.05; done
    else
        how="a signal"
        kill -TERM "$previous"
    fi
    start_tarvik "$round"
    main=$(main_of "$tarvik_pid") ||
        fail "the start right after Tarvik was ended by $how showed no window: $(cat "$work/start-$round.log")"
    grep -q "running already" "$work/start-$round.log" &&
        fail "the start right after Tarvik was ended by $how said it runs already: $(cat "$work/start-$round.log")"
    ended_within "$previous" 300 || {
        stacks_of "$previous"
        fail "Tarvik ended by $how did not end: $(cat "$work/start-$((round - 1)).log" 2>/dev/null)"
    }
    [ "$ended_code" -eq 0 ] || fail "Tarvik ended by $how ended with code $ended_code"
    echo "round $round: ended by $how, the next start at once shows its window"
    previous=$tarvik_pid
    sleep 2
done
# One that answers nothing while a start asks (stopped, as one busy writing its data), and is
# ended then: the start waits for it to end and runs.
kill -STOP "$previous"
start_tarvik last
sleep 4
kill -TERM "$previous"
kill -CONT "$previous"
main=$(main_of "$tarvik_pid") || fail "the start while Tarvik did not answer showed no window: $(cat "$work/start-last.log")"
grep -q "running already" "$work/start-last.log" &&
    fail "the start while Tarvik did not answer said it runs already: $(cat "$work/start-last.log")"
ended_within "$previous" 300 || fail "the Tarvik that did not answer did not end"
echo "a start while Tarvik did not answer waits for it to end and runs"
previous=$tarvik_pid
kill -TERM "$previous"
ended_within "$previous" 300 || fail "the last Tarvik did not end"
tarvik_pid=
echo "a start right after Tarvik ended always runs; a start while it runs hands over"
