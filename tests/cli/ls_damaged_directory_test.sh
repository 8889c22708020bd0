#!/bin/sh
# tembrel ls of a makefs UFS directory of two blocks whose first block holds a damaged
# entry: the entries of the other block are listed, the rest of the damaged block is
# not, and the listing names the damage and fails.
set -eu
tembrel=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/tree/d"
for i in $(seq -w 0 299); do printf 'file-%s' "$i" > "$work/tree/d/file-$i"; done
makefs -t ffs -o version=1 -B le -o bsize=4096,fsize=512 -M 1m "$work/card.ufs" "$work/tree" > /dev/null

# Zeroes the record length of the 21st file entry of the directory's first block (its
# ".." entry is followed by a file's, the root's by "d"); prints the name after it and
# a name of the other block.
names=$(python3 - "$work/card.ufs" <<'PY'
import re, struct, sys
path = sys.argv[1]
image = bytearray(open(path, "rb").read())
entries = sorted((m.start() - 6, m.group(1).decode()) for m in re.finditer(rb"\x08\x08(file-\d{3})", image))
first = next(m.start() - 6 for m in re.finditer(rb"\x04\x02\.\.", image)
             if image[m.start() - 6 + struct.unpack_from("<H", image, m.start() - 2)[0] + 6] == 8) // 4096
block = [e for e in entries if e[0] // 4096 == first]
other = [e for e in entries if e[0] // 4096 != first]
struct.pack_into("<H", image, block[20][0] + 4, 0)
open(path, "wb").write(image)
print(block[21][1], other[-1][1])
PY
)
lost=${names% *}
kept=${names#* }

"$tembrel" ls --disk "2=$work/card.ufs" 2:/ /d > "$work/out" 2> "$work/err" && status=0 || status=$?
failures=0
[ "$status" -eq 1 ] || { echo "FAIL status $status, expected 1"; failures=1; }
grep -q " $kept\$" "$work/out" || { echo "FAIL $kept, of the other block, is not listed"; failures=1; }
! grep -q " $lost\$" "$work/out" || { echo "FAIL $lost, behind the damage, is listed"; failures=1; }
grep -qF "tembrel: ls: /d: ufs: corrupt directory entry in the block at 0" "$work/err" ||
    { echo "FAIL the damage is not named"; failures=1; }
[ "$failures" -eq 0 ] || { cat "$work/out" "$work/err"; exit 1; }
echo "ok   a damaged UFS directory is listed in part, named and fails"
