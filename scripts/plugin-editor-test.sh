#!/usr/bin/env bash
# The plugins' editors, opened and closed by the host test executable on a
# virtual X display. Missing a display there is a failure, not a skip.
#
# Usage: plugin-editor-test.sh PATH/TO/taviro-plugin-host-tests PATH/TO/x11-close-window
set -euo pipefail

tests="$1"
closer="$2"

source "$(dirname "$0")/virtual-display.sh"
on_virtual_display "$0" "$@"

# This bare X server has no window manager; create the atoms one would,
# all of them: the host test, like a host, sets no X error handler of its own.
"$closer" --intern-all

TAVIRO_REQUIRE_DISPLAY=1 "$tests" --gtest_filter='*Editor*'
