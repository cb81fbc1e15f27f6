# Shared by the tests that start the application in a real window (sourced,
# not run): a virtual X display with a fresh home, and waiting for the
# application to end.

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
