#!/usr/bin/env bash
# Runs the self-audit as a user would in CI: no display, a fresh home, its
# own process. Checks the passing run, the failure path, a report that
# cannot be written, and two audits running at once.
#
# Usage: audit-test.sh PATH/TO/taviro-vuvur
set -euo pipefail

app="$1"
base="$(mktemp -d)"
trap 'rm -rf "$base"' EXIT

fail() { echo "audit-test: $*" >&2; exit 1; }

# Runs the audit in home $1 with temporary folder $1/tmp; more environment
# settings may follow. Leaves stdout, stderr and the exit status in $1.
audit() {
    local home="$1"; shift
    mkdir -p "$home/tmp"
    local status=0
    env -u DISPLAY HOME="$home" TMPDIR="$home/tmp" "$@" "$app" --audit \
        > "$home/stdout" 2> "$home/stderr" || status=$?
    echo "$status" > "$home/status"
}

report_of() { echo "$1/.config/Application Support/TAVIRO-Vuvur-Reruviz/Audit/Mobile-validation.json"; }

# 1. Every check passes: exit 0, one summary line, a clean report with the
#    eight audio renders. A work folder left by someone else stays alone.
home="$base/pass"
mkdir -p "$home/tmp/TaviroMobileAudit-earlier"
touch "$home/tmp/TaviroMobileAudit-earlier/keep"
audit "$home"
[ "$(cat "$home/status")" = 0 ] || { cat "$home/stdout" "$home/stderr" >&2; fail "the audit failed"; }
[ "$(wc -l < "$home/stdout")" = 1 ] || fail "more than the summary line on standard output"
grep -Eq '^Mobile audit: [0-9]+ assertions, 0 failures$' "$home/stdout" || fail "no summary line"
report="$(report_of "$home")"
jq -e '.passed == true and .failures == [] and (.audioRenders | length) == 8
       and ([.audioRenders[].seed] == [0,1,2,3,4,5,6,7])
       and ([.audioRenders[] | .rms > 0.0001 and .peak <= 1.01] | all)' "$report" > /dev/null \
    || fail "the report is not a clean one: $(cat "$report")"
assertions="$(sed -E 's/^Mobile audit: ([0-9]+) .*/\1/' "$home/stdout")"
[ "$(jq .assertions "$report")" = "$assertions" ] || fail "report and summary disagree"
[ -f "$home/tmp/TaviroMobileAudit-earlier/keep" ] || fail "another run's work folder was touched"
[ "$(find "$home/tmp" -mindepth 1 -maxdepth 1 | wc -l)" = 1 ] || fail "the work folder was left behind"

# 2. Failure path: one forced check from each of stages A, C and K. Each
#    prints one FAIL line at once, in script order, before the summary.
home="$base/fail"
audit "$home" TAVIRO_AUDIT_FAIL="Random adds patch history|Quick Save writes a patch|Mobile random audio seed 3"
[ "$(cat "$home/status")" = 1 ] || fail "a failed check did not fail the run"
expected="FAIL: Random adds patch history
FAIL: Quick Save writes a patch
FAIL: Mobile random audio seed 3
Mobile audit: $assertions assertions, 3 failures"
[ "$(cat "$home/stdout")" = "$expected" ] || fail "unexpected output: $(cat "$home/stdout")"
jq -e '.passed == false and .failures == ["Random adds patch history", "Quick Save writes a patch",
       "Mobile random audio seed 3"]' "$(report_of "$home")" > /dev/null || fail "the report does not list the failures"

# 3. A report that cannot be written: one line on standard error, exit 1.
home="$base/unwritable"
mkdir -p "$home/.config/Application Support/TAVIRO-Vuvur-Reruviz"
echo "in the way" > "$home/.config/Application Support/TAVIRO-Vuvur-Reruviz/Audit"
audit "$home"
[ "$(cat "$home/status")" = 1 ] || fail "an unwritten report passed"
[ "$(wc -l < "$home/stderr")" = 1 ] && grep -q "Mobile-validation.json" "$home/stderr" \
    || fail "no clear line about the report: $(cat "$home/stderr")"

# 4. Two audits at once in one home and one temporary folder.
home="$base/twice"
mkdir -p "$home/tmp"
env -u DISPLAY HOME="$home" TMPDIR="$home/tmp" "$app" --audit > "$home/one" 2>&1 & first=$!
env -u DISPLAY HOME="$home" TMPDIR="$home/tmp" "$app" --audit > "$home/two" 2>&1 & second=$!
wait "$first" || fail "the first of two audits failed: $(cat "$home/one")"
wait "$second" || fail "the second of two audits failed: $(cat "$home/two")"
jq -e '.passed == true' "$(report_of "$home")" > /dev/null || fail "two audits spoilt the report"
[ -z "$(ls -A "$home/tmp")" ] || fail "two audits left work folders behind"

echo "audit-test: $assertions assertions pass without a display; the failure path, an unwritable report and two audits at once behave"
