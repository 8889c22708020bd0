#!/bin/sh
# tembrel ls of a makefs UFS directory of two 4 KiB blocks, damaged in one entry: the
# damage costs the rest of its 512-byte directory block (entries never cross one), the
# names of the other directory blocks are listed, and the listing names the damage and
# fails. A boot of a kernel behind the damage names it too.
set -eu
tembrel=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/tree/d"
for i in $(seq -w 0 299); do printf 'file-%s' "$i" > "$work/tree/d/file-$i"; done
makefs -t ffs -o version=1 -B le -o bsize=4096,fsize=512 -M 1m "$work/clean.ufs" "$work/tree" > /dev/null

# damage WHERE: zeroes the record length of an entry of the directory's first 4 KiB
# block (its ".." entry is followed by a file's, the root's by "d"): the 21st file entry
# ("middle"), the "." entry that starts the directory ("first"), or the entry that
# starts its third directory block ("third"). Prints the offset of the damaged
# directory block, a name it loses, a name of the next directory block and one of the
# other 4 KiB block.
damage() {
    cp "$work/clean.ufs" "$work/card.ufs"
    python3 - "$work/card.ufs" "$1" <<'PY'
import re, struct, sys
path, where = sys.argv[1:]
image = bytearray(open(path, "rb").read())
entries = sorted((m.start() - 6, m.group(1).decode()) for m in re.finditer(rb"\x08\x08(file-\d{3})", image))
start = next(m.start() - 6 for m in re.finditer(rb"\x04\x02\.\.", image)
             if image[m.start() - 6 + struct.unpack_from("<H", image, m.start() - 2)[0] + 6] == 8) - 12
block = [e for e in entries if e[0] // 4096 == start // 4096]
other = [e for e in entries if e[0] // 4096 != start // 4096]
def first_in(directory_block):
    return next(e for e in block if (e[0] - start) // 512 == directory_block)
if where == "middle":
    at, lost = block[20][0], block[21][1]
elif where == "first":
    at, lost = start, block[0][1]
else:
    at, lost = first_in(2)
struct.pack_into("<H", image, at + 4, 0)
open(path, "wb").write(image)
damaged = (at - start) // 512
print(damaged * 512, lost, first_in(damaged + 1)[1], other[-1][1])
PY
}

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

for where in middle first third; do
    set -- $(damage "$where")
    block=$1 lost=$2 next=$3 other=$4
    "$tembrel" ls --disk "2=$work/card.ufs" 2:/ /d > "$work/out" 2> "$work/err" && status=0 || status=$?
    before=$failures
    [ "$status" -eq 1 ] || fail "$where: status $status, expected 1"
    grep -q " $next\$" "$work/out" || fail "$where: $next, of the next directory block, is not listed"
    grep -q " $other\$" "$work/out" || fail "$where: $other, of the other block, is not listed"
    ! grep -q " $lost\$" "$work/out" || fail "$where: $lost, behind the damage, is listed"
    grep -qF "tembrel: ls: /d: ufs: corrupt directory entry in the block at $block" "$work/err" ||
        fail "$where: the damage is not named"
    [ "$failures" -eq "$before" ] && echo "ok   damage in the $where entry is named and costs only its directory block" ||
        tail -n 5 "$work/out" "$work/err"
done

# The card holds the "first" damage again: a boot of a kernel it hides says why.
set -- $(damage first)
mkdir -p "$work/storage"
"$tembrel" boot --machine jornada720 --storage "$work/storage" --disk "2=$work/card.ufs" \
    --set "platform=HP Jornada 720 (US/UK)" --set kernelDirectory=2:/ --set "kernelName=/d/$2" --yes \
    > "$work/out" 2>&1 && status=0 || status=$?
if [ "$status" -eq 1 ] && grep -qF "ufs: corrupt directory entry in the block at 0" "$work/out"; then
    echo "ok   a boot of a kernel behind the damage names it"
else
    fail "boot behind the damage: status $status"
    cat "$work/out"
fi
[ "$failures" -eq 0 ]
