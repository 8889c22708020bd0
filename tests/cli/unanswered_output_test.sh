#!/bin/sh
# Output sinks that do not answer, on whole boots through tembrel: a serial console
# ticked on a machine of the other processor family, whose UART is not there, and a
# serial line copied to a full device. Neither may hang the run or pass for a success.
set -u
tembrel=$1
kernels=$2
. "$(dirname "$0")/expect.sh"

mkdir -p "$work/sa/Storage Card" "$work/pxa/Storage Card"
gzip -n -c "$kernels/handover-sa11x0.elf" > "$work/sa/Storage Card/korvel.gz"
gzip -n -c "$kernels/handover-pxa2x0.elf" > "$work/pxa/Storage Card/korvel.gz"
dir='kernelDirectory=\Storage Card\'

subcommand=boot

expect "PXA2x0 serial console on an SA-1110" 0 "UART 0x40100000 not ready." "use LCD console instead." \
    "console = 1" "left the platform" -- \
    --machine jornada720 --storage "$work/sa" --set platform=ws003sh --set "$dir" --set serialConsole=1 --yes \
    --executor none
expect "SA-11x0 serial console on a PXA270" 0 "UART 0x80050000 not ready." "use LCD console instead." \
    "console = 1" "left the platform" -- \
    --machine ws003sh --storage "$work/pxa" --set "platform=HP Jornada 720 (US/UK)" --set "$dir" \
    --set serialConsole=1 --yes --executor none

if [ -w /dev/full ]; then
    expect "serial line copied to a full device" 1 \
        "can't write the serial line to \"/dev/full\": No space left on device" "result: ok" \
        "kernel exited with status 0" -- \
        --machine jornada720 --storage "$work/sa" --set "platform=HP Jornada 720 (US/UK)" --set "$dir" --yes \
        --serial /dev/full
    [ "$(grep -c "can't write the serial line" "$work/out")" -eq 1 ] ||
        { echo "FAIL: the lost serial line was not said exactly once"; failures=$((failures + 1)); }
fi

[ "$failures" -eq 0 ]
