# Shared by the tests that start the application in a real window (sourced,
# not run): a virtual X display with a fresh home, waiting for the window and
# closing it as a window manager would. The callers set $closer to the
# x11-close-window tool and $label to name themselves in messages.

# Runs the calling script again under xvfb-run with a fresh temporary HOME
# and exits with its status, unless it already runs there.
# Call as: on_virtual_display "$0" "$@"
on_virtual_display() {
    [ -n "${TAVIRO_VIRTUAL_DISPLAY:-}" ] && return 0

    local home status=0
    home="$(mktemp -d)"
    HOME="$home" TAVIRO_VIRTUAL_DISPLAY=1 \
        xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@" || status=$?
    rm -rf "$home"
    exit "$status"
}

# Waits up to 20 seconds for process $1 to end and leaves its exit status in
# exit_status. Returns 1 (after killing it) when it is still running.
wait_for_exit() {
    local pid="$1"
    exit_status=0

    for _ in $(seq 1 200); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" || exit_status=$?
            return 0
        fi
        sleep 0.1
    done

    kill -9 "$pid" 2>/dev/null || true
    return 1
}

# window_up PID: the window appears and the application is still running a
# moment later.
window_up() {
    local pid="$1"

    if ! "$closer" --find "TAVIRO Vuvur" 60; then
        echo "$label: no window appeared" >&2
        kill -9 "$pid" 2>/dev/null || true
        return 1
    fi

    sleep 3
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "$label: the application stopped on its own" >&2
        return 1
    fi
}

# close_window PID: sends the close request and expects a clean exit with
# status 0 within 20 seconds.
close_window() {
    local pid="$1"
    "$closer" "TAVIRO Vuvur" 30

    if ! wait_for_exit "$pid"; then
        echo "$label: the application did not quit after the close request" >&2
        return 1
    fi

    if [ "$exit_status" -ne 0 ]; then
        echo "$label: the application exited with status $exit_status" >&2
        return 1
    fi
}

# session_cables FILE: the cables a saved session holds, one "<CABLE …/>"
# line each, sorted; nothing when the file is missing.
session_cables() {
    grep -o '<CABLE [^>]*/>' "$1" 2>/dev/null | sort || true
}
