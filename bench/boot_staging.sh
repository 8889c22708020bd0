#!/bin/sh
# A whole boot up to the switch of a 16 MiB gzip kernel from a storage card, against
# gzip -dc of the same file; best of five runs each. Prints "boot-staging RATIO".
# Usage: bench/boot_staging.sh TEMBREL
set -eu
tembrel=$(realpath "$1")
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/storage/Storage Card"
python3 "$here/make_kernel.py" 16777216 | gzip -6 -n >"$work/storage/Storage Card/korvel.gz"

# The best wall time of five runs of the command, in seconds.
best() {
    best=
    for run in 1 2 3 4 5; do
        start=$(date +%s.%N)
        "$@" >/dev/null 2>&1 || { echo "boot_staging: $* failed" >&2; exit 1; }
        took=$(echo "$(date +%s.%N) - $start" | bc)
        if [ -z "$best" ] || [ "$(echo "$took < $best" | bc)" -eq 1 ]; then best=$took; fi
    done
    echo "$best"
}
boot() {
    "$tembrel" boot --machine ipaq-h3660 --storage "$work/storage" --yes --executor none \
        --set 'platform=Compaq iPAQ H3660' --set 'kernelDirectory=\Storage Card\'
}
gunzip() { gzip -dc <"$work/storage/Storage Card/korvel.gz"; }
booted=$(best boot)
unpacked=$(best gunzip)
echo "boot $booted s, gzip -dc $unpacked s" >&2
printf 'boot-staging %.2f\n' "$(echo "$booted / $unpacked" | bc -l)"
