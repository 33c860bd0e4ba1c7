#!/usr/bin/env bash
# Builds with clang under AddressSanitizer and UndefinedBehaviorSanitizer, runs every test there,
# then each fuzz target for a bounded time. Usage: scripts/sanitize.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-asan"}
export TAMSIC_NO_UPDATE_CHECK=1
export CCACHE_BASEDIR="$root"
# intercept_tls_get_addr=0: this runtime guesses the bounds of a module's dynamic TLS from a header
# glibc stopped writing, so when such a block lands 16 bytes past a page the leak check at exit scans
# a made-up range and crashes (the host tests, which load the plug-ins); the blocks stay reachable
# for it through each thread's TLS vector on the heap.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DWISPEL_SANITIZE=address,undefined -DWISPEL_FUZZ=ON -DWISPEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 900
"$root/scripts/fuzz.sh" "$build" "${WISPEL_FUZZ_SECONDS:-15}"
