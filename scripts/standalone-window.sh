# Sourced inside a virtual display by the scripts that run the Standalone app: starts the app $1 in
# the background (its process id in $pid; it is stopped when the shell exits) and waits up to 10 s
# for its window, whose id it leaves in $window. Fails when the window does not show.
# find_window prints the id of the app's window as it is now: JUCE may replace the first one.
# capture_window writes a picture of the app's window (or of the window $2, such as root) into $1.
find_window() {
    xwininfo -root -tree 2>/dev/null | awk '/"Wispel De-Esser"/ { print $1; exit }'
}

# A hung app must not hold up the script: it gets 5 s to end, then it is killed.
stop_standalone() {
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

start_standalone() {
    "$1" >/dev/null 2>&1 &
    pid=$!
    trap stop_standalone EXIT

    window=""
    for _ in $(seq 1 100); do
        window=$(find_window)
        [ -n "$window" ] && return 0
        sleep 0.1
    done
    echo "the Standalone window did not show" >&2
    return 1
}

# Given a window that has gone, import and xwininfo fall back to waiting for a click on the screen,
# which never comes here: so both are bounded, and the app's window is looked up again for each try.
exists() {
    [ "$1" = root ] || timeout 5 xwininfo -id "$1" >/dev/null 2>&1
}

capture_window() {
    local target
    for _ in 1 2 3; do
        target=${2:-$(find_window)}
        if [ -n "$target" ] && exists "$target" && timeout 20 import -window "$target" "$1"; then
            return 0
        fi
        sleep 1
    done
    echo "could not take a picture of ${2:-the Standalone window}" >&2
    return 1
}
