#!/usr/bin/env bash
# Types into the real vantorel.exe under wine as a person would, with X key
# presses (xdotool), and reads the window back from outside the process
# (window_probe.exe): a crystal and Enter give the golden listing, letters
# never reach the field, an empty field brings up the error box, and Alt+X
# or Alt+F4 end the program with exit code 0.
# Needs DISPLAY and a wine prefix in wine's virtual desktop mode.
# Usage: drive_window.sh WINE VANTOREL_EXE WINDOW_PROBE_EXE GOLDEN_FILE
set -euo pipefail
wine=$1
exe=$2
probe=$3
golden=$4

pid=""
cleanup() { [[ -n $pid ]] && kill "$pid" 2>/dev/null || true; }
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
probe() { "$wine" "$probe" "$@" 2>/dev/null | tr -d '\r'; }
# Polls `probe ARGS` until its output equals EXPECTED, for up to 5 s.
await() {
    local expected=$1
    shift
    local seen=""
    for _ in $(seq 50); do
        seen=$(probe "$@" || true)
        [[ $seen == "$expected" ]] && return 0
        sleep 0.1
    done
    fail "$* shows '$seen', expected '$expected'"
}
start() {
    "$wine" "$exe" &
    pid=$!
    for _ in $(seq 100); do
        probe field >/dev/null && break
        sleep 0.1
    done
    probe field >/dev/null || fail "the window did not appear"
    # wine's desktop is one X window: keys go to it, and wine hands them to
    # the active window, whose focus is the crystal field.
    local desktop
    desktop=$(xdotool search --name 'Wine desktop' | head -1)
    [[ -n $desktop ]] || fail "no wine desktop window"
    xdotool windowfocus --sync "$desktop"
    # Without a window manager X focus follows the pointer: rest it on the
    # window (on its label, clear of the list and its hint).
    xdotool mousemove --window "$desktop" 240 165
}
# Waits for the program to end; its exit code must be 0.
ended() {
    local code=0
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the program did not end after $1"
    wait "$pid" || code=$?
    pid=""
    [[ $code == 0 ]] || fail "exit code $code after $1"
}

start
xdotool type --delay 30 '1105x9-2 00ab'
await "11059200" field
xdotool key Return
await "$(cat "$golden")" list
await "11059200" field

for _ in $(seq 8); do xdotool key BackSpace; done
await "" field
xdotool key Return
await $'Vantorel\n\'\' is not a valid integer value.' box
xdotool key Return # the box's OK
for _ in $(seq 50); do probe box >/dev/null || break; sleep 0.1; done
probe box >/dev/null && fail "the error box did not close"
await "$(cat "$golden")" list # the failed calculation left the list as it was
xdotool key alt+x
ended "Alt+X"

start
xdotool key alt+F4
ended "Alt+F4"
echo "window driven by keys: ok"
