#!/usr/bin/env bash
# Builds the libFuzzer target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it for FUZZ_SECONDS (default 60) from
# the committed seed corpus. Exits non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir=${BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" \
    -DVANTOREL_WERROR=ON \
    -DVANTOREL_BUILD_GUI=OFF -DVANTOREL_BUILD_CLI=OFF -DVANTOREL_BUILD_TESTS=OFF \
    -DVANTOREL_BUILD_FUZZERS=ON
cmake --build "$build_dir" --target serinit_fuzzer

# New inputs go to a scratch corpus; the committed seeds stay as they are.
mkdir -p "$build_dir/artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$build_dir/fuzz/serinit_fuzzer" -max_total_time="$seconds" -dict=fuzz/serinit.dict \
    -max_len=64 -print_final_stats=1 -artifact_prefix="$build_dir/artifacts/" "$work" fuzz/corpus
