# Shell functions for the tests that start the application under a virtual
# X display: waiting for its window and closing it as a window manager
# would. Sourced by smoke-test.sh and unreadable-session-test.sh; both set
# $closer to the x11-close-window tool and $label to name themselves.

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
    local pid="$1" status=0
    "$closer" "TAVIRO Vuvur" 30

    for _ in $(seq 1 200); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" || status=$?
            break
        fi
        sleep 0.1
    done

    if kill -0 "$pid" 2>/dev/null; then
        echo "$label: the application did not quit after the close request" >&2
        kill -9 "$pid"
        return 1
    fi

    if [ "$status" -ne 0 ]; then
        echo "$label: the application exited with status $status" >&2
        return 1
    fi
}
