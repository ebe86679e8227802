#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (seconds as $1)
# over its seed corpus; any crash, leak or timeout fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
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
    artifacts="build-fuzz/artifacts/$name/"
    mkdir -p "$work" "$artifacts"
    dirs=("$work")
    [ -d "$corpus" ] && dirs+=("$corpus")
    echo "fuzzing $name for ${seconds}s"
    "$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
        -artifact_prefix="$artifacts" \
        "${dirs[@]}" >"build-fuzz/$name.log" 2>&1 \
        || { tail -n 60 "build-fuzz/$name.log"; echo "fuzz target $name failed"; exit 1; }
done
