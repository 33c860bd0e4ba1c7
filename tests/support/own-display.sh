#!/usr/bin/env bash
# Runs a command on a virtual 1920 x 1080 screen of its own and returns its exit status; the screen
# goes with it, also when the command is stopped by a signal. Many may start at once: Xvfb picks
# the free display itself and tells which (xvfb-run -a guesses one, and two guesses can collide).
# Usage: own-display.sh <command> [arguments]
set -euo pipefail

# No cookie as xvfb-run makes: with -nolisten tcp only this machine's own clients can connect.
exec {fromXvfb}< <(exec Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp)
xvfbPid=$!
command=

stop() {
    if [ -n "$command" ]; then
        kill "$command" 2>/dev/null || true
        wait "$command" 2>/dev/null || true
    fi
    kill "$xvfbPid" 2>/dev/null || true
    wait "$xvfbPid" 2>/dev/null || true
}
trap stop EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Xvfb writes the number once it takes connections, and closes the pipe unwritten if it fails.
display=
read -r -t 60 display <&"$fromXvfb" || true
exec {fromXvfb}<&-
[ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }

# In the background, so that a signal reaches the trap at once rather than when the command ends.
DISPLAY=":$display" "$@" &
command=$!
status=0
wait "$command" || status=$?
command=
exit "$status"
