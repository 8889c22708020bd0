#!/bin/sh
# Writes the seed corpus of fuzz_pe_image: a small program linked like the handheld's
# (imports from two DLLs, code, constants, data) and written as a PE by tembrel-pe,
# which the wince preset builds. Run from the repository root.
set -eu
tool=${TEMBREL_PE_TOOL:-build/wince/tools/pe/tembrel-pe}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=fuzz/corpus/fuzz_pe_image
mkdir -p "$out"
arm-none-eabi-g++ -march=armv4 -marm -Os -fno-exceptions -fno-rtti -nostdlib -nostartfiles -I . \
    -T host/wince/tembrel.ld -Wl,--fix-v4bx tests/tools/fixtures/program.cpp -o "$work/program.elf"
"$tool" "$work/program.elf" -o "$work/program.exe" --subsystem 2.11
cp "$work/program.exe" "$out/$(sha1sum "$work/program.exe" | cut -c1-40)"
