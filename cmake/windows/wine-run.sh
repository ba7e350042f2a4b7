#!/bin/sh
# Runs a Windows program under wine for CTest. Its output goes through files:
# wine's background services, started by whichever program first needs them,
# inherit that program's output, and holding CTest's pipes open they would
# make it wait for them until the test's timeout.
out=$(mktemp) || exit 1
err=$(mktemp) || exit 1
trap 'rm -f "$out" "$err"' EXIT
trap 'exit 143' TERM
wine "$@" >"$out" 2>"$err" </dev/null
status=$?
cat "$out"
cat "$err" >&2
exit $status
