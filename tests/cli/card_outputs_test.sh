#!/bin/sh
# Output to cards that take nothing, in a mount namespace of the test's own: a small
# tmpfs filled up, and one mounted read-only. "save to file" on a full card: the log
# can be made but takes no byte; the run says so once on standard error (under
# --quiet too), removes the empty bootlog.txt, shows the console on the screen instead
# and fails. On a read-only card the log cannot be made, and --serial to a file there
# cannot be opened: both are lost output, said and status 1. A snapshot that does not
# fit leaves no part of itself. Without a way to mount (no unshare, no user
# namespaces) the test is skipped (status 77).
set -u
tembrel=$1
kernels=$2

if [ "${3:-}" != inside ]; then
    for how in "--mount" "--user --map-root-user --mount"; do
        # shellcheck disable=SC2086
        if unshare $how true 2> /dev/null; then exec unshare $how "$0" "$tembrel" "$kernels" inside; fi
    done
    echo "skip: no mount namespace for a full card"
    exit 77
fi

work=$(mktemp -d)
trap 'umount "$work/full" "$work/ro" 2> /dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/full" "$work/ro"
for card in full ro; do
    mount -t tmpfs -o size=64k tmpfs "$work/$card" || { echo "skip: tmpfs cannot be mounted"; exit 77; }
    mkdir "$work/$card/Storage Card"
    gzip -n -c "$kernels/handover-sa11x0.elf" > "$work/$card/Storage Card/korvel.gz"
done
dd if=/dev/zero of="$work/full/Storage Card/filler" bs=4k 2> /dev/null
mount -o remount,ro "$work/ro" || { echo "skip: tmpfs cannot be made read-only"; exit 77; }
failures=0

# boot CARD ARGS...: a boot of the card's kernel; stdout in $work/out, stderr in
# $work/err, the status in $status.
boot() {
    card=$1
    shift
    timeout 120 "$tembrel" boot --machine jornada720 --storage "$work/$card" --set "platform=HP Jornada 720 (US/UK)" \
        --set 'kernelDirectory=\Storage Card\' --no-save --yes "$@" > "$work/out" 2> "$work/err" < /dev/null
    status=$?
}
fail() { printf "FAIL %s: %s\n" "$name" "$1"; cat "$work/out" "$work/err"; failures=$((failures + 1)); }
# said ONCE: the only line on standard error besides the kernel's own report.
saidOnce() { [ "$(grep -c -F -- "$1" "$work/err")" -eq 1 ] || fail "\"$1\" not said once on standard error"; }

for quiet in "" --quiet; do
    name="log on a full card${quiet:+ $quiet}"
    boot full --log $quiet
    [ "$status" -eq 1 ] || fail "status $status, expected 1"
    saidOnce "tembrel: can't write log file \\Storage Card\\bootlog.txt; the empty file was removed"
    grep -q "result: ok" "$work/out" || fail "the kernel's output did not reach the screen"
    [ -z "$quiet" ] && { grep -q "BOOT START" "$work/out" || fail "the console did not reach the screen"; }
    [ ! -e "$work/full/Storage Card/bootlog.txt" ] || fail "an empty bootlog.txt was left"
    [ "$failures" -eq 0 ] && echo "ok   $name"
done

for quiet in "" --quiet; do
    name="log on a read-only card${quiet:+ $quiet}"
    boot ro --log $quiet
    [ "$status" -eq 1 ] || fail "status $status, expected 1"
    saidOnce "tembrel: can't create log file \\Storage Card\\bootlog.txt"
    grep -q "result: ok" "$work/out" || fail "the kernel's output did not reach the screen"
    [ "$failures" -eq 0 ] && echo "ok   $name"
done

name="serial line to a read-only file system"
boot ro --serial "$work/ro/serial.txt"
[ "$status" -eq 1 ] || fail "status $status, expected 1"
saidOnce "cannot write the serial line to \"$work/ro/serial.txt\": Read-only file system"
[ "$failures" -eq 0 ] && echo "ok   $name"

name="snapshot on a full file system"
boot full --executor none --snapshot "$work/full/snapshot.elf"
[ "$status" -eq 1 ] || fail "status $status, expected 1"
saidOnce "can't write the snapshot: can't write $work/full/snapshot.elf: No space left on device (the part written was removed)"
[ ! -e "$work/full/snapshot.elf" ] || fail "a part of the snapshot was left"
[ "$failures" -eq 0 ] && echo "ok   $name"

[ "$failures" -eq 0 ]
