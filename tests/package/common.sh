# Shared by the package checks; sourced, not run.

fail() {
    echo "$*" >&2
    exit 1
}

started_pid=""
# Ends the program stays_up started, if a check ends while it runs.
stop_started() {
    [[ -n $started_pid ]] && kill "$started_pid" 2>/dev/null || true
}

# Starts PROGRAM on the offscreen platform, its errors into STDERR_FILE, and
# fails unless it is still running 3 s later; then ends it from outside.
stays_up() {
    local program=$1 stderr_file=$2
    QT_QPA_PLATFORM=offscreen "$program" 2>"$stderr_file" &
    started_pid=$!
    sleep 3
    if ! kill -0 "$started_pid" 2>/dev/null; then
        wait "$started_pid" || true
        started_pid=""
        fail "$program did not stay up: $(cat "$stderr_file")"
    fi
    kill "$started_pid"
    wait "$started_pid" 2>/dev/null || true
    started_pid=""
}
