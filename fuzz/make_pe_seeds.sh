#!/bin/sh
# Writes the seed corpora of fuzz_pe_writer and fuzz_pe_image from one small program
# linked like the handheld's (imports from two DLLs, code, constants, data) with the
# GNU ARM tools: the writer gets the linked ELF and a .res file from mingw-w64's
# resource compiler, the reader that ELF written as a PE by tembrel-pe, which the
# wince preset builds. Run from the repository root.
set -eu
tool=${TEMBREL_PE_TOOL:-build/wince/tools/pe/tembrel-pe}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
arm-none-eabi-g++ -march=armv4 -marm -Os -fno-exceptions -fno-rtti -nostdlib -nostartfiles -I . \
    -T host/wince/tembrel.ld -Wl,--fix-v4bx tests/tools/fixtures/program.cpp -o "$work/program.elf"
x86_64-w64-mingw32-windres -O res -o "$work/resources.res" tests/tools/fixtures/resources.rc
"$tool" "$work/program.elf" -o "$work/program.exe" --subsystem 2.11

# seed CORPUS FILE: FILE joins CORPUS under the name of its SHA-1, as libFuzzer names them.
seed() {
    mkdir -p "fuzz/corpus/$1"
    cp "$2" "fuzz/corpus/$1/$(sha1sum "$2" | cut -c1-40)"
}
seed fuzz_pe_writer "$work/program.elf"
seed fuzz_pe_writer "$work/resources.res"
seed fuzz_pe_image "$work/program.exe"
