#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each one
# for a while: the patch reader, the patch loader, the loop-take text and the
# MIDI file reader. The first inputs are the exported factory patches and a
# few loop takes and MIDI files; what the fuzzer finds on top is kept in
# build-fuzz/corpus/ for the next run. A crash, a hang (10 s on one input) or
# a memory blow-up (2 GB) fails the run and leaves the input in build-fuzz/.
#
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"

bash scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIRO_FUZZ=ON -DTAVIRO_BUILD_PLUGINS=OFF \
      -DTAVIRO_BUILD_APP=OFF -DTAVIRO_BUILD_TESTS=OFF -DTAVIRO_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build build-fuzz -j"$(nproc)"

seeds=build-fuzz/seeds
rm -rf "$seeds"
build-fuzz/tests/fuzz/taviro-fuzz-seeds "$seeds"

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/scripts/ubsan.supp"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"

run() {
    local target="$1" seedFolder="$2" maxLen="$3"
    shift 3
    local corpus="build-fuzz/corpus/$target" log="build-fuzz/fuzz-$target.log" status=0
    mkdir -p "$corpus" "build-fuzz/findings/$target"
    echo "fuzz: $target for ${seconds} s"
    "build-fuzz/tests/fuzz/fuzz-$target" "$corpus" "$seeds/$seedFolder" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$maxLen" \
        -artifact_prefix="build-fuzz/findings/$target/" -print_final_stats=1 "$@" > "$log" 2>&1 || status=$?
    grep -E "^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|peak_rss_mb)|^SUMMARY|^==[0-9]+==ERROR|^Test unit written" "$log" || true

    if [ "$status" -ne 0 ]; then
        echo "fuzz: $target failed (status $status); see $log" >&2
        tail -n 40 "$log" >&2
        exit 1
    fi
}

run PatchReader patch 65536 -dict=tests/fuzz/patch.dict
run PatchLoader patch 65536 -dict=tests/fuzz/patch.dict
run LoopText loop 65536
run MidiFile midi 65536

echo "fuzz: no crash, hang or memory blow-up in any target"
