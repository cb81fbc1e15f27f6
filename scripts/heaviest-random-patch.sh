#!/usr/bin/env bash
# Finds the heaviest Random patch among a range of seeds in a 24-space case:
# renders one second of each, then renders the five slowest for ten seconds
# each (steadier figures) and prints the slowest of those.
#   usage: scripts/heaviest-random-patch.sh [FIRST] [COUNT] [BINARY]
set -euo pipefail
cd "$(dirname "$0")/.."

first=${1:-0}
count=${2:-1000}
binary=${3:-build/taviro-vuvur}
wav=$(mktemp --suffix=.wav)
factors=$(mktemp)
trap 'rm -f "$wav" "$factors"' EXIT

realtime_factor() {
    sed -E 's/.*\(([0-9.]+)x real time\).*/\1/' <<< "$1"
}

for ((seed = first; seed < first + count; ++seed)); do
    line=$("$binary" --render "$wav" --random "$seed" --case 24 --seconds 1)
    echo "$(realtime_factor "$line") $seed" >> "$factors"
done

echo "slowest one-second renders of seeds $first..$((first + count - 1)) (real-time factor, seed):"
sort -n "$factors" | head -5

worst_seed=""
worst_factor=""

for seed in $(sort -n "$factors" | head -5 | cut -d' ' -f2); do
    line=$("$binary" --render "$wav" --random "$seed" --case 24 --seconds 10)
    factor=$(realtime_factor "$line")
    echo "seed $seed, 10 s: $line"

    if [[ -z "$worst_factor" ]] || awk -v a="$factor" -v b="$worst_factor" 'BEGIN { exit !(a < b) }'; then
        worst_factor=$factor
        worst_seed=$seed
    fi
done

echo "heaviest: seed $worst_seed at ${worst_factor}x real time"
