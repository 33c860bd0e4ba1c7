#!/usr/bin/env bash
# Builds everything and runs every test: the plain build, the address and undefined-behaviour
# sanitizer build with the fuzzers, and the thread sanitizer build.
# Usage: scripts/test.sh [build folder]     (WISPEL_QUICK=1 runs the plain build only)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
export TAMSIC_NO_UPDATE_CHECK=1
export CCACHE_BASEDIR="$root"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600

if [ "${WISPEL_QUICK:-0}" != "1" ]; then
    "$root/scripts/sanitize.sh" "$build-asan"
    "$root/scripts/tsan.sh" "$build-tsan"
fi
