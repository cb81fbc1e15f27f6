#!/usr/bin/env bash
# Builds the unit tests with AddressSanitizer and UndefinedBehaviorSanitizer,
# and with JUCE's assertions compiled in, and runs them; any sanitizer report
# and any assertion that fires fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIRO_SANITIZE=ON -DTAVIRO_FAIL_ON_ASSERTION=ON -DTAVIRO_BUILD_PLUGINS=OFF \
      -DTAVIRO_BUILD_APP=OFF -DTAVIRO_BUILD_BENCHMARKS=OFF
cmake --build build-sanitize -j"$(nproc)"

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/scripts/ubsan.supp"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)"
