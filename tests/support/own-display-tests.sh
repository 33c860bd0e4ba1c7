#!/usr/bin/env bash
# Checks own-display.sh: a listing of cases runs with no screen, a screen that cannot start fails
# the command by name, and a run killed outright leaves no server or command behind, nor its folder
# once the next run has started, while a run beside it keeps its own.
# Usage: own-display-tests.sh <own-display.sh>
set -euo pipefail

ownDisplay=$1
scratch=$(mktemp -d)
cleanUp() {
    # What a failed check leaves running goes too: every process here names the scratch folder.
    pkill -f -- "$scratch/" || true
    wait || true
    rm -rf "$scratch"
}
trap cleanUp EXIT
# The runs' folders go in the scratch folder, apart from those of the screens that run beside this.
export TMPDIR="$scratch"
runs="$scratch/own-display-$UID"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# As long as a loaded machine may need: nothing here should take more than a few seconds.
waitUntil() {
    local what=$1
    shift
    for _ in $(seq 1200); do
        if "$@"; then
            return 0
        fi
        sleep 0.1
    done
    fail "waited two minutes for $what"
}

mkdir "$scratch/broken"
printf '#!/bin/sh\necho "Xvfb: broken on purpose" >&2\nexit 1\n' > "$scratch/broken/Xvfb"
chmod +x "$scratch/broken/Xvfb"

listing=$(env -u DISPLAY PATH="$scratch/broken:$PATH" bash "$ownDisplay" \
    sh -c 'echo "listed ${DISPLAY:-with no screen}"' sh --gtest_list_tests) ||
    fail "a listing failed"
[ "$listing" = "listed with no screen" ] || fail "a listing printed '$listing'"

if message=$(PATH="$scratch/broken:$PATH" bash "$ownDisplay" true 2>&1); then
    fail "a command ran with no screen"
fi
[[ $message == *"Xvfb did not start, so true did not run"* ]] ||
    fail "a screen that did not start said '$message'"

# Each command writes its process id, then waits to be stopped, named after its marker.
command='echo $$ > "$0"; exec -a "$0" sleep 600'
bash "$ownDisplay" bash -c "$command" "$scratch/live" &
live=$!
bash "$ownDisplay" bash -c "$command" "$scratch/killed" &
killed=$!
waitUntil "both commands to start" test -s "$scratch/live" -a -s "$scratch/killed"

gone() {
    ! ps -o stat= -p "$1" | grep -qv '^Z'
}
noServer() {
    ! pgrep -f -- "-auth $runs/$1-" > /dev/null
}
noServer "$killed" && fail "the run to be killed shows no server"
kill -KILL "$killed"
wait "$killed" || true
waitUntil "the killed run's server to stop" noServer "$killed"
waitUntil "the killed run's command to stop" gone "$(cat "$scratch/killed")"

bash "$ownDisplay" true
compgen -G "$runs/$killed-*" > /dev/null && fail "the next run left the killed run's folder"
compgen -G "$runs/$live-*" > /dev/null || fail "the next run removed the folder of a live one"
gone "$(cat "$scratch/live")" && fail "the live run's command stopped"

kill -TERM "$live"
wait "$live" || true
noServer "$live" || fail "a stopped run left its server"
[ -z "$(ls -A "$runs")" ] || fail "runs left $(ls -A "$runs")"
echo "own-display.sh: all checks passed"
