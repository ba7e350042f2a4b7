#!/usr/bin/env bash
# Takes the README's screenshot: the window under Xvfb with a window
# manager, a listing for 11059200 Hz and the list's hint showing.
# Usage: scripts/screenshot.sh [program] [output.png]
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build/app/vantorel}
output=${2:-docs/screenshot.png}
for tool in Xvfb openbox xdotool import; do
    command -v "$tool" >/dev/null || {
        echo "needs $tool (apt-get install xvfb openbox xdotool imagemagick)" >&2
        exit 1
    }
done

source scripts/xvfb.sh
trap xvfb_stop EXIT
xvfb_start 640x440x24
openbox &
sleep 1
"$program" &
app=$!
trap 'kill $app 2>/dev/null || true; xvfb_stop' EXIT

window=""
for _ in $(seq 50); do
    window=$(xdotool search --onlyvisible --name '^Vantorel$' 2>/dev/null | head -1) && [[ -n $window ]] && break
    sleep 0.1
done
[[ -n $window ]] || { echo "the window did not appear" >&2; exit 1; }

xdotool windowactivate --sync "$window"
xdotool type --delay 40 11059200
xdotool key Return
sleep 0.5
# Rest the mouse on the list so that its hint shows.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 300)) $((Y + 230))
sleep 2
import -window root -crop "452x336+$((X - 14))+$((Y - 46))" +repage "$output"
echo "wrote $output"
