#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer and runs every headless one; any report fails the run.
# Usage: scripts/tsan.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-tsan"}
export TAMSIC_NO_UPDATE_CHECK=1
export CCACHE_BASEDIR="$root"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"

# ThreadSanitizer does not model fences, and GCC's warning about the core's sequence counters would
# stop the build under -Werror.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWISPEL_SANITIZE=thread -DWISPEL_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS=-Wno-tsan >/dev/null
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 900 -LE '^(host|xvfb)$'
