#!/bin/sh
# A QEMU run ended from outside. Whatever signal ends tembrel (SIGHUP, SIGQUIT,
# SIGTERM, SIGKILL), its qemu-system-arm goes with it, and the snapshot, held in
# memory, leaves nothing in the temporary folder (a TMPDIR of the test's own). A
# reader that goes away (| head -c 100) costs the output, not the run: tembrel says
# so once and fails with status 1 when the kernel has ended.
set -u
tembrel=$1
kernels=$2
. "$(dirname "$0")/expect.sh"
fail() { echo "FAIL $1"; cat "$work/err"; failures=$((failures + 1)); }

TMPDIR="$work/tmp"
export TMPDIR
mkdir "$TMPDIR"
run="--machine jornada720 $kernels/chatter-sa11x0.elf --yes --qemu"

# gone PID: the process has ended (a zombie that nobody reaps has ended too).
gone() {
    for _ in $(seq 50); do
        state=$(ps -o stat= -p "$1")
        [ -z "$state" ] || [ "${state#Z}" != "$state" ] && return 0
        sleep 0.1
    done
    return 1
}

# nothingLeft NAME QEMU: QEMU ended and the temporary folder is empty.
nothingLeft() {
    gone "$2" || { fail "$1: qemu-system-arm $2 outlived tembrel"; kill -KILL "$2"; }
    [ -z "$(ls -A "$TMPDIR")" ] || fail "$1: left in the temporary folder: $(ls -A "$TMPDIR")"
}

for ending in HUP:129 QUIT:131 TERM:143 KILL:137; do
    signal=${ending%:*} want=${ending#*:}
    rm -f "$work/out"  # so that the last run's ticks are not taken for this one's
    # A shell's background job ignores SIGINT and SIGQUIT; tembrel gets them at
    # their defaults, as from a terminal.
    # shellcheck disable=SC2086
    python3 -c 'import os, signal, sys
for s in (signal.SIGINT, signal.SIGQUIT): signal.signal(s, signal.SIG_DFL)
os.execvp(sys.argv[1], sys.argv[1:])' "$tembrel" boot $run --set extraKernelOptions=ticks=0 --timeout 0 \
        > "$work/out" 2> "$work/err" < /dev/null &
    pid=$!
    for _ in $(seq 600); do grep -q "tick 3" "$work/out" 2> /dev/null && break; sleep 0.1; done
    qemu=$(ps -o pid= --ppid "$pid" | tr -d ' ')
    if [ -z "$qemu" ]; then
        fail "SIG$signal: no QEMU running"; kill -KILL "$pid"; wait "$pid"; continue
    fi
    [ -z "$(ls -A "$TMPDIR")" ] || fail "SIG$signal: the snapshot is in the temporary folder while QEMU runs"
    kill -s "$signal" "$pid"
    wait "$pid"
    status=$?
    [ "$status" -eq "$want" ] || fail "SIG$signal: status $status, expected $want"
    if [ "$signal" != KILL ]; then
        grep -q "^tembrel: interrupted: QEMU was ended" "$work/err" || fail "SIG$signal: the end was not said"
    fi
    nothingLeft "SIG$signal" "$qemu"
    [ "$failures" -eq 0 ] && echo "ok   SIG$signal ends QEMU with tembrel"
done

# The reader of standard output goes away long before the kernel ends.
before=$failures
# shellcheck disable=SC2086
( "$tembrel" boot $run --set extraKernelOptions=ticks=200 --timeout 120 2> "$work/err" < /dev/null
  echo $? > "$work/status" ) | head -c 100 > /dev/null
status=$(cat "$work/status")
[ "$status" -eq 1 ] || fail "a reader that went away: status $status, expected 1"
[ "$(cat "$work/err")" = "tembrel: can't write standard output" ] || fail "a reader that went away: not said once"
[ -z "$(ls -A "$TMPDIR")" ] || fail "a reader that went away: left in the temporary folder: $(ls -A "$TMPDIR")"
[ "$failures" -eq "$before" ] && echo "ok   a reader that goes away costs the output, not the run"

[ "$failures" -eq 0 ]
