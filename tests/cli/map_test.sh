#!/bin/sh
# tembrel --map draws where a staging put every page and range: read back, the drawing
# holds the banks, the pool's pages and each run of ranges of a known kernel, is drawn
# to the addresses of its own axes (map_check.py), marks the entry point and the
# conflict that the check before the switch found, and renders with rsvg-convert; a
# .png name gets a PNG picture, any other name is refused.
set -u
tembrel=$1
kernels=$2
. "$(dirname "$0")/expect.sh"

# has NAME FILE PATTERN...: each fixed string occurs in FILE, and FILE is drawn to its
# axes, with the entry point's line at $entry.
has() {
    name=$1 file=$2
    shift 2
    for p in "$@"; do
        if ! grep -qF -- "$p" "$file"; then
            echo "FAIL $name: no \"$p\" in the map"; failures=$((failures + 1)); return
        fi
    done
    if ! python3 "$(dirname "$0")/map_check.py" "$file" --entry "$entry"; then
        echo "FAIL $name: not drawn to its axes"; failures=$((failures + 1)); return
    fi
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
entry=0xc0200000
"$tembrel" info "$kernels/segments.elf" --machine jornada720 --map "$work/info.svg" > "$work/out" ||
    { echo "FAIL info --map: status $?"; cat "$work/out"; failures=$((failures + 1)); }
has "info --map" "$work/info.svg" ">0xc0000000 128 MiB<" ">0xd8000000 128 MiB<" ">32 MiB<" \
    ">segment 0xc0200000+0x64<" "<rect class=\"zero-fill\"" ">symbol block 0xc0" ">tag pages (" \
    ">hand-over page<" ">2nd bootloader page<" ">stack page<" ">0xc0000000</text>" ">entry 0xc0200000<" \
    ">headroom<" "<rect class=\"headroom\""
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

# info --map of a chain the jump refuses fails as the boot does, with its map; the
# kernel's inset shows where the ranges overlap.
"$tembrel" info "$kernels/overlap.elf" --machine jornada720 --map "$work/info-overlap.svg" > "$work/out" 2>&1
[ $? -eq 1 ] || { echo "FAIL info --map of a refused chain did not fail"; failures=$((failures + 1)); }
has "info --map of a refused chain" "$work/info-overlap.svg" \
    "refused: range 1 (0xc0200ff0+0xff0) overlaps range 3 (0xc0201000+0x4)." "<title>overlap 0xc0201000+0x4</title>"
[ "$(grep -c 'class="label conflict"' "$work/info-overlap.svg")" -eq 2 ] ||
    { echo "FAIL info --map of a refused chain: not exactly its two ranges in red"; failures=$((failures + 1)); }

# boot on PXA2x0 with a memory-disk image, run to the kernel's exit: the image's run,
# at the address the first-bank rule gives, each range beside the address it was
# linked at, and the entry where the loader enters.
entry=0xa0200000
card pxa "$kernels/handover/handover-pxa2x0.elf"
"$tembrel" boot --machine ws003sh --storage "$work/pxa" --set "platform=Sharp W-ZERO3 (WS003SH)" --set "$dir" \
    --set rootDevice=md --yes --map "$work/pxa.svg" > "$work/out" 2>&1 ||
    { echo "FAIL the PXA2x0 boot with a map: status $?"; cat "$work/out"; failures=$((failures + 1)); }
has "a PXA2x0 boot with an image" "$work/pxa.svg" ">0xa0000000 64 MiB<" ">image 0xa02" "<rect class=\"image\"" \
    ">segment 0xa0200000+" ", linked 0xc0200000<" ">entry 0xa0200000, linked 0xc0200000<"

# Under a serial console the Console's lines go to the UART, not the window: the map
# names the symbol block and the image all the same, and a chain the check refuses
# still gets its map with the ranges it names in red.
entry=0xc0200000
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

# --map FILE.png renders the same drawing as a PNG picture, whatever the case of its
# ending; it names what stops it.
"$tembrel" info "$kernels/segments.elf" --machine jornada720 --map "$work/info.PNG" > "$work/out" 2>&1 ||
    { echo "FAIL info --map FILE.PNG: status $?"; cat "$work/out"; failures=$((failures + 1)); }
if python3 - "$work/info.PNG" "$work/info.svg" <<'EOF'
import struct, sys, xml.etree.ElementTree as ElementTree
png = open(sys.argv[1], "rb").read()
width, height = struct.unpack(">II", png[16:24])
svg = ElementTree.parse(sys.argv[2]).getroot()
sys.exit(0 if png[:8] == b"\x89PNG\r\n\x1a\n" and png[12:16] == b"IHDR"
         and (width, height) == (int(svg.get("width")), int(svg.get("height"))) else 1)
EOF
then echo "ok   a PNG map"; else echo "FAIL a PNG map: no PNG of the drawing's size"; failures=$((failures + 1)); fi
expect "a PNG map into a folder that is not there" 1 "can't write the map to $work/none/map.png: rsvg-convert failed" -- \
    info "$kernels/segments.elf" --map "$work/none/map.png"
tembrel_path=$tembrel
tembrel=$work/without-rsvg
printf '#!/bin/sh\nPATH=/nonexistent exec "%s" "$@"\n' "$tembrel_path" > "$tembrel"
chmod +x "$tembrel"
expect "a PNG map without rsvg-convert" 1 "can't write the map to $work/map.png: can't run rsvg-convert" \
    "(rsvg-convert comes with the package librsvg2-bin)" -- info "$kernels/segments.elf" --map "$work/map.png"
tembrel=$tembrel_path

# A name that is neither .svg nor .png is bad usage, before anything is staged.
for file in map.txt map.svgz map staging.svg.bak; do
    expect "info --map $file" 2 "the map's file name must end in .svg or .png: $work/$file" -- \
        info "$kernels/segments.elf" --map "$work/$file"
    expect "boot --map $file" 2 "the map's file name must end in .svg or .png: $work/$file" -- \
        boot --machine jornada720 --storage "$work/pxa" --yes --map "$work/$file"
    [ ! -e "$work/$file" ] || { echo "FAIL --map $file: a file was written"; failures=$((failures + 1)); }
done

[ "$failures" -eq 0 ]
