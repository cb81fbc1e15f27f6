#!/usr/bin/env bash
# Cables patched by hand in the real window on a virtual X display: the
# application starts with a fresh home holding a known session, the window
# is made tablet-sized so two rows of the rack are in view, then the mouse
# drags a new cable from an output socket to a free input, and lifts a plug
# and lets it go away from every socket. The saved session must hold the new
# cable after the first gesture and lose the pulled one after the second;
# screenshots of the rack before and after each stay in the artefact folder.
#
# Where to press comes from taviro-rack-points, which lays out the same
# session with the editor's own code for the same window size.
#
# Usage: rack-window-test.sh PATH/TO/taviro-vuvur PATH/TO/x11-close-window
#                            PATH/TO/taviro-rack-points ARTEFACT-FOLDER
set -euo pipefail

app="$1"
closer="$2"
points="$3"
artefacts="$4"

source "$(dirname "$0")/virtual-display.sh"
on_virtual_display "$0" "$@"

label=rack-window-test
fail() { echo "$label: $*" >&2; [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null; exit 1; }

# This bare X server has no window manager; create the atoms one would.
"$closer" --intern

width=1194
height=1000
data="$HOME/.config/Application Support/TAVIRO-Vuvur-Reruviz"
session="$data/Session.k700k"
mkdir -p "$artefacts"
rm -f "$artefacts"/rack-window-*.png

gestures="$("$points" "$data" "$width" "$height")" || fail "no gestures for a $width x $height window"
eval "$gestures"
echo "$label: drag ($new_from_x, $new_from_y) -> ($new_to_x, $new_to_y) for $new_cable;" \
     "lift ($lift_x, $lift_y), drop ($drop_x, $drop_y) for $removed_cable"

first="$(session_cables "$session")"
grep -qxF "$removed_cable" <<< "$first" || fail "the session does not hold $removed_cable to start with"
! grep -qxF "$new_cable" <<< "$first" || fail "the session already holds $new_cable"

# The session after a gesture: waits up to 10 seconds for the saved cables
# to become exactly $1 (the application saves about two seconds after a change).
expect_cables() {
    local want="$1" got=""

    for _ in $(seq 1 100); do
        got="$(session_cables "$session")"
        [ "$got" = "$want" ] && return 0
        sleep 0.1
    done

    diff <(echo "$want") <(echo "$got") >&2 || true
    return 1
}

# A press at ($1, $2), a move in ten steps to ($3, $4), and the release there.
drag() {
    xdotool mousemove --window "$window" "$1" "$2" mousedown 1
    for step in $(seq 1 10); do
        sleep 0.03
        xdotool mousemove --window "$window" $(($1 + ($3 - $1) * step / 10)) $(($2 + ($4 - $2) * step / 10))
    done
    sleep 0.1
    xdotool mouseup 1
}

# How many pixels differ between two screenshots inside a box of the window.
changed_pixels() {
    local left top right bottom
    left=$(( X + $(min "$3" "$5") - 30 )); right=$(( X + $(max "$3" "$5") + 30 ))
    top=$(( Y + $(min "$4" "$6") - 30 )); bottom=$(( Y + $(max "$4" "$6") + 30 ))
    compare -metric AE -crop "$((right - left))x$((bottom - top))+$left+$top" "$1" "$2" null: 2>&1 || true
}
min() { echo $(($1 < $2 ? $1 : $2)); }
max() { echo $(($1 > $2 ? $1 : $2)); }

"$app" &
pid=$!

window="$(timeout 60 xdotool search --sync --onlyvisible --name '^TAVIRO Vuvur$' | head -n 1)" \
    || fail "no window appeared"

# Tablet size, at the screen's corner so all of it takes the pointer.
xdotool windowmove "$window" 0 0 windowsize "$window" "$width" "$height"
for _ in $(seq 1 50); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" -eq "$width" ] && [ "$HEIGHT" -eq "$height" ] && break
    sleep 0.1
done
[ "$WIDTH" -eq "$width" ] && [ "$HEIGHT" -eq "$height" ] || fail "the window is ${WIDTH}x$HEIGHT, not ${width}x$height"
sleep 1

before="$artefacts/rack-window-before.png"
patched="$artefacts/rack-window-new-cable.png"
pulled="$artefacts/rack-window-cable-pulled.png"
import -window root "$before" || fail "no screenshot"

drag "$new_from_x" "$new_from_y" "$new_to_x" "$new_to_y"
with_new="$(sort <<< "$first"$'\n'"$new_cable")"
expect_cables "$with_new" || fail "the saved session does not hold the first cables and $new_cable"
import -window root "$patched" || fail "no screenshot"

drag "$lift_x" "$lift_y" "$drop_x" "$drop_y"
without="$(grep -vxF "$removed_cable" <<< "$with_new")"
expect_cables "$without" || fail "the saved session still holds $removed_cable, or lost another cable"
import -window root "$pulled" || fail "no screenshot"

close_window "$pid" || fail "no clean quit"
pid=""
[ "$(session_cables "$session")" = "$without" ] || fail "the session saved on the way out differs"

# The pictures show the change where it happened: the new cable between
# its two sockets, and the pulled plug's socket empty again.
drawn="$(changed_pixels "$before" "$patched" "$new_from_x" "$new_from_y" "$new_to_x" "$new_to_y")"
[ "${drawn%% *}" -gt 100 ] 2>/dev/null || fail "the screen did not change where the new cable runs ($drawn pixels)"
gone="$(changed_pixels "$patched" "$pulled" "$lift_x" "$lift_y" "$lift_x" "$lift_y")"
[ "${gone%% *}" -gt 30 ] 2>/dev/null || fail "the screen did not change at the pulled plug ($gone pixels)"

echo "$label: the dragged cable and the pulled plug reached the saved session ($drawn and $gone pixels changed); screenshots in $artefacts"
