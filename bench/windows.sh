#!/usr/bin/env bash
# The Windows benchmarks: cross-builds the programs and their floors
# (Release, with mingw-w64, as scripts/windows.sh builds the programs) and
# runs them under wine on the virtual display and prefix of a wine session
# (scripts/wine-session.sh), each against its floor in the same run. Every
# figure is wine's: no figure of a Windows machine is claimed.
# BUILD_DIR (default: build-windows-bench) chooses the build folder,
# BENCH_RUNS (default 101) the number of alternating runs of the window's
# start-up; the command line's has five times as many.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD

bash scripts/install-deps.sh windows

build_dir=$(mkdir -p "${BUILD_DIR:-build-windows-bench}" && cd "${BUILD_DIR:-build-windows-bench}" && pwd)
runs=${BENCH_RUNS:-101}
stage="$build_dir/stage"
bash cmake/windows/stage.sh "$stage"
cmake -S "$source" --preset windows -B "$build_dir" -DVANTOREL_WINDOWS_STAGE="$stage" \
    -DVANTOREL_BUILD_TESTS=OFF -DVANTOREL_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build_dir"

source scripts/wine-session.sh
wine_session_start "$build_dir/wineprefix"
b="$build_dir/bench"
cli="$build_dir/cli/vantorel-cli.exe"
wine_session_first_window "$b/startup_floor.exe"

# wine's console writes CR LF; the harness's own lines lose the CR here.
run() { wine "$@" | tr -d '\r'; }
# The harness starts the programs itself, so it names them as Windows does.
windows_path() { winepath -w "$1" 2>/dev/null; }

echo "machine: $(nproc) cores, $(uname -m), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "$(wine --version), Windows programs built by $(x86_64-w64-mingw32-g++-posix --version | head -1)"
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

echo
echo "== Window start-up to first paint, and peak working set, against the same set-up showing one static control"
run "$b/process_bench.exe" --runs "$runs" --reported --target-time 1.10 --target-memory 1.10 \
    -- "$(windows_path "$b/startup_app.exe")" --vs "$(windows_path "$b/startup_floor.exe")"
echo "-- the same against the window's five controls in the system's font, with no hints (informative)"
run "$b/process_bench.exe" --runs "$runs" --reported \
    -- "$(windows_path "$b/startup_app.exe")" --vs "$(windows_path "$b/startup_controls_floor.exe")"

echo
echo "== Calculate: the field's text to 19 lines in the list, against filling the list"
run "$b/calculate_bench.exe"

echo
echo "== vantorel-cli.exe 11059200 > NUL, whole process, against printing the same bytes"
if ! cmp -s <(wine "$cli" 11059200) <(wine "$b/cli_floor.exe"); then
    echo "cli_floor.exe no longer prints what vantorel-cli.exe 11059200 prints; update bench/cli_floor.cpp" >&2
    exit 1
fi
run "$b/process_bench.exe" --runs "$((runs * 5))" --target-time 1.2 \
    -- "$(windows_path "$cli")" 11059200 --vs "$(windows_path "$b/cli_floor.exe")"
for program in "$cli" "$b/cli_floor.exe"; do
    echo "$(basename "$program"): $(stat -c %s "$program") bytes"
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
