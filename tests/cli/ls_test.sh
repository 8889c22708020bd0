#!/bin/sh
# tembrel ls lists folders through the boot loader's own sources: a storage-card folder
# and a real makefs UFS card give the tree they were made from, gzip files carry their
# decompressed size, and a path that is not a folder fails.
set -eu
tembrel=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The tree: files of several sizes, a gzip file, a nested folder, links short enough
# to live in their inode and too long for it.
tree="$work/tree"
mkdir -p "$tree/boot/deep" "$tree/empty"
seq 1 30000 > "$work/plain"
gzip -n -c "$work/plain" > "$tree/boot/korvel.gz"
head -c 100000 /dev/urandom > "$tree/boot/big.bin"
: > "$tree/boot/zero"
echo deep > "$tree/boot/deep/file"
ln -s korvel.gz "$tree/boot/short"
ln -s "/$(printf 'x%.0s' $(seq 1 80))/far" "$tree/boot/long"

# expected DIR: the listing find gives of DIR, in ls's form (no size for folders).
expected() {
    find "$1" -mindepth 1 -maxdepth 1 -printf '%y %s %f -> %l\n' | LC_ALL=C sort -k3 |
        while read -r type size name _ target; do
            [ "$type" = d ] && size=-
            line=$(printf '%s %10s %s' "$type" "$size" "$name")
            [ "$type" = l ] && line="$line -> $target"
            [ "$name" = korvel.gz ] && line="$line (gzip, $(wc -c < "$work/plain") bytes)"
            echo "$line"
        done
}

# check NAME EXPECTED -- COMMAND...: tembrel COMMAND prints exactly EXPECTED.
check() {
    name=$1 want=$2
    shift 3
    "$tembrel" "$@" > "$work/out" 2> "$work/err" && status=0 || status=$?
    if [ "$status" -ne 0 ]; then
        echo "FAIL $name: status $status"; cat "$work/err"; failures=$((failures + 1))
    elif ! { [ -z "$want" ] || printf '%s\n' "$want"; } | diff - "$work/out"; then
        echo "FAIL $name"; failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

# fails NAME PATTERN -- COMMAND...: tembrel COMMAND fails with status 1 and says PATTERN.
fails() {
    name=$1 pattern=$2
    shift 3
    "$tembrel" "$@" > "$work/out" 2> "$work/err" && status=0 || status=$?
    if [ "$status" -ne 1 ] || ! grep -qF -- "$pattern" "$work/err"; then
        echo "FAIL $name: status $status"; cat "$work/out" "$work/err"; failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

# A UFS card made by makefs, listed by the reader that boots from it.
makefs -t ffs -o version=1 -B le -o bsize=4096,fsize=512 -M 1m "$work/card.ufs" "$tree" > /dev/null
check "a UFS directory" "$(expected "$tree/boot")" -- ls --disk "2=$work/card.ufs" 2:/ /boot
check "a UFS root" "$(expected "$tree")" -- ls --disk "2=$work/card.ufs" 2:/
check "a nested UFS directory" "$(expected "$tree/boot/deep")" -- ls --disk "2=$work/card.ufs" 2:/ /boot/deep
check "an empty UFS directory" "" -- ls --disk "2=$work/card.ufs" 2:/ /empty
fails "a UFS file" "not a directory" -- ls --disk "2=$work/card.ufs" 2:/ /boot/big.bin
fails "a missing UFS directory" "/nothing" -- ls --disk "2=$work/card.ufs" 2:/ /nothing
fails "a card that is not UFS" "ufs:" -- ls --disk "2=$work/plain" 2:/ /

# The same tree as a storage card: names and sizes; links are not a card's business.
find "$tree" -type l -delete
mkdir -p "$work/storage"
cp -r "$tree" "$work/storage/Storage Card"
check "a card folder" "$(expected "$tree/boot")" -- ls --storage "$work/storage" '\Storage Card\' boot
check "a card's root" "$(expected "$tree")" -- ls --storage "$work/storage" '\Storage Card\'
check "an empty card folder" "" -- ls --storage "$work/storage" '\Storage Card\' empty
fails "a card file" "not a directory" -- ls --storage "$work/storage" '\Storage Card\' boot/big.bin
fails "a missing card folder" "no such folder" -- ls --storage "$work/storage" '\Storage Card\' nothing

# Names that would clear the screen or forge a listing line, on a card and on UFS: shown
# escaped, one line each.
mkdir -p "$work/storage/Storage Card/odd" "$work/oddtree"
clear=$(printf '\033[2Jcleared')
forged=$(printf 'a\nf          1 forged')
for dir in "$work/storage/Storage Card/odd" "$work/oddtree"; do
    printf x > "$dir/$clear"
    printf x > "$dir/$forged"
done
makefs -t ffs -o version=1 -B le -o bsize=4096,fsize=512 -M 1m "$work/odd.ufs" "$work/oddtree" > /dev/null
escaped=$(printf '%s\n' 'f          1 \x1b[2Jcleared' 'f          1 a\x0af          1 forged')
check "control characters in card names" "$escaped" -- ls --storage "$work/storage" '\Storage Card\' odd
check "control characters in UFS names" "$escaped" -- ls --disk "2=$work/odd.ufs" 2:/

[ "$failures" -eq 0 ]
