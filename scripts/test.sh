#!/usr/bin/env bash
# Installs what is missing, configures a build with warnings as errors,
# builds everything and runs every test.
# BUILD_DIR (default: build-test) chooses the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test

build_dir=${BUILD_DIR:-build-test}
cmake --preset test -B "$build_dir"
cmake --build "$build_dir"
ctest --test-dir "$build_dir" --output-on-failure --timeout 300 -j "$(nproc)"
