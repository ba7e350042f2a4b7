#!/bin/sh
# makensis for CPack. NSIS stores each file's time in the installer, and
# CPack writes the installer's files (its options page among them) anew on
# every run: with SOURCE_DATE_EPOCH set, as scripts/release.sh sets it to the
# commit's time, everything beside the script gets that time first, so that
# two builds of a commit give the same installer.
set -eu
if [ -n "${SOURCE_DATE_EPOCH:-}" ] && [ $# -gt 0 ]; then
    for last; do :; done
    if [ -f "$last" ]; then
        find "$(dirname "$last")" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    fi
fi
exec makensis "$@"
