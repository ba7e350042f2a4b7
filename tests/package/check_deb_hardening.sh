#!/usr/bin/env bash
# Runs hardening-check on every program in the Debian package: position
# independent, stack protected, fortified libc calls, read-only relocations
# and immediate binding must each be a plain "yes". Stack clash and control
# flow protection are reported but not required: Debian 12's dpkg-buildflags
# does not turn them on.
# Usage: check_deb_hardening.sh DEB
set -euo pipefail
deb=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work"
programs=("$work"/usr/bin/*)
((${#programs[@]} > 0)) || { echo "no programs in $(basename "$deb")" >&2; exit 1; }
report=$(hardening-check --nocfprotection "${programs[@]}" 2>&1) && status=0 || status=$?
report=${report//$work/}
echo "$report"
# hardening-check passes an "unknown" (a program that calls no libc function
# it can fortify, say), which would hide a missing flag.
required='Position Independent Executable|Stack protected|Fortify Source functions|Read-only relocations|Immediate binding'
per_program=$(grep -cE "^ ($required): yes" <<<"$report" || true)
if ((status != 0 || per_program != 5 * ${#programs[@]})); then
    echo "hardening-check: not every required protection is a plain yes" >&2
    exit 1
fi
