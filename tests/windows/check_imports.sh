#!/usr/bin/env bash
# Fails when a Windows program imports a DLL that is not part of Windows
# itself: the programs carry their C and C++ runtime and must start on a
# bare system.
# The first program (the window) must also stay under MAX_BYTES.
# Usage: check_imports.sh OBJDUMP MAX_BYTES EXE...
set -euo pipefail
objdump=$1
max_bytes=$2
shift 2
size=$(stat -c %s "$1")
if ((size >= max_bytes)); then
    echo "$1 is $size bytes, not under $max_bytes" >&2
    exit 1
fi
allowed='^(kernel32|user32|gdi32|comctl32|advapi32|shell32|ole32|msvcrt|version|ws2_32|bcrypt)\.dll$'
status=0
for exe in "$@"; do
    imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
    [[ -n $imports ]] || { echo "$exe: no imports found" >&2; status=1; }
    while read -r dll; do
        [[ -z $dll ]] && continue
        if ! [[ ${dll,,} =~ $allowed ]]; then
            echo "$exe imports $dll, which Windows does not provide" >&2
            status=1
        fi
    done <<<"$imports"
    echo "$(basename "$exe"): $(echo $imports) ($(stat -c %s "$exe") bytes)"
done
exit $status
