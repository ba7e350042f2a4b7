#!/bin/sh
# makensis for CPack, so that two builds of a commit give the same installer
# when SOURCE_DATE_EPOCH is set (scripts/release.sh sets the commit's time):
# - NSIS stores each file's time, and CPack writes the installer's files (its
#   options page among them) anew on every run: everything beside the script
#   gets that time first;
# - CPack lists the uninstaller's Delete commands in the order the file
#   system lists the staged files, which differs between file systems: each
#   run of them is sorted (the order of deleting files does not matter).
set -eu
if [ -n "${SOURCE_DATE_EPOCH:-}" ] && [ $# -gt 0 ]; then
    for script; do :; done
    if [ -f "$script" ]; then
        sorted=$(mktemp)
        awk '/^ *Delete "\$INSTDIR\\/ { print | "LC_ALL=C sort"; next }
             { close("LC_ALL=C sort"); print }' "$script" >"$sorted"
        cat "$sorted" >"$script"
        rm -f "$sorted"
        find "$(dirname "$script")" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    fi
fi
exec makensis "$@"
