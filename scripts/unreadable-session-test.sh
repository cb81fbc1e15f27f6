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
    exec xvfb-run -n 150 -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$app" "$closer" "$@"
fi

"$closer" --intern
source "$(dirname "$0")/virtual-display.sh"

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
    label="session: $name"
    window_up "$pid"
    close_window "$pid"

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
