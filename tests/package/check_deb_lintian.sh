#!/usr/bin/env bash
# Runs lintian on the Debian package; any error or warning fails.
# Usage: check_deb_lintian.sh DEB
set -euo pipefail
deb=$1
report=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1) || {
    echo "$report" >&2
    echo "lintian: errors or warnings on $(basename "$deb")" >&2
    exit 1
}
[[ -n $report ]] && echo "$report"
echo "lintian: no errors, no warnings ($(basename "$deb"))"
