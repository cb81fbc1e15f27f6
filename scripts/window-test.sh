#!/usr/bin/env bash
# The real window on a virtual X display: starts the application with a
# fresh home, clicks RANDOM where the editor's layout puts it, takes a
# screenshot, closes the window as a window manager would, and checks the
# exit status, the saved session and the picture.
#
# Usage: window-test.sh PATH/TO/taviro-vuvur PATH/TO/x11-close-window ARTEFACT-FOLDER
set -euo pipefail

app="$1"
closer="$2"
artefacts="$3"

if [ -z "${TAVIRO_WINDOW_INNER:-}" ]; then
    home="$(mktemp -d)"
    trap 'rm -rf "$home"' EXIT
    export HOME="$home" TAVIRO_WINDOW_INNER=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi

fail() { echo "window-test: $*" >&2; [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null; exit 1; }
patch_name() { grep -o -m 1 'patchName="[^"]*"' "$1" | head -n 1; }
cables_of() { sed -n '/<CABLES/,/<\/CABLES>/p' "$1"; }

# This bare X server has no window manager; create the atoms one would.
"$closer" --intern

mkdir -p "$artefacts"
session="$HOME/.config/Application Support/TAVIRO-Vuvur-Reruviz/Session.k700k"
screenshot="$artefacts/window-after-random.png"
rm -f "$screenshot"

"$app" &
pid=$!

window="$(timeout 60 xdotool search --sync --onlyvisible --name '^TAVIRO Vuvur$' | head -n 1)" \
    || fail "no window appeared"

# The first session save comes about two seconds after start: it holds
# the welcome rack, the patch RANDOM must replace.
for _ in $(seq 1 100); do
    [ -s "$session" ] && break
    sleep 0.1
done
[ -s "$session" ] || fail "no session was saved after start"
first_name="$(patch_name "$session")"
first_cables="$(cables_of "$session")"
[ -n "$first_name" ] || fail "the first session holds no patch name"

# RANDOM at 420 x 880 without a safe area is (18, 726, 225, 64) in the
# editor (the layout table of the unit tests pins it); click its centre.
xdotool mousemove --window "$window" $((18 + 225 / 2)) $((726 + 64 / 2)) click 1
sleep 1

import -window root "$screenshot" || fail "no screenshot"
eval "$(xdotool getwindowgeometry --shell "$window")"  # the window's X and Y on the screen

"$closer" "TAVIRO Vuvur" 30 || fail "the close request could not be sent"

status=0
for _ in $(seq 1 200); do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid" || status=$?
        break
    fi
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the application did not quit after the close request"
pid=""
[ "$status" -eq 0 ] || fail "the application exited with status $status"

name="$(patch_name "$session")"
cables="$(cables_of "$session")"
[ -n "$name" ] && [ "$name" != "$first_name" ] || fail "the session kept the patch name '$first_name'"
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

echo "window-test: RANDOM clicked in the real window ('$first_name' became '$name'), quit cleanly, screenshot $screenshot"
