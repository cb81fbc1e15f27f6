#!/usr/bin/env bash
# Installs what is missing, builds the instrument and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --target taviro-vuvur -j"$(nproc)"
exec ./build/taviro-vuvur "$@"
