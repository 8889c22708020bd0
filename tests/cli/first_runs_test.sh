#!/bin/sh
# A kernel developer's first runs of tembrel: a card without settings (or no card)
# boots the machine's own platform, a kernel file boots straight from the host and
# leaves the disk as it was, as --no-save leaves the card's settings, and questions
# take their answers from a pipe.
set -u
tembrel=$1
kernels=$2
. "$(dirname "$0")/expect.sh"
fail() { echo "FAIL $1"; cat "$work/out"; failures=$((failures + 1)); }

subcommand=boot

# sums DIR: every file under DIR with its checksum.
sums() { (cd "$1" && find . -type f -exec md5sum {} + | sort -k2); }

# The files the boots are given, in one folder to see what changes.
mkdir -p "$work/disk/fresh/Storage Card" "$work/disk/host"
gzip -n -c "$kernels/handover-sa11x0.elf" > "$work/disk/fresh/Storage Card/korvel.gz"
gzip -n -c "$kernels/handover-sa11x0.elf" > "$work/disk/host/korvel.gz"
gzip -n -c "$kernels/handover-pxa2x0.elf" > "$work/disk/host/pxa.gz"
cp "$kernels/miniroot.fs" "$work/disk/host/root.fs"
dir='kernelDirectory=\Storage Card\'

# The machine's own platform where the card names none.
expect "a card without settings boots the machine's platform" 0 "HP Jornada 720 (US/UK) (cpu=0x0c108000" \
    "result: ok" -- --machine jornada720 --storage "$work/disk/fresh" --set "$dir" --yes
subcommand=
expect "a card's own platform stands" 0 "platform            HP Jornada 720 (US/UK)" -- \
    settings --machine ws003sh --storage "$work/disk/fresh"
expect "settings without a card" 0 "platform            Sharp W-ZERO3[es] (WS007SH)" -- settings --machine ws007sh
subcommand=boot
expect "a platform given by the machine's short name" 0 "Compaq iPAQ H3600 (cpu=0x0c108000 machine=0x01c40201)" \
    "left the platform" -- --machine jornada720 --storage "$work/disk/fresh" --set platform=ipaq-h3600 \
    --yes --no-save --executor none

# A kernel from the host: nothing on disk changes, --set included.
sums "$work/disk" > "$work/before"
expect "a kernel file booted directly" 0 "open file \"\\korvel.gz\"" "argv[0]=korvel.gz" "argv[1]=s" "result: ok" -- \
    --machine jornada720 "$work/disk/host/korvel.gz" --set singleUser=1 --yes
expect "a kernel and its image booted directly" 0 "argv[1]=m=root.fs" "image: ok" "result: ok" -- \
    --machine ws003sh "$work/disk/host/pxa.gz" --image "$work/disk/host/root.fs" --yes
expect "a kernel from the host with a card's settings" 0 "argv[1]=v" "result: ok" -- \
    --machine jornada720 --storage "$work/disk/fresh" --set verbose=1 "$work/disk/host/korvel.gz" --yes
sums "$work/disk" | diff "$work/before" - > "$work/out" || fail "a direct boot changed files"
expect "a missing kernel file" 1 "no file \"$work/disk/host/none.gz\"" -- --machine jornada720 "$work/disk/host/none.gz" --yes
expect "a kernel and an image of one name" 1 "both named \"korvel.gz\"" -- \
    --machine jornada720 "$work/disk/host/korvel.gz" --image "$work/disk/fresh/Storage Card/korvel.gz" --yes
truncate -s 17M "$work/huge.gz"
expect "a kernel file larger than the machine's RAM" 1 "is larger than the 16 MiB of RAM of the machine" -- \
    --machine ipaq-h3100 "$work/huge.gz" --yes
expect "an image without a kernel" 2 "--image" -- --machine jornada720 --image "$work/disk/host/root.fs" --yes

# --no-save: the boot goes on, the settings file stays as it was.
cp "$work/disk/fresh/Storage Card/tembrel.cnf" "$work/saved.cnf"
expect "a boot that saves nothing" 0 "result: ok" -- \
    --machine jornada720 --storage "$work/disk/fresh" --set singleUser=1 --yes --no-save
cmp -s "$work/saved.cnf" "$work/disk/fresh/Storage Card/tembrel.cnf" || fail "--no-save wrote tembrel.cnf"

# Answers on a pipe, for the safety question and then "Push YES to boot.".
while IFS='|' read -r name status answers pattern flag; do
    input=$answers
    expect "$name" "$status" "$pattern" -- --machine jornada720 --storage "$work/disk/fresh" $flag
done <<'CASES'
piped n cancels|1|n\n|tembrel: the boot was cancelled: "Data in memory will be lost. Are you sure?" was answered No|
piped No in another case cancels|1|No\n|was answered No|
piped yes to both questions boots|0|YES\n y \n|result: ok|
piped no to the last question|1|y\nn\n|tembrel: the boot was cancelled: "Push YES to boot." was answered No|
input that ends before the first answer|2||tembrel: standard input ended before the question "Data in memory|
input that ends before the second answer|2|y\n|standard input ended before the question "Push YES to boot."|
input that is no answer|2|maybe\ny\n|"maybe" on standard input is no answer|
--no stands over a piped yes|1|y\ny\n|was answered No|--no
--yes stands over ended input|0||result: ok|--yes
CASES
input=

# The meaning of the platform's error numbers.
expect "a kernel missing on the card" 1 "can't open \"\\Storage Card\\none.gz\". cause = 2 (file not found)" -- \
    --machine jornada720 --storage "$work/disk/fresh" --set "$dir" --set kernelName=none.gz --yes --no-save

[ "$failures" -eq 0 ]
