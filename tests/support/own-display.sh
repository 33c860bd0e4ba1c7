#!/usr/bin/env bash
# Runs a command on a virtual 1920 x 1080 screen of its own and returns its exit status; the screen
# goes with it, also when the command or this script is stopped by a signal. Many may start at once:
# Xvfb picks the free display itself and tells which (xvfb-run -a guesses one, and two guesses can
# collide). A listing of a GoogleTest binary's cases runs as it is, with no screen.
# Usage: own-display.sh <command> [arguments]
set -euo pipefail

# ctest reads the cases of every binary from their listings before it runs any, and one listing that
# fails stops the whole run. A listing opens no window, so a screen that cannot start fails only
# the cases that need it.
for argument in "$@"; do
    if [ "$argument" = --gtest_list_tests ]; then
        exec "$@"
    fi
done

# The start of a process in clock ticks since boot, or nothing when it is gone: with the process id
# it names one process, as an id alone comes back for another.
startOf() {
    local stat fields
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    # The name in brackets may hold spaces; the start is the 20th field after it.
    read -ra fields <<< "${stat##*) }"
    echo "${fields[19]}"
}

# The cookies go in a folder named for this run's process, in a folder of the user's own. A run
# killed outright (ctest's time limit sends SIGKILL, which no trap sees) leaves its folder behind,
# and the next run removes every folder whose process is gone. A live run's process exists before
# its folder does, so no run removes another's that is still going.
runs="${TMPDIR:-/tmp}/own-display-$UID"
mkdir -m 700 "$runs" 2>/dev/null || true
if [ ! -O "$runs" ] || [ -L "$runs" ]; then
    echo "own-display.sh: $runs is not this user's own folder" >&2
    exit 1
fi
for folder in "$runs"/*-*; do
    name=${folder##*/}
    if [ -d "$folder" ] && [ "$(startOf "${name%%-*}")" != "${name#*-}" ]; then
        # Two runs may remove the same folder at once.
        rm -rf "$folder" 2>/dev/null || true
    fi
done

auth="$runs/$$-$(startOf $$)"
mkdir -m 700 "$auth"
xvfbPid=
command=

stop() {
    if [ -n "$command" ]; then
        kill "$command" 2>/dev/null || true
        wait "$command" 2>/dev/null || true
    fi
    if [ -n "$xvfbPid" ]; then
        kill "$xvfbPid" 2>/dev/null || true
        wait "$xvfbPid" 2>/dev/null || true
    fi
    rm -rf "$auth"
}
trap stop EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# A cookie as xvfb-run makes, so only this command's clients get in. The server takes every cookie
# its file holds, whatever display an entry names; the client's entry is written once the number
# is known.
cookie=$(mcookie)
touch "$auth/server" "$auth/client"
xauth -q -f "$auth/server" add :0 . "$cookie"
# The server, and the command below, are told to stop when this script dies, also by a SIGKILL
# that its trap never sees.
exec {fromXvfb}< <(exec setpriv --pdeathsig TERM Xvfb -displayfd 1 -auth "$auth/server" \
    -screen 0 1920x1080x24 -nolisten tcp)
xvfbPid=$!

# Xvfb writes the number once it takes connections, and closes the pipe unwritten if it fails.
display=
read -r -t 60 display <&"$fromXvfb" || true
exec {fromXvfb}<&-
[ -n "$display" ] || { echo "own-display.sh: Xvfb did not start, so $1 did not run" >&2; exit 1; }

xauth -q -f "$auth/client" add ":$display" . "$cookie"

# In the background, so that a signal reaches the trap at once rather than when the command ends.
DISPLAY=":$display" XAUTHORITY="$auth/client" setpriv --pdeathsig TERM "$@" &
command=$!
status=0
wait "$command" || status=$?
command=
exit "$status"
