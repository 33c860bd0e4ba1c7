# Sourced inside a virtual display by the scripts that run the Standalone app: starts the app $1 in
# the background (its process id in $pid; it is stopped when the shell exits) and waits up to 10 s
# for its window, whose id it leaves in $window. Fails when the window does not show.
# find_window prints the id of the app's window as it is now: JUCE may replace the first one.
find_window() {
    xwininfo -root -tree 2>/dev/null | awk '/"Wispel De-Esser"/ { print $1; exit }'
}

start_standalone() {
    "$1" >/dev/null 2>&1 &
    pid=$!
    trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT

    window=""
    for _ in $(seq 1 100); do
        window=$(find_window)
        [ -n "$window" ] && return 0
        sleep 0.1
    done
    echo "the Standalone window did not show" >&2
    return 1
}
