#!/usr/bin/env bash
# scripts/mutate.py for the Windows window (winui/) and the Win32
# application (app/win32_*), whose tests run under wine: the mutants are
# cross-built as scripts/windows.sh builds, and their tests run in a wine
# session on that script's prefix, one window test at a time (they share
# one desktop). Its workers have a folder of their own,
# build-mutants/windows, so that a run of scripts/mutate.py may go on
# beside it. Run scripts/windows.sh once first. Arguments go to
# scripts/mutate.py, for example
#     bash scripts/mutate-windows.sh --sample 100 --seed 1 --jobs 2 winui
# BUILD_DIR (default: build-windows) as for scripts/windows.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build-windows}
window_test=$build_dir/tests/windows/window_test.exe
if [[ ! -f $build_dir/wineprefix/system.reg || ! -d $build_dir/stage || ! -f $window_test ]]; then
    echo "no wine prefix, stage or window tests in $build_dir: run scripts/windows.sh once" >&2
    exit 1
fi
build_dir=$(cd "$build_dir" && pwd)

source scripts/wine-session.sh
wine_session_start "$build_dir/wineprefix"
wine_session_first_window "$window_test" --gtest_filter='WindowTest.TabOrder*'
VANTOREL_WINDOWS_STAGE=$build_dir/stage python3 scripts/mutate.py --work build-mutants/windows "$@"
