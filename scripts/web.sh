#!/usr/bin/env bash
# The page in the browser: installs what is missing, builds the page with
# Emscripten (warnings are errors) into build-web/vantorel.html, one file
# that needs nothing else, and runs its tests in headless Chromium through
# CTest, which also take its screenshots (build-web/screenshots/). The tests
# compare the page with a vantorel-cli built here for this machine and check
# it with axe-core, installed from npm by its lock file into build-web/npm.
# BUILD_DIR (default: build-web) chooses the build folder, CLI_BUILD_DIR
# (default: build-cli) the reference vantorel-cli's.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh web

build_dir=$(mkdir -p "${BUILD_DIR:-build-web}" && cd "${BUILD_DIR:-build-web}" && pwd)
native_dir=$(mkdir -p "${CLI_BUILD_DIR:-build-cli}" && cd "${CLI_BUILD_DIR:-build-cli}" && pwd)
# Emscripten's optimiser runs under node and needs Debian's acorn module,
# which a node from elsewhere does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

echo "== vantorel-cli for this machine, the tests' reference"
cmake --preset cli -B "$native_dir" >/dev/null
cmake --build "$native_dir" --target vantorel-cli

echo "== axe-core"
mkdir -p "$build_dir/npm"
cp web/package.json web/package-lock.json "$build_dir/npm/"
(cd "$build_dir/npm" && npm ci --no-audit --no-fund --loglevel=error)

echo "== the page"
emcmake cmake --preset web -B "$build_dir" \
    -DVANTOREL_NATIVE_CLI="$native_dir/cli/vantorel-cli" \
    -DVANTOREL_AXE_JS="$build_dir/npm/node_modules/axe-core/axe.min.js" >/dev/null
cmake --build "$build_dir"
ctest --test-dir "$build_dir" --output-on-failure --timeout 600

echo "wrote $build_dir/vantorel.html ($(stat -c %s "$build_dir/vantorel.html") bytes)"
