#!/bin/sh
# What tembrel writes where, and its status: data and the boot's own output on
# standard output, diagnostics and failures on standard error prefixed "tembrel: ",
# usage errors (status 2) apart from inputs that are missing (status 1), and output
# that cannot be written failing even for --help.
set -u
tembrel=$1
kernels=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $1"; cat "$work/out" "$work/err"; failures=$((failures + 1)); }

# run STATUS ARGS...: runs tembrel, stdout to $work/out and stderr to $work/err; true
# when the status is STATUS.
run() {
    want=$1
    shift
    timeout 120 "$tembrel" "$@" > "$work/out" 2> "$work/err" < /dev/null
    got=$?
    [ "$got" -eq "$want" ] || { echo "status $got, expected $want"; return 1; }
}

# Every line on standard error names the program.
named() { ! grep -v -e '^tembrel: ' -e "^Run 'tembrel --help'" "$work/err"; }

mkdir -p "$work/s/Storage Card"
gzip -n -c "$kernels/handover-sa11x0.elf" > "$work/s/Storage Card/korvel.gz"
sa="--machine jornada720 --storage $work/s"
# The settings a boot of that card needs; each run saves them for the next.
"$tembrel" $sa --set "platform=HP Jornada 720 (US/UK)" --set 'kernelDirectory=\Storage Card\' --yes \
    --executor none > /dev/null 2>&1
found="--set kernelName=korvel.gz"

# Refused before anything runs: NAME|STATUS|WHAT STANDARD ERROR SAYS|ARGUMENTS
while IFS='|' read -r name status said args; do
    eval "set -- $args"
    if run "$status" "$@" && [ ! -s "$work/out" ] && grep -qF -- "$said" "$work/err" && named; then
        echo "ok   $name"
    else
        fail "$name"
    fi
done <<TABLE
a missing storage folder|1|tembrel: storage folder|ls --storage $work/none '\\Storage Card\\'
a missing disk image|1|tembrel: disk image|ls --disk 2=$work/none.img 2:/
a missing kernel file|1|tembrel: no kernel file|info $work/none.elf
an unknown machine|2|tembrel: no machine is named|--machine nothing
a malformed disk|2|tembrel: --disk takes N=IMAGE|ls --disk x 2:/
program memory beyond the RAM|2|tembrel: --program-memory takes MiB from 1 to 32|$sa --program-memory 33 --yes
program memory that is no number|2|tembrel: --program-memory takes MiB|$sa --program-memory 1e3 --yes
a negative instruction count|2|tembrel: --instructions|$sa --instructions -1
an instruction count beyond the counter|2|tembrel: --instructions|$sa --instructions 18446744073709551616
an instruction count that is no number|2|tembrel: --instructions|$sa --instructions 1e3
QEMU and no executor|2|tembrel: --qemu runs the kernel in QEMU and --executor none stops at the switch|$sa --qemu --executor none
an instruction bound for QEMU|2|tembrel: --instructions bounds the emulated core, which --qemu does not use|$sa --qemu --instructions 5
a debugger without QEMU|2|tembrel: --gdb holds QEMU for a debugger: it needs --qemu|$sa --gdb
arguments not expected, in their order|2|tembrel: unexpected arguments: c b a|machines c b a
an unknown option and its value|2|tembrel: unexpected arguments: --bogus x|settings --bogus x
TABLE

# Output that cannot be written fails, the help and the version too.
for args in --help --version "boot --help" machines; do
    # shellcheck disable=SC2086
    if "$tembrel" $args > /dev/full 2> "$work/err"; then
        fail "$args to a full device succeeded"
    elif ! grep -q "^tembrel: can't write standard output" "$work/err"; then
        fail "$args to a full device is not named"
    else
        echo "ok   $args to a full device fails"
    fi
done
"$tembrel" boot --help | grep -A1 -- --instructions | grep -q "0: no bound" || fail "--help does not say what 0 means"

# A boot's failure is on standard error, its Console on standard output.
if run 1 $sa --set kernelName=missing.gz --yes && grep -q '^BOOT START' "$work/out" &&
    ! grep -q 'BOOT FAILED' "$work/out" && grep -qx "tembrel: \[BOOT FAILED\] Can't open kernel image." "$work/err"; then
    echo "ok   a failed boot"
else
    fail "a failed boot"
fi
# On a copy of the card, which keeps the platform chosen.
cp -r "$work/s" "$work/w"
if run 0 --machine jornada720 --storage "$work/w" --set "platform=Sharp W-ZERO3 (WS003SH)" $found --yes --executor none &&
    grep -q '^tembrel: warning: the platform "Sharp W-ZERO3 (WS003SH)"' "$work/err" &&
    grep -q '^left the platform' "$work/out"; then
    echo "ok   a warning"
else
    fail "a warning"
fi

# --quiet: the kernel's output alone, and failures.
if run 0 $sa $found --yes --quiet &&
    [ "$(head -n 1 "$work/out")" = "$(printf 'handover kernel SA-11x0\r')" ] &&
    grep -q '^result: ok' "$work/out" && [ ! -s "$work/err" ] &&
    ! grep -q -e 'BOOT START' -e WARNING -e 'left the platform' -e 'kernel exited' -e UART "$work/out"; then
    echo "ok   a quiet boot"
else
    fail "a quiet boot"
fi
# A reader that goes away costs the output, not the run: said once, status 1.
( timeout 120 "$tembrel" $sa $found --yes 2> "$work/err" < /dev/null; echo $? > "$work/status" ) | head -1 > "$work/out"
if [ "$(cat "$work/status")" -eq 1 ] && [ "$(cat "$work/err")" = "tembrel: can't write standard output" ]; then
    echo "ok   standard output closed by its reader"
else
    echo "status $(cat "$work/status")"; fail "standard output closed by its reader"
fi
# A refusal says why, even when quiet: the damage the gzip reader found.
gzip -n -c "$kernels/handover-sa11x0.elf" | python3 -c 'import sys
data = bytearray(sys.stdin.buffer.read()); data[-6] ^= 0xFF; sys.stdout.buffer.write(data)' > "$work/s/Storage Card/bad.gz"
if run 1 $sa --set kernelName=bad.gz --yes --quiet --no-save && [ ! -s "$work/out" ] &&
    grep -q "^tembrel: bad.gz is damaged: CRC-32 mismatch at file offset" "$work/err" &&
    grep -qx "tembrel: \[BOOT FAILED\] Can't initialize loader." "$work/err"; then
    echo "ok   a quiet boot refused for damage says why"
else
    fail "a quiet boot refused for damage says why"
fi
if run 1 $sa --set kernelName=missing.gz --yes --quiet && [ ! -s "$work/out" ] &&
    grep -qx "tembrel: \[BOOT FAILED\] Can't open kernel image." "$work/err"; then
    echo "ok   a quiet boot that fails"
else
    fail "a quiet boot that fails"
fi

# cat: the decompressed bytes alone, with or without the root's trailing backslash.
for root in '\Storage Card\' '\Storage Card'; do
    if run 0 cat --storage "$work/s" "$root" korvel.gz && cmp -s "$work/out" "$kernels/handover-sa11x0.elf" &&
        [ ! -s "$work/err" ]; then
        echo "ok   cat under $root"
    else
        fail "cat under $root"
    fi
done
if run 1 cat --storage "$work/s" '\Storage Card\' missing.gz && [ ! -s "$work/out" ] &&
    grep -q 'tembrel: can.t open' "$work/err" && named; then
    echo "ok   cat of a missing file"
else
    fail "cat of a missing file"
fi

[ "$failures" -eq 0 ]
