#!/usr/bin/env bash
# Mutation testing of the page's modules (web/*.js) with Stryker, a tool for
# the developer, installed from npm by its lock file (tests/web/mutation).
# Each mutant is put into the page scripts/web.sh built, and the page's
# tests run on it in headless Chromium until one fails; a whole run takes
# hours. Arguments go to `stryker run`, for example
# --mutate web/report.js:40-80 for a part.
# Results stay in build-web/stryker/reports/mutation.json.
# BUILD_DIR (default: build-web) and CLI_BUILD_DIR (default: build-cli) as
# for scripts/web.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build-web}
cli_dir=${CLI_BUILD_DIR:-build-cli}
if [[ ! -f $build_dir/vantorel.html || ! -x $cli_dir/cli/vantorel-cli ]]; then
    bash scripts/web.sh
fi
build_dir=$(cd "$build_dir" && pwd)
cli_dir=$(cd "$cli_dir" && pwd)

# Stryker copies its working folder for each run: a small one, holding the
# modules, what puts them together, the page's tests and what they read.
stage=$build_dir/stryker
rm -rf "$stage/web" "$stage/original" "$stage/tests"
mkdir -p "$stage/web" "$stage/original" "$stage/tests/web"
cp web/*.js "$stage/web/"
cp web/*.js "$stage/original/"
cp web/make_page.py "$stage/"
cp tests/web/test_page.py "$stage/tests/web/"
cp -r tests/golden "$stage/tests/"
cp tests/web/mutation/package.json tests/web/mutation/package-lock.json \
    tests/web/mutation/stryker.config.json tests/web/mutation/run_page_tests.py "$stage/"
(cd "$stage" && npm ci --no-audit --no-fund --loglevel=error)

export VANTOREL_BUILT_PAGE=$build_dir/vantorel.html
export VANTOREL_CLI=$cli_dir/cli/vantorel-cli
export AXE_JS=$build_dir/npm/node_modules/axe-core/axe.min.js
export SCREENSHOT_DIR=$stage/screenshots
export VANTOREL_KILLERS=$stage/killers
rm -f "$VANTOREL_KILLERS"
cd "$stage"
exec node node_modules/@stryker-mutator/core/bin/stryker.js run stryker.config.json "$@"
