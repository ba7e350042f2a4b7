#!/usr/bin/env bash
# Takes the README's picture of the Windows window: vantorel.exe under wine
# with a listing for 11059200 Hz and the list's hint showing. Run after
# scripts/windows.sh, whose build folder and wine prefix it uses.
# Usage: scripts/screenshot-windows.sh [build-folder] [output.png]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=$(cd "${1:-build-windows}" && pwd)
output=${2:-docs/screenshot-windows.png}
source scripts/wine-session.sh
# A server left from another display would show the window there.
WINEPREFIX="$build_dir/wineprefix" wineserver -k 2>/dev/null || true
wine_session_start "$build_dir/wineprefix"

wine "$build_dir/app/vantorel.exe" &
program=$!
sleep 3
desktop=$(xdotool search --name 'Wine desktop' | head -1)
xdotool windowfocus --sync "$desktop"
xdotool mousemove --window "$desktop" 240 165
xdotool type --delay 40 11059200
xdotool key Return
sleep 0.5
# Rest the mouse on the list so that its hint shows.
xdotool mousemove --window "$desktop" 420 330
sleep 2
import -window root -crop 600x340+180+98 +repage "$output"
xdotool key alt+x
wait "$program"
echo "wrote $output"
