# Sourced by every script that needs an X display: the one way this project
# starts Xvfb. xvfb_start SCREEN (e.g. 1024x768x24) starts it on whichever
# display number is free and exports DISPLAY; xvfb_stop, from the caller's
# EXIT trap, ends it.

xvfb_start() {
    local number_file number
    number_file=$(mktemp)
    # Xvfb writes the display number once it accepts connections.
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s $number_file ]] && break
        sleep 0.1
    done
    number=$(head -1 "$number_file")
    rm -f "$number_file"
    if [[ -z $number ]]; then
        echo "Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=":$number"
}

xvfb_stop() {
    if [[ -n ${xvfb_pid:-} ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
    fi
}
