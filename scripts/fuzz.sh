#!/usr/bin/env bash
# Runs every fuzz target of a fuzzing build for a bounded time each, starting from the seed corpora
# in tests/fuzz/corpus. New inputs go to a scratch folder, never into the repository.
# Usage: scripts/fuzz.sh <build folder> [seconds per target]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
seconds=${2:-15}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

status=0
for target in "$build"/tests/fuzz/*Fuzzer; do
    [ -x "$target" ] || continue
    name=$(basename "$target" Fuzzer)
    mkdir -p "$scratch/$name"
    echo "Fuzzing $name for ${seconds}s"
    if ! (cd "$scratch" && "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
              -print_final_stats=0 "$scratch/$name" "$root/tests/fuzz/corpus/$name" >"$scratch/$name.log" 2>&1); then
        echo "$name: fuzzer found a problem"; tail -n 60 "$scratch/$name.log"
        status=1
    fi
done
exit $status
