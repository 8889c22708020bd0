#!/bin/sh
# Real Linux through the loader: tembrel boots the Linux 6.1 kernels that
# scripts/build-linux builds for QEMU's collie and mainstone boards, with their
# initramfs as the memory-disk image, on an SA-1110 and on a PXA270 machine, with
# mtype= naming QEMU's board, and QEMU runs the snapshot until the init's watchdog
# resets the machine. The kernel must find the machine, the RAM and the command line
# the loader handed it, unpack the initrd and run its init. Skipped (status 77) when
# the kernels have not been built.
set -u
tembrel=$1
linux=$2
for file in collie/zImage mainstone/zImage initramfs.cpio.gz; do
    if [ ! -f "$linux/$file" ]; then
        echo "skip: no $linux/$file; scripts/build-linux builds the Linux test kernels"
        exit 77
    fi
done
. "$(dirname "$0")/../cli/expect.sh"

subcommand=boot

# boot MACHINE PLATFORM BOARD MTYPE BANNER RAM CONSOLE: boots BOARD's kernel on
# MACHINE, which has RAM KiB, and expects Linux to name the board BANNER and to take
# the loader's options after its own CONSOLE, without mtype=.
boot() {
    card="$work/$1/Storage Card"
    mkdir -p "$card"
    cp "$linux/$3/zImage" "$card/zImage"
    cp "$linux/initramfs.cpio.gz" "$card/initrd.gz"
    commandLine="Kernel command line: console=$7 loglevel=8"
    expect "Linux on $1 as $3" 0 "Linux machine number $4" "--- kernel UART (QEMU) ---" "Linux version 6.1." \
        "Machine: $5" "$commandLine" "K/${6}K available" "Freeing initrd memory" \
        "Run /init as init process" "tembrel init reached" "kernel exited with status 0" -- \
        --machine "$1" --storage "$work/$1" --set "platform=$2" --set 'kernelDirectory=\Storage Card\' \
        --set kernelName=zImage --set rootDevice=md --set rootImageName=initrd.gz \
        --set "extraKernelOptions=mtype=$4 loglevel=8" --set safetyMessage=0 --yes --qemu
    # The serial console ends its lines with CR LF.
    if ! tr -d '\r' < "$work/out" | grep -qxF "$commandLine"; then
        echo "FAIL $1: not the command line \"$commandLine\""
        failures=$((failures + 1))
    fi
}

boot jornada720 "HP Jornada 720 (US/UK)" collie 146 "Sharp-Collie" 32768 ttySA0,115200
boot ws003sh "Sharp W-ZERO3 (WS003SH)" mainstone 406 "Intel HCDDBBVA0 Development Platform (aka Mainstone)" 65536 \
    ttyS0,115200

[ "$failures" -eq 0 ]
