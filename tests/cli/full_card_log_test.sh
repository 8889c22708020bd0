#!/bin/sh
# "save to file" on a card that is really full: a small tmpfs, filled up, in a mount
# namespace of the test's own. bootlog.txt can be made but takes no byte. The run says
# so once, shows the console on the screen instead, and fails. Without a way to mount
# one (no unshare, no user namespaces) the test is skipped (status 77).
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
trap 'umount "$work/storage" 2> /dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/storage"
mount -t tmpfs -o size=64k tmpfs "$work/storage" || { echo "skip: tmpfs cannot be mounted"; exit 77; }
card="$work/storage/Storage Card"
mkdir "$card"
gzip -n -c "$kernels/handover-sa11x0.elf" > "$card/korvel.gz"
dd if=/dev/zero of="$card/filler" bs=4k 2> /dev/null
failures=0

timeout 60 "$tembrel" boot --machine jornada720 --storage "$work/storage" --set "platform=HP Jornada 720 (US/UK)" \
    --set 'kernelDirectory=\Storage Card\' --yes --log > "$work/out" 2>&1 < /dev/null
status=$?
fail() { echo "FAIL: $1"; cat "$work/out"; failures=$((failures + 1)); }
[ "$status" -eq 1 ] || fail "status $status, expected 1"
[ "$(grep -c "can't write log file \\\\Storage Card\\\\bootlog.txt" "$work/out")" -eq 1 ] ||
    fail "the lost log was not said exactly once"
grep -q "BOOT START" "$work/out" && grep -q "result: ok" "$work/out" || fail "the console did not reach the screen"
[ -f "$card/bootlog.txt" ] && [ ! -s "$card/bootlog.txt" ] || fail "bootlog.txt is not there, empty, as the card left it"
[ "$failures" -eq 0 ] && echo "ok   log on a full card"
[ "$failures" -eq 0 ]
