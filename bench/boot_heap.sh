#!/bin/sh
# The most heap the boot loader holds at once in a boot up to the switch, beside the
# page pool, in KiB: for a 16 MiB gzip -6 kernel on a simulated iPAQ H3660 and for the
# sample kernel on a Jornada 720. Prints "boot-heap KIB" and "boot-heap-sample KIB".
# Usage: bench/boot_heap.sh BUILD (a build folder with bench_boot_heap and the
# hand-over kernels)
set -eu
build=$(realpath "$1")
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Storage Card"
python3 "$here/make_kernel.py" 16777216 | gzip -6 -n >"$work/Storage Card/korvel.gz"
gzip -9 -n -c "$build/tests/kernels/handover/handover-sa11x0.elf" >"$work/Storage Card/sample.gz"

large=$("$build/bench/bench_boot_heap" ipaq-h3660 "$work" korvel.gz)
sample=$("$build/bench/bench_boot_heap" jornada720 "$work" sample.gz)
echo "boot heap: $large bytes (16 MiB kernel), $sample bytes (sample kernel)" >&2
printf 'boot-heap %.1f\n' "$(echo "$large / 1024" | bc -l)"
printf 'boot-heap-sample %.1f\n' "$(echo "$sample / 1024" | bc -l)"
