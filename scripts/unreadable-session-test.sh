#!/usr/bin/env bash
# Starts the application with a session file it cannot read, once for each
# given file (".gz" files are unpacked first), each time under a virtual X
# display and with a fresh home folder. The application must start and keep
# its window up, and on quitting the original file must still be there, byte
# for byte, under the name it was kept as, beside a new session.
#
# Usage: unreadable-session-test.sh PATH/TO/taviro-vuvur PATH/TO/x11-close-window FILE...
set -euo pipefail

app="$1"
closer="$2"
shift 2

if [ -z "${TAVIRO_SESSION_INNER:-}" ]; then
    export TAVIRO_SESSION_INNER=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$app" "$closer" "$@"
fi

"$closer" --intern

for source in "$@"; do
    name="$(basename "$source" .gz)"
    home="$(mktemp -d)"
    data="$home/.config/Application Support/TAVIRO-Vuvur-Reruviz"
    mkdir -p "$data"
    original="$home/original"

    case "$source" in
        *.gz) gzip -dc "$source" > "$original" ;;
        *) cp "$source" "$original" ;;
    esac
    cp "$original" "$data/Session.k700k"

    HOME="$home" "$app" &
    pid=$!

    if ! "$closer" --find "TAVIRO Vuvur" 60; then
        echo "session: $name: no window appeared" >&2
        kill -9 "$pid" 2>/dev/null || true
        exit 1
    fi

    sleep 3
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "session: $name: the application stopped on its own" >&2
        exit 1
    fi

    "$closer" "TAVIRO Vuvur" 30
    status=0
    for _ in $(seq 1 200); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" || status=$?
            break
        fi
        sleep 0.1
    done

    if kill -0 "$pid" 2>/dev/null; then
        echo "session: $name: the application did not quit" >&2
        kill -9 "$pid"
        exit 1
    fi

    if [ "$status" -ne 0 ]; then
        echo "session: $name: the application exited with status $status" >&2
        exit 1
    fi

    kept=("$data"/"Session (unreadable "*").k700k")
    if [ "${#kept[@]}" -ne 1 ] || [ ! -f "${kept[0]}" ]; then
        echo "session: $name: the unreadable session was not kept" >&2
        ls -la "$data" >&2
        exit 1
    fi

    if ! cmp -s "$original" "${kept[0]}"; then
        echo "session: $name: the kept file differs from the original" >&2
        exit 1
    fi

    if ! grep -q "<PARAMS" "$data/Session.k700k"; then
        echo "session: $name: no new session was saved" >&2
        exit 1
    fi

    echo "session: $name: started, kept as $(basename "${kept[0]}") byte for byte, saved a new session"
    rm -rf "$home"
done
