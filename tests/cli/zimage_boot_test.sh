#!/bin/sh
# Linux zImage boots through tembrel: the tagged-list test kernels of both families,
# with and without an initrd, from a card, a UFS partition and an HTTP server, on the
# emulated core and in QEMU. Each kernel checks what it was handed and prints every
# tag; the lines expected here are what the machine and the settings must give.
set -u
tembrel=$1
kernels=$2
initrd=$3
servers=""
cleanup='for pid in $servers; do kill "$pid" 2>/dev/null; done'
. "$(dirname "$0")/expect.sh"
subcommand=boot

# The same files on a card, on a UFS partition and on a server.
tree="$work/tree"
mkdir -p "$tree" "$work/storage/Storage Card"
cp "$kernels/zimage-sa11x0" "$tree/zimage-sa"
gzip -n -c "$kernels/zimage-pxa2x0" > "$tree/zimage-pxa.gz"
cp "$initrd" "$tree/initrd"
cp "$tree"/* "$work/storage/Storage Card/"
makefs -t ffs -o version=1 -B le -o bsize=4096,fsize=512 -M 1m "$work/card.ufs" "$tree" > /dev/null
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$tree" > "$work/http.log" 2>&1 &
servers=$!
port=""
for _ in $(seq 100); do
    port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/http.log" | head -n 1)
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { echo "FAIL: the HTTP server did not start"; exit 1; }

card='\Storage Card\'
ufs='2:/'
http="http://127.0.0.1:$port/"
sa_tags="atag core flags=1 pagesize=4096 rootdev=0|atag mem 0xc0000000+0x02000000"
sa_video="atag videolfb 640x240x16 line=1280 base=0x48200000 size=0x0004b000 colours=0x05060b05/0x00000005|atag none"
pxa_tags="atag core flags=1 pagesize=4096 rootdev=0|atag mem 0xa0000000+0x04000000"
pxa_video="atag videolfb 480x640x16 line=960 base=0x00000000 size=0x00096000 colours=0x05060b05/0x00000005|atag none"
sa_initrd="atag initrd2 0xc0200000+0x00005010|initrd: ok bytes=20480"
pxa_initrd="atag initrd2 0xa0200000+0x00005010|initrd: ok bytes=20480"

# zboot NAME FAMILY DIRECTORY KERNEL OPTIONS ROOT RUN EXPECTED: boots KERNEL from
# DIRECTORY with the extra kernel options OPTIONS and root device ROOT (md: the
# initrd), on the emulated core or in QEMU (RUN); EXPECTED holds the kernel's lines
# in order, split at "|".
zboot() {
    name=$1 family=$2 directory=$3 kernel=$4 options=$5 root=$6 run=$7 expected=$8
    if [ "$family" = sa ]; then
        machine=jornada720 platform='HP Jornada 720 (US/UK)'
    else
        machine=ws003sh platform='Sharp W-ZERO3 (WS003SH)'
    fi
    qemu=""
    [ "$run" = qemu ] && qemu=--qemu
    oldifs=$IFS
    IFS='|'
    set -f
    # shellcheck disable=SC2086
    set -- $expected
    IFS=$oldifs
    set +f
    expect "$name" 0 "$@" "result: ok" -- --machine "$machine" --set "platform=$platform" \
        --storage "$work/storage" --disk "2=$work/card.ufs" --set "kernelDirectory=$directory" \
        --set "kernelName=$kernel" --set "extraKernelOptions=$options" --set "rootDevice=$root" \
        --set rootImageName=initrd --set safetyMessage=0 --set pauseBeforeBoot=0 ${qemu:+"$qemu"}
}

sa_entry="r0=0x00000000 r1=48 r2=0xc0000100|checksum: ok"
pxa_entry="r0=0x00000000 r1=406 r2=0xa0000100|checksum: ok"
zboot "SA-11x0 card, initrd" sa "$card" zimage-sa "console=ttySA0 quiet" md core \
    "$sa_entry|$sa_tags|atag cmdline console=ttySA0 quiet|$sa_video|$sa_initrd"
zboot "SA-11x0 card, QEMU" sa "$card" zimage-sa "" wd qemu "--- kernel UART (QEMU) ---|$sa_entry|$sa_tags|$sa_video"
zboot "SA-11x0 UFS, initrd, QEMU" sa "$ufs" zimage-sa "mem=16M" md qemu \
    "$sa_entry|$sa_tags|atag cmdline mem=16M|$sa_video|$sa_initrd"
zboot "SA-11x0 HTTP, machine number from mtype=" sa "$http" zimage-sa "mtype=146" wd core \
    "r0=0x00000000 r1=146 r2=0xc0000100|$sa_tags|$sa_video"
zboot "PXA2x0 card, gzip" pxa "$card" zimage-pxa.gz "mtype=406 console=ttyS0" wd core \
    "$pxa_entry|$pxa_tags|atag cmdline console=ttyS0|$pxa_video"
zboot "PXA2x0 UFS" pxa "$ufs" zimage-pxa.gz "mtype=406" wd core "$pxa_entry|$pxa_tags|$pxa_video"
zboot "PXA2x0 HTTP, initrd, QEMU" pxa "$http" zimage-pxa.gz "mtype=406" md qemu \
    "$pxa_entry|$pxa_tags|$pxa_video|$pxa_initrd"
zboot "PXA2x0 card, initrd, QEMU" pxa "$card" zimage-pxa.gz "mtype=406" md qemu \
    "$pxa_entry|$pxa_tags|$pxa_video|$pxa_initrd"

# What cannot boot is refused before the platform is left. The card keeps the
# settings of the boots before, so each sets what it relies on.
expect "a platform without a machine number" 1 "this platform has no Linux machine number" \
    "[BOOT FAILED] Can't attach loader." -- --machine ws003sh --set "platform=Sharp W-ZERO3 (WS003SH)" \
    --storage "$work/storage" --set "kernelDirectory=$card" --set kernelName=zimage-pxa.gz \
    --set extraKernelOptions=console=ttyS0 --set rootDevice=wd --set safetyMessage=0 --set pauseBeforeBoot=0
# 0 is a machine number when it is given, even where the platform has one (the test
# kernel itself takes 0 for a missing number, so the run stops at the jump).
expect "machine number 0 from mtype=0" 0 "Linux machine number 0" "kernel entry 0xc0008000, r0=0x0 r1=0 r2=0xc0000100" -- \
    --machine jornada720 --set "platform=HP Jornada 720 (US/UK)" --storage "$work/storage" \
    --set "kernelDirectory=$card" --set kernelName=zimage-sa --set extraKernelOptions=mtype=0 --set rootDevice=wd \
    --set safetyMessage=0 --set pauseBeforeBoot=0 --executor none
: > "$work/storage/Storage Card/empty"
expect "an empty initrd" 1 "initrd is empty: 0 bytes." "[BOOT FAILED] Can't load file system image to memory." -- \
    --machine jornada720 --set "platform=HP Jornada 720 (US/UK)" --storage "$work/storage" \
    --set "kernelDirectory=$card" --set kernelName=zimage-sa --set extraKernelOptions= --set rootDevice=md \
    --set rootImageName=empty --set safetyMessage=0 --set pauseBeforeBoot=0
head -c 15728640 /dev/zero > "$work/storage/Storage Card/large"
expect "an initrd beyond the PXA2x0 window" 1 "initrd of 0xf00000 bytes does not fit between 0xa0200000 and 0xa1000000." \
    "[BOOT FAILED] Can't load file system image to memory." -- --machine ws003sh \
    --set "platform=Sharp W-ZERO3 (WS003SH)" --storage "$work/storage" --set "kernelDirectory=$card" \
    --set kernelName=zimage-pxa.gz --set extraKernelOptions=mtype=406 --set rootDevice=md --set rootImageName=large \
    --set safetyMessage=0 --set pauseBeforeBoot=0

subcommand=info
expect "info of a zImage, with its map" 0 "Linux machine number 48" "[tagged list]" \
    "kernel entry 0xc0008000, r0=0x0 r1=48 r2=0xc0000100" -- "$tree/zimage-sa" --machine jornada720 --map "$work/z.svg"
for range in "segment 0xc0008000" "tagged list 0xc0000100"; do
    grep -q "<title>$range" "$work/z.svg" || { echo "FAIL: the map has no $range"; failures=$((failures + 1)); }
done

[ "$failures" -eq 0 ]
