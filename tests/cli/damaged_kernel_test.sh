#!/bin/sh
# Damaged gzip kernels and images made with gzip and python's zlib are refused before
# the switch, at their stage, with the line that names the damage, even where the
# damage lies behind the last byte the loader stages (a kernel padded to a block);
# info and ls say so too. The same kernel undamaged boots.
set -u
tembrel=$1
kernels=$2
. "$(dirname "$0")/expect.sh"
card="$work/storage/Storage Card"
mkdir -p "$card"


# The kernel padded with 4 KiB of zeros, as padding a file to a block leaves it: the
# loader's reads end 4 KiB before the content does.
{ cat "$kernels/handover-sa11x0.elf"; head -c 4096 /dev/zero; } > "$work/padded.elf"
gzip -n -c "$work/padded.elf" > "$work/good.gz"
# patch FILE OFFSET MASK OUT: OUT is FILE with the byte at OFFSET (from the end when
# negative) xored with MASK.
patch() {
    python3 -c 'import sys; d = bytearray(open(sys.argv[1], "rb").read()); d[int(sys.argv[2])] ^= int(sys.argv[3]); open(sys.argv[4], "wb").write(d)' "$@"
}
# One stored block: a byte of the padding flipped still decodes; only the CRC-32 tells.
python3 -c 'import sys, zlib; c = zlib.compressobj(0, zlib.DEFLATED, 31); sys.stdout.buffer.write(c.compress(open(sys.argv[1], "rb").read()) + c.flush())' \
    "$work/padded.elf" > "$work/stored.gz"
patch "$work/stored.gz" -100 1 "$work/stored-payload.gz"
patch "$work/good.gz" -8 1 "$work/crc.gz"
patch "$work/good.gz" -4 1 "$work/length.gz"
head -c "$(($(wc -c < "$work/good.gz") - 4))" "$work/good.gz" > "$work/cut.gz"
gzip -n -c "$kernels/miniroot.fs" > "$work/image.gz"
patch "$work/image.gz" -8 1 "$work/image-crc.gz"

# place KERNEL IMAGE: the card holds them as korvel.gz and miniroot.fs.
place() {
    cp "$1" "$card/korvel.gz"
    cp "$2" "$card/miniroot.fs"
}

place "$work/good.gz" "$work/image.gz"
expect "a padded gzip kernel" 0 "[progress] 10" "result: ok" -- boot --machine jornada720 --storage "$work/storage" \
    --set "platform=HP Jornada 720 (US/UK)" --set 'kernelDirectory=\Storage Card\' --set rootDevice=md --yes
for damage in "stored-payload:CRC-32 mismatch" "crc:CRC-32 mismatch" "length:length mismatch" \
              "cut:truncated gzip stream"; do
    file=${damage%%:*} what=${damage#*:}
    place "$work/$file.gz" "$work/image.gz"
    expect "kernel $file" 1 "[progress] 8" "korvel.gz is damaged: $what at file offset 0x" \
        "[BOOT FAILED] Can't load kernel image to memory." -- boot --machine jornada720 --storage "$work/storage" \
        --set "platform=HP Jornada 720 (US/UK)" --set 'kernelDirectory=\Storage Card\' --set rootDevice=md --yes
done

place "$work/good.gz" "$work/image-crc.gz"
expect "image with a wrong CRC-32" 1 "miniroot.fs is damaged: CRC-32 mismatch at file offset 0x" \
    "[BOOT FAILED] Can't open file system image." -- boot --machine jornada720 --storage "$work/storage" \
    --set "platform=HP Jornada 720 (US/UK)" --set 'kernelDirectory=\Storage Card\' --set rootDevice=md --yes

cp "$work/crc.gz" "$work/korvel.gz"
expect "info on a damaged kernel" 1 "korvel.gz is damaged: CRC-32 mismatch" -- info "$work/korvel.gz"
cp "$work/good.gz" "$work/korvel.gz"
expect "info on the good kernel" 0 "load link" -- info "$work/korvel.gz"

place "$work/crc.gz" "$work/image.gz"
expect "ls of a card with a damaged kernel" 1 "korvel.gz (gzip, damaged: CRC-32 mismatch at file offset 0x" \
    "miniroot.fs (gzip, " -- ls --storage "$work/storage" '\Storage Card\'

[ "$failures" -eq 0 ]
