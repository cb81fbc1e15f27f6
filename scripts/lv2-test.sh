#!/usr/bin/env bash
# The LV2 plugin as the system's LV2 tools (lilv-utils) see it: lv2ls lists
# its URI when LV2_PATH points at the build output, and lv2info shows one
# MIDI input, two audio outputs and the factory programs as presets.
#
# Usage: lv2-test.sh FOLDER-HOLDING-THE-BUNDLE URI
set -euo pipefail

folder="$(cd "$1" && pwd)"
uri="$2"
export LV2_PATH="$folder"

for tool in lv2ls lv2info; do
    if ! command -v "$tool" > /dev/null; then
        echo "FAIL: $tool is missing (package lilv-utils, see scripts/install-deps.sh)"
        exit 1
    fi
done

fail() { echo "FAIL: $*"; exit 1; }

lv2ls | grep -qxF "$uri" || fail "lv2ls does not list $uri in $folder"

info="$(lv2info "$uri")"

[ "$(grep -c 'Name: *TAVIRO Vuvur$' <<< "$info")" -eq 1 ] || fail "lv2info shows no plugin named TAVIRO Vuvur"

# Each port's block starts with "Port N:"; its types follow on their own lines.
ports="$(awk '/^\tPort [0-9]+:/ { if (p != "") print p; p = "" } /#(AudioPort|AtomPort|InputPort|OutputPort)$/ { p = p " " $NF } END { if (p != "") print p }' <<< "$info")"
audio_out="$(grep -c 'AudioPort' <<< "$(grep 'OutputPort' <<< "$ports")" || true)"
audio_in="$(grep -c 'AudioPort' <<< "$(grep 'InputPort' <<< "$ports")" || true)"
atom_in="$(grep -c 'AtomPort' <<< "$(grep 'InputPort' <<< "$ports")" || true)"
[ "$audio_out" -eq 2 ] || fail "$audio_out audio outputs instead of 2"
[ "$audio_in" -eq 0 ] || fail "$audio_in audio inputs instead of none"
[ "$atom_in" -eq 1 ] || fail "$atom_in event inputs instead of 1"

# lv2info does not print what an event port carries: the bundle's
# description says the one input takes MIDI.
bundle="$(sed -n 's|^\tBundle: *file://||p' <<< "$info" | head -n 1)"
bundle="$(printf '%b' "${bundle//%/\\x}")"
[ -f "$bundle/dsp.ttl" ] || fail "no dsp.ttl in $bundle"
awk '/a lv2:InputPort , atom:AtomPort/ { port = 1 } port && /midi:MidiEvent/ { found = 1 } port && /lv2:symbol/ { port = 0 } END { exit found ? 0 : 1 }' \
    "$bundle/dsp.ttl" || fail "the event input does not take MIDI"

presets="$(awk '/^\tPresets:/ { on = 1; sub(/^\tPresets: */, ""); if ($0 != "") print; next } on && /^\t     / { sub(/^\t */, ""); print; next } { on = 0 }' <<< "$info" | grep -c . || true)"
[ "$presets" -eq 112 ] || fail "$presets presets instead of the 112 factory programs"

echo "lv2ls lists $uri; lv2info: 2 audio outputs, 1 MIDI input, $presets presets"
