#!/usr/bin/env bash
# The one test command: installs what is needed, checks the layout of the sources, builds,
# and runs every test twice, in a normal build and under AddressSanitizer +
# UndefinedBehaviorSanitizer, then runs each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

# Each stage's wall time, printed at the end (and, should a stage fail, up to it): a slow run
# shows where its time went.
stages=()
stage_began=$SECONDS
stage_done() {
    local took=$((SECONDS - stage_began))
    stages+=("$(printf '%-32s %4d min %02d s' "$1" $((took / 60)) $((took % 60)))")
    stage_began=$SECONDS
}
print_stages() {
    [ ${#stages[@]} -eq 0 ] && return
    echo "time by stage:"
    printf '  %s\n' "${stages[@]}"
    printf '  %-32s %4d min %02d s\n' "in all" $((SECONDS / 60)) $((SECONDS % 60))
}

scripts/deps.sh
stage_done "install"

# Every C++ file is laid out as its folder's .clang-format says (outside a git checkout, every
# source outside the build folders).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h'
else
    find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0
fi | xargs -0 clang-format --dry-run --Werror
stage_done "layout check"

log="$(mktemp)"
trap 'rm -f "$log"; [ -n "${finished:-}" ] || print_stages' EXIT

scripts/build.sh default
stage_done "normal build"
ctest --preset default | tee -a "$log"
stage_done "normal tests"

scripts/build.sh asan
stage_done "sanitizer build"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" \
LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --preset asan | tee -a "$log"
stage_done "sanitizer tests"

scripts/fuzz.sh "${DNMC_FUZZ_SECONDS:-60}"
stage_done "fuzzing (build and runs)"

fuzzers=$(find build-fuzz/fuzz -maxdepth 1 -name 'fuzz_*' -type f -perm -u+x | wc -l)

# The closing line counts the tests of the normal and the sanitizer runs and the fuzz targets
# (a failure anywhere has stopped the script before this line).
tests=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log" |
        awk '{ n += $1 } END { print n + 0 }')
print_stages
finished=1
echo "$((tests + fuzzers)) passed, 0 failed"
