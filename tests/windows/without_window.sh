#!/usr/bin/env bash
# A program that cannot make its window ends with status 1, not as if all
# went well, and says why in the application's error box: its caption is the
# title, its icon the error's. Under wine without a display no window can be
# made, so the failure reaches the program's last backstop; the box cannot
# appear either, so wine's trace of calls into its libraries shows the one
# that asked for it.
# Usage: without_window.sh WINE VANTOREL_EXE
set -uo pipefail
wine=$1
exe=$2

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# The trace of that one function: tracing every call takes half a minute.
"$wine" reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /d user32.MessageBoxW /f \
    >/dev/null 2>&1 || fail "could not choose the traced function"
trace=$(env -u DISPLAY WINEDEBUG=+relay "$wine" "$exe" 2>&1 >/dev/null)
code=$?
[[ $code == 1 ]] || fail "exit code $code"
# MB_ICONERROR | MB_OK is 0x10.
calls=$(grep -F 'Call user32.MessageBoxW(' <<<"$trace")
expected='L"Cannot create the main window.",[0-9a-f]* L"Vantorel",00000010)'
if [[ $(grep -c . <<<"$calls") != 1 ]] || ! grep -q "$expected" <<<"$calls"; then
    fail "the error box asked for: '${calls}', expected one with $expected"
fi
echo "no window: exit code 1, and the error box asked for"
