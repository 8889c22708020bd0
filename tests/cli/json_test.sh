#!/bin/sh
# tembrel's --json output parses with python3's json module and has the fields that
# docs/json.md documents, with the values the text output shows.
set -u
tembrel=$1
source=$2
kernels=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $1"; failures=$((failures + 1)); }

# conforms NAME SECTION SHAPE [EXPECTED]: $work/out is the section's JSON (and EXPECTED).
conforms() {
    if python3 "$source/tests/cli/json_check.py" "$source/docs/json.md" "$2" "$3" ${4:+"$4"} < "$work/out"; then
        echo "ok   $1"
    else
        fail "$1"
    fi
}

"$tembrel" machines --json > "$work/out" || fail "machines --json: status $?"
conforms "machines" machines array
names=$(python3 -c 'import json, sys; print(" ".join(m["machine"] for m in json.load(sys.stdin)))' < "$work/out")
[ "$names" = "$("$tembrel" machines | awk 'NR > 1 { printf "%s%s", sep, $1; sep = " " }')" ] ||
    fail "machines --json names other machines than the table: $names"

# Settings saved by a boot, with the characters JSON must escape.
mkdir -p "$work/s/Storage Card"
"$tembrel" --storage "$work/s" --set 'extraKernelOptions=-x "q" \y' --set 'kernelName=k	tab.gz' --yes \
    --executor none > /dev/null 2>&1
"$tembrel" settings --storage "$work/s" --json > "$work/out" || fail "settings --json: status $?"
conforms "settings" settings object
python3 -c '
import json, sys
s = json.load(sys.stdin)
assert s["extraKernelOptions"] == "-x \"q\" \\y" and s["kernelName"] == "k\ttab.gz", s
assert s["rootDevice"] == "wd" and s["safetyMessage"] is True, s' < "$work/out" ||
    fail "settings --json does not hold what the boot saved"

# A UFS card with a file, a gzip file, a folder, a link and a name that is no UTF-8.
tree="$work/tree"
mkdir -p "$tree/dir"
printf 'abc' > "$tree/plain"
seq 1 1000 > "$work/numbers"
gzip -n -c "$work/numbers" > "$tree/k.gz"
ln -s plain "$tree/link"
printf 'x' > "$tree/$(printf 'bad\377')"
makefs -t ffs -o version=1 -B le -o bsize=4096,fsize=512 -M 1m "$work/card.ufs" "$tree" > /dev/null
gz=$(wc -c < "$tree/k.gz")
content=$(wc -c < "$work/numbers")
"$tembrel" ls --disk "2=$work/card.ufs" 2:/ / --json > "$work/out" || fail "ls --json: status $?"
conforms "ls of a UFS card" ls array "[
 {\"name\": \"bad\\ufffd\", \"type\": \"file\", \"size\": 1},
 {\"name\": \"dir\", \"type\": \"directory\", \"size\": null},
 {\"name\": \"k.gz\", \"type\": \"file\", \"size\": $gz, \"contentSize\": $content},
 {\"name\": \"link\", \"type\": \"link\", \"size\": 5, \"target\": \"plain\"},
 {\"name\": \"plain\", \"type\": \"file\", \"size\": 3}]"

# A damaged gzip file is listed with what the reader found, and the listing fails.
cp "$tree/k.gz" "$work/s/Storage Card/k.gz"
printf '\000\000\000\000' | dd of="$work/s/Storage Card/k.gz" bs=1 seek=$((gz - 8)) conv=notrunc 2> /dev/null
"$tembrel" ls --storage "$work/s" '\Storage Card\' > "$work/text" 2> /dev/null
damage=$(sed -n 's/.* k\.gz (gzip, damaged: \(.*\))$/\1/p' "$work/text")
"$tembrel" ls --storage "$work/s" '\Storage Card\' --json > "$work/out" 2> /dev/null
status=$?
[ "$status" -eq 1 ] && [ -n "$damage" ] || fail "a damaged gzip file: status $status, damage \"$damage\""
conforms "ls of a card with a damaged gzip file" ls array
python3 -c '
import json, sys
entry = [e for e in json.load(sys.stdin) if e["name"] == "k.gz"]
assert entry == [{"name": "k.gz", "type": "file", "size": int(sys.argv[1]), "damage": sys.argv[2]}], entry' \
    "$gz" "$damage" < "$work/out" || fail "the damaged gzip file's entry"

"$tembrel" info "$kernels/handover-pxa2x0.elf" --machine ws003sh --json > "$work/out" || fail "info --json: status $?"
conforms "info" info object

[ "$failures" -eq 0 ]
