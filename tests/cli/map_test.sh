#!/bin/sh
# tembrel --map draws where a staging put every page and range: read back, the drawing
# holds the banks, the pool's pages and each run of ranges of a known kernel, marks the
# conflict that the check before the switch found, and renders with rsvg-convert.
set -u
tembrel=$1
kernels=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# has NAME FILE PATTERN...: each fixed string occurs in FILE.
has() {
    name=$1 file=$2
    shift 2
    for p in "$@"; do
        if ! grep -qF -- "$p" "$file"; then
            echo "FAIL $name: no \"$p\" in the map"; failures=$((failures + 1)); return
        fi
    done
    if ! rsvg-convert "$file" -o "$file.png" || [ ! -s "$file.png" ]; then
        echo "FAIL $name: rsvg-convert cannot render the map"; failures=$((failures + 1)); return
    fi
    echo "ok   $name"
}

# card NAME KERNEL: a storage root whose card holds KERNEL as korvel.gz and the image.
card() {
    mkdir -p "$work/$1/Storage Card"
    gzip -n -c "$2" > "$work/$1/Storage Card/korvel.gz"
    gzip -n -c "$kernels/handover/miniroot.fs" > "$work/$1/Storage Card/miniroot.fs"
}

dir='kernelDirectory=\Storage Card\'

# info: a kernel of two segments, its zero-fill and its symbol block, and the jump's
# pages, on the SA-1110's four banks.
"$tembrel" info "$kernels/segments.elf" --machine jornada720 --map "$work/info.svg" > "$work/out" ||
    { echo "FAIL info --map: status $?"; cat "$work/out"; failures=$((failures + 1)); }
has "info --map" "$work/info.svg" ">0xc0000000 128 MiB<" ">0xd8000000 128 MiB<" ">32 MiB<" \
    ">segment 0xc0200000+0x64<" "<rect class=\"zero-fill\"" ">symbol block 0xc0" ">tag pages (" \
    ">hand-over page<" ">2nd bootloader page<" ">stack page<" ">0xc0000000</text>"
grep -q "refused" "$work/info.svg" && { echo "FAIL info --map: a sound chain is marked refused"; failures=$((failures + 1)); }

# boot: a chain the check refuses; the map names the two ranges in red.
card overlap "$kernels/overlap.elf"
"$tembrel" boot --machine jornada720 --storage "$work/overlap" --set "platform=HP Jornada 720 (US/UK)" \
    --set "$dir" --yes --executor none --map "$work/overlap.svg" > "$work/out" 2>&1
[ $? -eq 1 ] || { echo "FAIL a refused boot did not fail"; failures=$((failures + 1)); }
has "a refused chain" "$work/overlap.svg" "refused: range 1 (0xc0200ff0+0xff0) overlaps range 3 (0xc0201000+0x4)." \
    "<text class=\"label conflict\" x=\"10\" y=\"" ">range 1<" ">range 3<" "fill=\"#d62728\""
[ "$(grep -c 'class="label conflict"' "$work/overlap.svg")" -eq 2 ] ||
    { echo "FAIL a refused chain: not exactly its two ranges in red"; failures=$((failures + 1)); }

# boot on PXA2x0 with a memory-disk image, run to the kernel's exit: the image's run,
# at the address the first-bank rule gives.
card pxa "$kernels/handover/handover-pxa2x0.elf"
"$tembrel" boot --machine ws003sh --storage "$work/pxa" --set "platform=Sharp W-ZERO3 (WS003SH)" --set "$dir" \
    --set rootDevice=md --yes --map "$work/pxa.svg" > "$work/out" 2>&1 ||
    { echo "FAIL the PXA2x0 boot with a map: status $?"; cat "$work/out"; failures=$((failures + 1)); }
has "a PXA2x0 boot with an image" "$work/pxa.svg" ">0xa0000000 64 MiB<" ">image 0xa02" "<rect class=\"image\"" \
    ">segment 0xa0200000+"

# Under a serial console the Console's lines go to the UART, not the window: the map
# names the symbol block and the image all the same, and a chain the check refuses
# still gets its map with the ranges it names in red.
card serial "$kernels/handover/handover-sa11x0.elf"
"$tembrel" boot --machine jornada720 --storage "$work/serial" --set "platform=HP Jornada 720 (US/UK)" --set "$dir" \
    --set rootDevice=md --set serialConsole=1 --yes --executor none --map "$work/serial.svg" > "$work/out" 2>&1 ||
    { echo "FAIL a serial-console boot with a map: status $?"; cat "$work/out"; failures=$((failures + 1)); }
has "a serial-console boot" "$work/serial.svg" ">symbol block 0xc0" ">image 0xc0" "<rect class=\"image\"" \
    "<rect class=\"symbol block\"" ">hand-over page<" ">2nd bootloader page<" ">stack page<"
card serialoverlap "$kernels/overlap.elf"
"$tembrel" boot --machine jornada720 --storage "$work/serialoverlap" --set "platform=HP Jornada 720 (US/UK)" \
    --set "$dir" --set serialConsole=1 --yes --executor none --map "$work/serialoverlap.svg" > "$work/out" 2>&1
[ $? -eq 1 ] || { echo "FAIL a refused serial-console boot did not fail"; failures=$((failures + 1)); }
has "a refused chain under a serial console" "$work/serialoverlap.svg" \
    "refused: range 1 (0xc0200ff0+0xff0) overlaps range 3 (0xc0201000+0x4)." ">range 1<" ">range 3<"
[ "$(grep -c 'class="label conflict"' "$work/serialoverlap.svg")" -eq 2 ] ||
    { echo "FAIL a refused chain under a serial console: not exactly its two ranges in red"; failures=$((failures + 1)); }

# A boot that ends before the jump has no map, and says so.
"$tembrel" boot --machine jornada720 --storage "$work/pxa" --set kernelName=missing.gz --yes \
    --map "$work/none.svg" > "$work/out" 2>&1
grep -q "no map: the boot ended before the jump" "$work/out" && [ ! -e "$work/none.svg" ] && echo "ok   no jump, no map" ||
    { echo "FAIL a boot without a jump"; cat "$work/out"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ]
