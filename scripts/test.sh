#!/usr/bin/env bash
# The one test command: installs what is needed, checks the layout of the sources, builds,
# and runs every test twice, in a normal build and under AddressSanitizer +
# UndefinedBehaviorSanitizer, then runs each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
scripts/deps.sh

# Every C++ file is laid out as its folder's .clang-format says (outside a git checkout, every
# source outside the build folders).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h'
else
    find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0
fi | xargs -0 clang-format --dry-run --Werror

log="$(mktemp)"
trap 'rm -f "$log"' EXIT

scripts/build.sh default
ctest --preset default | tee -a "$log"

scripts/build.sh asan
ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" \
LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --preset asan | tee -a "$log"

scripts/fuzz.sh "${DNMC_FUZZ_SECONDS:-60}"

fuzzers=$(find build-fuzz/fuzz -maxdepth 1 -name 'fuzz_*' -type f -perm -u+x | wc -l)

# The closing line counts the tests of the normal and the sanitizer runs and the fuzz targets
# (a failure anywhere has stopped the script before this line).
tests=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log" |
        awk '{ n += $1 } END { print n + 0 }')
echo "$((tests + fuzzers)) passed, 0 failed"
