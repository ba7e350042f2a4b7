#!/usr/bin/env bash
# What the window asks Windows for its dots per inch, read from wine's trace
# of calls into its libraries. Wine's one screen gives every source the same
# figure, so the figures alone cannot show a wrong question:
# - built as Windows 7 and 8 run it, every screen device context taken is
#   given back;
# - built as Windows 8.1 to 10 1511 run it, the monitor is asked for its
#   effective figure (MDT_EFFECTIVE_DPI, 0), and a monitor that answered is
#   believed: the screen is not asked next.
# Usage: dpi_calls.sh WINE AT_SYSTEM_DPI_SH SYSTEM_DPI_TEST MONITOR_DPI_TEST
set -uo pipefail
wine=$1
at_system_dpi=$2
system_test=$3
monitor_test=$4

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
"$wine" reg add 'HKCU\Software\Wine\Debug' /v RelayInclude \
    /d 'user32.GetDC;user32.ReleaseDC;shcore.GetDpiForMonitor' /f >/dev/null 2>&1 ||
    fail "could not choose the traced functions"

# The calls and returns, one a line without the thread and the return
# address: "Call user32.GetDC(00000000)", "Ret user32.GetDC() retval=0b010044".
calls_of() {
    local trace
    trace=$(bash "$at_system_dpi" 96 env WINEDEBUG=+relay "$wine" "$1" 2>&1 >/dev/null) ||
        fail "$(basename "$1") failed"
    sed -n -E 's/^[0-9a-f]+:(Call|Ret) +([a-z0-9]+\.[A-Za-z]+\([^)]*\))( retval=[0-9a-f]+)?.*/\1 \2\3/p' \
        <<<"$trace"
}

system_calls=$(calls_of "$system_test")
unreleased=$(awk '
    /^Call user32\.GetDC\(00000000\)/ { asked = 1; next }
    /^Ret user32\.GetDC\(\)/ && asked { split($0, r, "="); held[r[2]] = 1; taken++; asked = 0; next }
    /^Call user32\.ReleaseDC\(00000000,/ { dc = $0; sub(/.*,/, "", dc); sub(/\).*/, "", dc); delete held[dc] }
    END { if (taken == 0) print "none taken"; for (dc in held) print dc }' <<<"$system_calls")
[[ -z $unreleased ]] || fail "screen device contexts not given back: $unreleased"

monitor_calls=$(calls_of "$monitor_test")
asked=$(grep -c '^Call shcore\.GetDpiForMonitor(' <<<"$monitor_calls")
[[ $asked -gt 0 ]] || fail "the monitor was never asked"
wrong=$(grep '^Call shcore\.GetDpiForMonitor(' <<<"$monitor_calls" |
    grep -v '^Call shcore\.GetDpiForMonitor([0-9a-f]*,00000000,')
[[ -z $wrong ]] || fail "not asked for the effective figure: $wrong"
doubted=$(awk '
    answered && /^Call / { if ($0 ~ /^Call user32\.GetDC\(00000000\)/) print; answered = 0 }
    /^Ret shcore\.GetDpiForMonitor\(\) retval=00000000$/ { answered = 1 }' <<<"$monitor_calls")
[[ -z $doubted ]] || fail "the screen asked after the monitor answered"
echo "screen device contexts given back; the monitor asked $asked times for its effective figure and believed"
