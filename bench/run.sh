#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them; each prints its ratio
# against a floor measured in the same run. BUILD_DIR defaults to build-bench.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir=${BUILD_DIR:-build-bench}
runs=${BENCH_RUNS:-201}
# In-process benchmarks: the median of 9 repetitions, run in random order
# between the benchmark and its floor, so that load from other processes
# falls on both alike.
gbench=(--benchmark_min_time=0.1 --benchmark_repetitions=9
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true)
cmake --preset bench -B "$build_dir" >/dev/null
cmake --build "$build_dir"

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
b="$build_dir/bench"
echo "machine: $(nproc) cores, $(uname -m), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

echo
echo "== BuildSerinitListing against one allocation and one copy of the listing's bytes (Google Benchmark)"
"$b/listing_bench" "${gbench[@]}"

echo
echo "== Calculate: click to 19 lines in the list, against filling the list (Google Benchmark)"
"$b/calculate_bench" "${gbench[@]}" 2>/dev/null

echo
echo "== Window start-up to first paint, and peak memory, against the same set-up showing one QLabel"
"$b/process_bench" --runs "$runs" --reported --target-time 1.10 --target-memory 1.10 \
    -- "$b/startup_app" --vs "$b/startup_text_floor"
echo "-- the same against a bare QWidget, which shows no text and so never loads a font (informative)"
"$b/process_bench" --runs "$runs" --reported \
    -- "$b/startup_app" --vs "$b/startup_floor"

echo
echo "== vantorel-cli 11059200 > /dev/null, whole process, against printing the same bytes (both linked alike)"
cli="$build_dir/cli/vantorel-cli"
if ! cmp -s <("$cli" 11059200) <("$b/cli_floor"); then
    echo "cli_floor no longer prints what vantorel-cli 11059200 prints; update bench/cli_floor.cpp" >&2
    exit 1
fi
"$b/process_bench" --runs "$((runs * 5))" --target-time 1.2 -- "$cli" 11059200 --vs "$b/cli_floor"
# What the loader has to map and relocate on every start (informative).
for program in "$cli" "$b/cli_floor"; do
    echo "$(basename "$program"): $(stat -c %s "$program") bytes, needs" \
        "$(readelf -d "$program" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' | paste -sd ' ')"
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
