#!/usr/bin/env bash
# The page's benchmarks in headless Chromium: load to the listing shown, and
# a typed crystal to the page updated, each as a ratio against its floor
# (bench/web_bench.py says how), and the page's size against its budget. Builds the page with scripts/web.sh first
# when the build folder has none. BUILD_DIR defaults to build-web;
# BENCH_LOADS (default 41) sets the number of alternating loads.
set -euo pipefail
cd "$(dirname "$0")/.."

page=${BUILD_DIR:-build-web}/vantorel.html
[[ -f $page ]] || bash scripts/web.sh
/usr/bin/python3 bench/web_bench.py "$page" "${BENCH_LOADS:-41}"
