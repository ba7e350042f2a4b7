#!/usr/bin/env bash
# Installs what building and running needs, builds both programs (the window
# and vantorel-cli) and starts the window. Without a display the window says
# so in one line and exits with 1.
# BUILD_DIR (default: build) chooses the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh run

build_dir=${BUILD_DIR:-build}
# Only the programs: the tests' packages are installed by scripts/test.sh.
cmake --preset run -B "$build_dir" >/dev/null
cmake --build "$build_dir" --target vantorel vantorel-cli

echo "Built $build_dir/app/vantorel and $build_dir/cli/vantorel-cli; starting the window."
exec "$build_dir/app/vantorel"
