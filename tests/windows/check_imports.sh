#!/usr/bin/env bash
# Checks the Windows programs' PE headers and imports against what Windows 7
# SP1 x64 and later start and what a lab's shared machines expect:
# - every import (DLL and function) is in ALLOWED, the list of what
#   Windows 7 has; the programs carry their C and C++ runtime;
# - ASLR with high entropy, DEP and Terminal Server awareness are on;
# - the window has the GUI subsystem, the CLI the console one, and the
#   subsystem version is one Windows 7 (6.1) accepts;
# - the window stays under MAX_BYTES.
# Usage: check_imports.sh OBJDUMP MAX_BYTES ALLOWED WINDOW_EXE CLI_EXE
set -euo pipefail
objdump=$1
max_bytes=$2
allowed=$3
window=$4
cli=$5

size=$(stat -c %s "$window")
if ((size >= max_bytes)); then
    echo "$window is $size bytes, not under $max_bytes" >&2
    exit 1
fi

status=0
fail() {
    echo "$1" >&2
    status=1
}

# check EXE SUBSYSTEM: SUBSYSTEM is 2 (GUI) or 3 (console).
check() {
    local exe=$1 subsystem=$2 headers imports
    headers=$("$objdump" -p "$exe")
    # "dll function" per import, the DLL's name in lower case as Windows
    # compares it.
    imports=$(awk '/^\tDLL Name: / { dll = tolower($3); next }
                   /^$/ { dll = "" }
                   dll != "" && /^\t[0-9a-f]+\t +[0-9]+  / { print dll, $3 }' <<<"$headers")
    [[ -n $imports ]] || fail "$exe: no imports found"
    local unknown
    unknown=$(grep -v '^#' "$allowed" | sort -u | comm -13 - <(sort -u <<<"$imports"))
    if [[ -n $unknown ]]; then
        fail "$exe imports what is not known to be on Windows 7 SP1 (see $allowed):
$unknown"
    fi

    field() { awk -v name="$1" '$1 == name { print $2; exit }' <<<"$headers"; }
    [[ $(field Magic) == 020b ]] || fail "$exe is not a PE32+ (64-bit) image"
    local characteristics=$((16#$(field DllCharacteristics)))
    local bit name
    for bit in 0x0020:HIGH_ENTROPY_VA 0x0040:DYNAMIC_BASE 0x0100:NX_COMPAT \
        0x8000:TERMINAL_SERVER_AWARE; do
        name=${bit#*:}
        ((characteristics & ${bit%%:*})) ||
            fail "$exe: DllCharacteristics $(field DllCharacteristics) lacks $name"
    done
    [[ $((16#$(field Subsystem))) == "$subsystem" ]] ||
        fail "$exe: subsystem $(field Subsystem), not $subsystem"
    local major minor
    major=$(field MajorSubsystemVersion)
    minor=$(field MinorSubsystemVersion)
    ((major < 6 || (major == 6 && minor <= 1))) ||
        fail "$exe: subsystem version $major.$minor is newer than Windows 7's 6.1"

    echo "$(basename "$exe"): $(awk '{ print $1 }' <<<"$imports" | sort -u | tr '\n' ' ')" \
        "DllCharacteristics $(field DllCharacteristics), subsystem $((16#$(field Subsystem)))" \
        "version $major.$minor, $(stat -c %s "$exe") bytes"
}

check "$window" 2
check "$cli" 3
exit $status
