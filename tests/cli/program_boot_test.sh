#!/bin/sh
# tembrel boot --program runs the handheld's own program file on the emulated core as
# far as the sandbox plays it: the real tembrel.exe reads the card's settings and is
# stopped, by name, at the first call no handler plays; a file a handheld would refuse
# is refused with the reason. Skipped (status 77) when the wince preset is not built.
set -u
tembrel=$1
program=$2
storage=$3
[ -f "$program" ] || { echo "skip: $program is not built (cmake --preset wince)"; exit 77; }
. "$(dirname "$0")/expect.sh"

stop="the program called commctrl.dll!InitCommonControlsEx, which the sandbox does not play yet"
expect "SA-1110 handheld, settings on the card" 1 "$stop (after 9 calls into the system)" -- \
    boot --machine jornada720 --program "$program" --storage "$storage"
expect "PXA270 handheld, no card" 1 "$stop (after 3 calls into the system)" -- \
    boot --machine ws003sh --program "$program"

# A later system's program: the subsystem version (offset 72 of the PE header) says 5.0.
pe=$(od -An -tu4 -j60 -N4 "$program" | tr -d ' ')
cp "$program" "$work/later.exe"
printf '\005\000\000\000' | dd of="$work/later.exe" bs=1 seek=$((pe + 72)) conv=notrunc 2> /dev/null
expect "a program for a later system" 1 \
    "later.exe: the program needs Windows CE 5.00; this handheld has 4.20" -- \
    boot --machine jornada720 --program "$work/later.exe"
echo "not a program" > "$work/notes.txt"
expect "not a program" 1 "notes.txt: not a program: no MZ header" -- \
    boot --machine jornada720 --program "$work/notes.txt"
expect "with a kernel" 2 "excludes" -- boot --machine jornada720 --program "$program" korvel.gz

[ "$failures" -eq 0 ]
