#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (LeakSanitizer on) and runs every test, the GUI tests included. Any report
# fails the run. Leaks of Qt's and fontconfig's own at exit are suppressed by
# name in tests/lsan.supp.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir=${BUILD_DIR:-build-asan}
cmake --preset sanitize -B "$build_dir"
cmake --build "$build_dir"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir "$build_dir" --output-on-failure --timeout 600 -j "$(nproc)"
