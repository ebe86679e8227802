#!/usr/bin/env bash
# The one test command: installs what is needed, builds, and runs every test twice, in a
# normal build and under AddressSanitizer + UndefinedBehaviorSanitizer, then runs each fuzz
# target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
scripts/deps.sh

scripts/build.sh default
ctest --preset default

scripts/build.sh asan
ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" \
LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --preset asan

scripts/fuzz.sh "${DNMC_FUZZ_SECONDS:-60}"

# The closing line counts the normal and sanitizer runs together.
echo "all test runs passed"
