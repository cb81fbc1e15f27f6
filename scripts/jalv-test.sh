#!/usr/bin/env bash
# The LV2 plugin in jalv, the LV2 reference host, on a JACK server of its
# own with the dummy driver (no sound card, no realtime): jalv must start
# the plugin, its ports must appear in JACK, it must keep running for a few
# seconds and quit cleanly when interrupted, and the server must survive it.
#
# Exits 77 (skipped) when jackd or jalv is not installed or the server
# cannot be started here; 1 when the plugin fails in jalv.
#
# Usage: jalv-test.sh FOLDER-HOLDING-THE-BUNDLE URI
set -euo pipefail

folder="$(cd "$1" && pwd)"
uri="$2"
export LV2_PATH="$folder"

skip() { echo "SKIP: $*"; exit 77; }

for tool in jackd jack_wait jack_lsp jalv; do
    command -v "$tool" > /dev/null || skip "$tool is missing (packages jackd2 and jalv, see scripts/install-deps.sh)"
done

# A server of our own, so that nothing else on the machine is touched and
# runs side by side do not meet.
server="taviro-jalv-$$"
client="vuvur-$$"
export JACK_DEFAULT_SERVER="$server" JACK_NO_AUDIO_RESERVATION=1
work="$(mktemp -d)"
jackd_pid=""
jalv_pid=""

# Stops what is still running (politely first, so that the server removes
# its shared memory), then clears what a killed server left behind.
cleanup() {
    for pid in $jalv_pid $jackd_pid; do
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 1 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    done

    exec 3>&- 2>/dev/null || true
    rm -rf "$work"
    rm -f /dev/shm/jack_sem.*_"$server"_* /dev/shm/jack_"$server"_* 2>/dev/null || true
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "--- jalv said:"; cat "$work/jalv.log" 2>/dev/null || true
    echo "--- jackd said:"; tail -n 20 "$work/jackd.log" 2>/dev/null || true
    exit 1
}

# Waits up to $2 tenths of a second for process $1 to end; its status is
# left in exit_status. Returns 1 when it is still running.
wait_for_exit() {
    exit_status=0

    for _ in $(seq 1 "$2"); do
        if ! kill -0 "$1" 2>/dev/null; then
            wait "$1" || exit_status=$?
            return 0
        fi
        sleep 0.1
    done

    return 1
}

jackd --no-realtime -n "$server" -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
jackd_pid=$!

if ! jack_wait -w -t 10 > /dev/null 2>&1 || ! kill -0 "$jackd_pid" 2>/dev/null; then
    echo "--- jackd said:"; cat "$work/jackd.log"
    skip "the dummy JACK server did not start here"
fi

# The console jalv reads commands from its standard input and quits at its
# end: give it a pipe that stays open and says nothing.
mkfifo "$work/commands"
exec 3<> "$work/commands"
jalv -n "$client" -x "$uri" <&3 > "$work/jalv.log" 2>&1 &
jalv_pid=$!

expected=("$client:audio_out_1" "$client:audio_out_2" "$client:in")
started=0

for _ in $(seq 1 200); do
    kill -0 "$jalv_pid" 2>/dev/null || break
    ports="$(jack_lsp 2>/dev/null || true)"
    started=1

    for port in "${expected[@]}"; do
        grep -qxF "$port" <<< "$ports" || started=0
    done

    [ "$started" -eq 1 ] && break
    sleep 0.1
done

kill -0 "$jalv_pid" 2>/dev/null || { wait "$jalv_pid" || true; jalv_pid=""; fail "jalv stopped on its own"; }
[ "$started" -eq 1 ] || fail "the plugin's ports did not appear in JACK within 20 s"

# Running: the server calls the plugin for every block meanwhile.
sleep 3
kill -0 "$jalv_pid" 2>/dev/null || { wait "$jalv_pid" || true; jalv_pid=""; fail "jalv stopped while running"; }

kill -INT "$jalv_pid"
if ! wait_for_exit "$jalv_pid" 100; then
    fail "jalv did not quit within 10 s of the interrupt"
fi
jalv_pid=""
[ "$exit_status" -eq 0 ] || fail "jalv ended with status $exit_status"
# Its report goes to a file, so it is written out only at the end.
grep -qF "Plugin:       $uri" "$work/jalv.log" || fail "jalv does not name the plugin it ran"

kill -0 "$jackd_pid" 2>/dev/null || fail "the JACK server stopped"
kill -TERM "$jackd_pid"
wait_for_exit "$jackd_pid" 100 || fail "the JACK server did not stop within 10 s"
jackd_pid=""

echo "jalv ran $uri on a dummy JACK server for 3 s (ports ${expected[*]}) and quit cleanly"
