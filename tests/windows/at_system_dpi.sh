#!/usr/bin/env bash
# Runs a Windows program with the wine prefix's system dots per inch set to
# DPI (the setting of a Windows 7 display's "size of text"), and puts the
# prefix's setting back afterwards. The program finds DPI in
# VANTOREL_SYSTEM_DPI.
# Usage: at_system_dpi.sh DPI EMULATOR PROGRAM [ARG...]
set -euo pipefail
dpi=$1
emulator=$2
shift 2
key='HKCU\Control Panel\Desktop'

before=$({ wine reg query "$key" /v LogPixels 2>/dev/null || true; } | tr -d '\r' |
    sed -n 's/.*REG_DWORD[[:space:]]*//p')
restore() {
    if [[ -n $before ]]; then
        wine reg add "$key" /v LogPixels /t REG_DWORD /d "$((before))" /f >/dev/null 2>&1
    else
        wine reg delete "$key" /v LogPixels /f >/dev/null 2>&1
    fi
}
trap restore EXIT
wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
VANTOREL_SYSTEM_DPI=$dpi "$emulator" "$@"
