#!/usr/bin/env bash
# Renders the Random patch of every seed in a range (one second each, in a
# 24-space case) and prints the seed with the lowest real-time factor, then
# renders that seed for ten seconds for a steadier figure.
#   usage: scripts/heaviest-random-patch.sh [FIRST] [COUNT] [BINARY]
set -euo pipefail
cd "$(dirname "$0")/.."

first=${1:-0}
count=${2:-1000}
binary=${3:-build/taviro-vuvur}
wav=$(mktemp --suffix=.wav)
trap 'rm -f "$wav"' EXIT

worst_seed=""
worst_factor=""

for ((seed = first; seed < first + count; ++seed)); do
    line=$("$binary" --render "$wav" --random "$seed" --case 24 --seconds 1)
    factor=$(sed -E 's/.*\(([0-9.]+)x real time\).*/\1/' <<< "$line")

    if [[ -z "$worst_factor" ]] || awk -v a="$factor" -v b="$worst_factor" 'BEGIN { exit !(a < b) }'; then
        worst_factor=$factor
        worst_seed=$seed
    fi
done

echo "heaviest of seeds $first..$((first + count - 1)): seed $worst_seed at ${worst_factor}x real time (1 s)"
"$binary" --render "$wav" --random "$worst_seed" --case 24 --seconds 10
