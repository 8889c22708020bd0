#!/bin/sh
# tembrel boot --qemu --gdb holds QEMU at the snapshot's first instruction for a
# debugger: gdb-multiarch attaches with the test kernel's symbols, stops at its entry
# symbol, finds the hand-over registers there (argc in r0, argv and BootInfo in the
# hand-over page in r1 and r2, the stack the emulated core reports), and lets the
# kernel run to its exit.
set -u
tembrel=$1
kernels=$2
work=$(mktemp -d)
tembrelPid=""
trap '[ -n "$tembrelPid" ] && kill "$tembrelPid" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $1"; failures=$((failures + 1)); }

. "$(dirname "$0")/loopback.sh"
hexValue() { python3 -c 'import sys; print(int(sys.argv[1], 16))' "$1"; }

# debug NAME MACHINE PLATFORM KERNEL: boots KERNEL held for gdb and checks the entry.
debug() {
    name=$1 machine=$2 platform=$3 kernel=$4
    mkdir -p "$work/$name/Storage Card"
    gzip -n -c "$kernels/$kernel" > "$work/$name/Storage Card/korvel.gz"
    set -- --machine "$machine" --storage "$work/$name" --set "platform=$platform" \
        --set 'kernelDirectory=\Storage Card\' --set safetyMessage=0 --yes
    # What the emulated core reports at the entry, for the stack pointer.
    "$tembrel" boot "$@" > "$work/core.out" 2>&1
    coreSp=$(sed -n 's/^kernel entered at .*, sp \(0x[0-9a-f]*\) .*/\1/p' "$work/core.out")

    port=$(freePort)
    # timeout ends QEMU too should gdb never attach: QEMU waits for it a day.
    timeout 180 "$tembrel" boot "$@" --qemu --gdb="$port" > "$work/qemu.out" 2>&1 &
    tembrelPid=$!
    for _ in $(seq 100); do accepting "$port" 0.2 && break; sleep 0.1; done
    grep -q "gdb-multiarch KERNEL.elf -ex 'target remote :$port'" "$work/qemu.out" || fail "$name: no attach line"
    symbols=$(sed -n "s/.*'symbol-file KERNEL.elf -o \([-0-9a-fx]*\)'.*/\1/p" "$work/qemu.out")
    load="file $kernels/$kernel"
    [ -n "$symbols" ] && load="symbol-file $kernels/$kernel -o $symbols"
    timeout 120 gdb-multiarch -batch -nx -ex "$load" -ex "target remote :$port" -ex "break _start" -ex continue \
        -ex "info registers r0 r1 r2 sp" -ex continue > "$work/gdb.out" 2>&1
    wait "$tembrelPid"
    status=$?
    tembrelPid=""

    handover=$(sed -n 's/^left the platform: hand-over \(0x[0-9a-f]*\),.*/\1/p' "$work/qemu.out")
    register() { sed -n "s/^$1 *\(0x[0-9a-f]*\) .*/\1/p" "$work/gdb.out"; }
    grep -q "Breakpoint 1, .* in _start ()" "$work/gdb.out" || fail "$name: gdb did not stop at _start"
    [ "$(register r0)" = 0x1 ] || fail "$name: r0 $(register r0), not argc 1"
    [ "$(hexValue "$(register r1)")" -eq $(($(hexValue "$handover") + 52)) ] || fail "$name: r1 is not argv in $handover"
    [ "$(hexValue "$(register r2)")" -eq $(($(hexValue "$handover") + 16)) ] || fail "$name: r2 is not BootInfo in $handover"
    [ "$(hexValue "$(register sp)")" -eq "$(hexValue "$coreSp")" ] || fail "$name: sp $(register sp), the core has $coreSp"
    [ "$status" -eq 0 ] && grep -q "result: ok" "$work/qemu.out" && grep -q "kernel exited with status 0" "$work/qemu.out" ||
        fail "$name: the kernel did not run to its exit (status $status)"
    if [ "$failures" -ne 0 ]; then cat "$work/qemu.out" "$work/gdb.out"; else echo "ok   $name"; fi
}

debug sa11x0 jornada720 "HP Jornada 720 (US/UK)" handover-sa11x0.elf
debug pxa2x0 ws003sh "Sharp W-ZERO3 (WS003SH)" handover-pxa2x0.elf

[ "$failures" -eq 0 ]
