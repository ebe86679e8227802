#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (seconds as $1)
# over its seed corpus; any crash, leak, timeout or sanitizer report fails the run, and the
# input that caused it is kept under build-fuzz/artifacts/ (the failing run prints its path).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
seconds="${1:-60}"
# The build makes every report fatal; these hold whatever the caller's environment says, so a
# report always halts with a stack, and leaks are always looked for.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
scripts/build.sh fuzz >/dev/null
shopt -s nullglob
targets=(build-fuzz/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets"
    exit 0
fi
for t in "${targets[@]}"; do
    name="$(basename "$t")"
    corpus="fuzz/corpus/${name#fuzz_}"
    work="build-fuzz/corpus-work/$name"
    # Crashes, slow and leaking inputs are written beside the logs, never into the sources.
    artifacts="$root/build-fuzz/artifacts/$name/"
    log="$root/build-fuzz/$name.log"
    mkdir -p "$work" "$artifacts"
    dirs=("$work")
    [ -d "$corpus" ] && dirs+=("$corpus")
    echo "fuzzing $name for ${seconds}s"
    if ! "$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
        -artifact_prefix="$artifacts" "${dirs[@]}" >"$log" 2>&1; then
        tail -n 60 "$log"
        kept="$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)"
        echo "fuzz target $name failed; its log is $log"
        echo "the input that failed it: ${kept:-none was written (see the log)}"
        exit 1
    fi
done
