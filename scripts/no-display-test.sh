#!/usr/bin/env bash
# Without an X server the application says so in one line and exits 1;
# the offline renderer and the program export need no display at all.
#
# Usage: no-display-test.sh PATH/TO/taviro-vuvur
set -euo pipefail

app="$1"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

fail() { echo "no-display-test: $*" >&2; exit 1; }

# Unset, JUCE falls back to display :0, which a desktop may well have; an
# unused display number stands for "no X server" there.
displays=(":65001")
[ -e /tmp/.X11-unix/X0 ] || displays+=("")

for display in "${displays[@]}"; do
    status=0
    if [ -z "$display" ]; then
        env -u DISPLAY HOME="$home" "$app" > "$home/stdout" 2> "$home/stderr" || status=$?
    else
        env DISPLAY="$display" HOME="$home" "$app" > "$home/stdout" 2> "$home/stderr" || status=$?
    fi

    [ "$status" = 1 ] || fail "exit status $status with DISPLAY='$display'"
    [ ! -s "$home/stdout" ] || fail "output on standard output: $(cat "$home/stdout")"
    [ "$(wc -l < "$home/stderr")" = 1 ] && grep -q "display" "$home/stderr" && grep -q -- "--audit" "$home/stderr" \
        || fail "not one clear line with DISPLAY='$display': $(cat "$home/stderr")"
done

env -u DISPLAY HOME="$home" "$app" --render "$home/a.wav" --hold 60 --seconds 0.2 > /dev/null \
    || fail "--render needs a display"
[ -s "$home/a.wav" ] || fail "--render wrote nothing"
env -u DISPLAY HOME="$home" "$app" --export-program 3 "$home/p.k700k" > /dev/null \
    || fail "--export-program needs a display"
grep -q "<PARAMS" "$home/p.k700k" || fail "--export-program wrote no patch"

echo "no-display-test: one clear line and exit 1 without a display; --render and --export-program run without one"
