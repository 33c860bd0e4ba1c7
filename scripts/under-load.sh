#!/usr/bin/env bash
# Runs a command while twice as many busy loops as cores keep the machine loaded, as a test run
# beside other builds would; the loops stop with it. Usage: scripts/under-load.sh <command> [arguments]
# (WISPEL_LOAD_LOOPS sets how many loops).
set -euo pipefail
loops=${WISPEL_LOAD_LOOPS:-$((2 * $(nproc)))}
pids=()
stop() { [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null || true; }
trap stop EXIT
for _ in $(seq "$loops"); do
    bash -c 'while :; do :; done' &
    pids+=($!)
done
"$@"
