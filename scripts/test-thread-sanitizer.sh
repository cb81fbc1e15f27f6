#!/usr/bin/env bash
# Builds the unit tests with clang and ThreadSanitizer in a folder of their
# own and runs the tests that edit the patch while another thread renders
# it; any report from the sanitizer fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIRO_THREAD_SANITIZE=ON -DTAVIRO_BUILD_PLUGINS=OFF \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DTAVIRO_BUILD_APP=OFF -DTAVIRO_BUILD_BENCHMARKS=OFF
cmake --build build-tsan -j"$(nproc)" --target taviro-thread-tests

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp"
./build-tsan/tests/taviro-thread-tests
