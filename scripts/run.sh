#!/usr/bin/env bash
# Installs what is missing, builds the program and starts the window.
# BUILD_DIR (default: build) chooses the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --target vantorel

program="$build_dir/app/vantorel"
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
    cat >&2 <<MSG
Vantorel is a desktop program, and this session has no display
(neither DISPLAY nor WAYLAND_DISPLAY is set). The program is built:

    $program

Start it from a desktop session, or on a virtual X server:

    xvfb-run -a $program
MSG
    exit 1
fi
exec "$program"
