#!/usr/bin/env bash
# Starts the application under a virtual X display with no sound card, checks
# that it keeps running with its window up, sends the close request a window
# manager would send, and expects a clean exit with status 0.
#
# Usage: smoke-test.sh PATH/TO/taviro-vuvur PATH/TO/x11-close-window
set -euo pipefail

app="$1"
closer="$2"

source "$(dirname "$0")/virtual-display.sh"
on_virtual_display "$0" "$@"

# This bare X server has no window manager; create the atoms one would
# (the display runs with -noreset, so they outlive this short-lived client).
"$closer" --intern

label=smoke

"$app" --fresh-preview &
pid=$!

# The window must appear, and the application must still be running a
# moment later: no sound card is no reason to stop.
window_up "$pid"

# The close request must save the session before the processor goes.
session="$HOME/.config/Application Support/TAVIRO-Vuvur-Reruviz/Session.k700k"
rm -f "$session"

close_window "$pid"

if ! grep -q "<PARAMS" "$session" 2>/dev/null; then
    echo "smoke: no session was saved on the way out ($session)" >&2
    exit 1
fi

echo "smoke: started, ran with its window up, saved its session and quit cleanly on the close request"
