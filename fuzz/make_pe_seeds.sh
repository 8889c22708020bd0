#!/bin/sh
# Writes the seed corpus of fuzz_pe_writer: a small program linked like the handheld's
# (imports from two DLLs, code, constants, data) with the GNU ARM tools, and a .res file
# from mingw-w64's resource compiler. Run from the repository root.
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=fuzz/corpus/fuzz_pe_writer
mkdir -p "$out"
arm-none-eabi-g++ -march=armv4 -marm -Os -fno-exceptions -fno-rtti -nostdlib -nostartfiles -I . \
    -T host/wince/tembrel.ld -Wl,--fix-v4bx tests/tools/fixtures/program.cpp -o "$work/program.elf"
x86_64-w64-mingw32-windres -O res -o "$work/resources.res" tests/tools/fixtures/resources.rc
for seed in "$work/program.elf" "$work/resources.res"; do
    cp "$seed" "$out/$(sha1sum "$seed" | cut -c1-40)"
done
