#!/usr/bin/env bash
# The real window on a virtual X display: starts the application with a
# fresh home holding only a stored session, clicks RANDOM where the editor's layout puts it, takes a
# screenshot, closes the window as a window manager would, and checks the
# exit status, the saved session and the picture.
#
# Usage: window-test.sh PATH/TO/taviro-vuvur PATH/TO/x11-close-window ARTEFACT-FOLDER
set -euo pipefail

app="$1"
closer="$2"
artefacts="$3"

source "$(dirname "$0")/virtual-display.sh"
on_virtual_display "$0" "$@"

fail() { echo "window-test: $*" >&2; [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null; exit 1; }
patch_name() { grep -o -m 1 'patchName="[^"]*"' "$1" || true; }

# This bare X server has no window manager; create the atoms one would.
"$closer" --intern

mkdir -p "$artefacts"
session="$HOME/.config/Application Support/TAVIRO-Vuvur-Reruviz/Session.k700k"
screenshot="$artefacts/window-after-random.png"
rm -f "$screenshot"

# The first patch is a factory patch given as the stored session, so the
# patch RANDOM makes can never have its cables: two random racks of the
# same small case may well share theirs. A factory patch has no name of
# its own.
mkdir -p "$(dirname "$session")"
"$app" --export-program 0 "$session" > /dev/null || fail "no factory patch to start from"
first_name="$(patch_name "$session")"
first_cables="$(session_cables "$session")"
grep -q "<CABLE " <<< "$first_cables" || fail "the factory patch holds no cables"

"$app" &
pid=$!

window="$(timeout 60 xdotool search --sync --onlyvisible --name '^TAVIRO Vuvur$' | head -n 1)" \
    || fail "no window appeared"

# RANDOM at 420 x 880 without a safe area is (18, 726, 225, 64) in the
# editor (the layout table of the unit tests pins it); click its centre.
xdotool mousemove --window "$window" $((18 + 225 / 2)) $((726 + 64 / 2)) click 1
sleep 1

import -window root "$screenshot" || fail "no screenshot"
eval "$(xdotool getwindowgeometry --shell "$window")"  # the window's X and Y on the screen

"$closer" "TAVIRO Vuvur" 30 || fail "the close request could not be sent"

wait_for_exit "$pid" || fail "the application did not quit after the close request"
pid=""
[ "$exit_status" -eq 0 ] || fail "the application exited with status $exit_status"

name="$(patch_name "$session")"
cables="$(session_cables "$session")"
[ -n "$name" ] && [ "$name" != "$first_name" ] || fail "the session holds no new patch name ('$name')"
grep -q "<CABLE " <<< "$cables" || fail "the session holds no cables"
[ "$cables" != "$first_cables" ] || fail "the session kept the first cables"

# Not blank: the screen shows more than one flat colour, among them the
# editor's amber RANDOM face just inside its left edge.
deviation="$(convert "$screenshot" -format '%[fx:standard_deviation]' info:)"
awk -v d="$deviation" 'BEGIN { exit !(d > 0.02) }' || fail "the screenshot is blank (deviation $deviation)"
face="$(convert "$screenshot" -format "%[fx:int(255*p{$((X + 25)),$((Y + 758))}.r)] %[fx:int(255*p{$((X + 25)),$((Y + 758))}.g)] %[fx:int(255*p{$((X + 25)),$((Y + 758))}.b)]" info:)"
read -r red green blue <<< "$face"
[ "$red" -gt 180 ] && [ "$red" -gt "$green" ] && [ "$green" -gt "$blue" ] \
    || fail "no amber RANDOM face where the layout puts it (rgb $face)"

echo "window-test: RANDOM clicked in the real window gave the patch $name and new cables, quit cleanly, screenshot $screenshot"
