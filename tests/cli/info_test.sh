#!/bin/sh
# tembrel info tells a kernel's entry point, its span and whether it fits the chosen
# machine's RAM; --json gives the same facts to a program, the kernel's own link
# addresses (from readelf) are what it reports, and a look that fails prints no JSON.
set -u
tembrel=$1
kernels=$2
. "$(dirname "$0")/expect.sh"
subcommand=info

expect "a kernel that fits" 0 "entry point: 0xc0200000" "span: 0xc0200000-0xc0" \
    "fits: yes, in the 32 MiB of RAM at 0xc0000000 of the HP Jornada 720 (US/UK)" -- \
    "$kernels/segments.elf" --machine jornada720
expect "a kernel beyond the RAM" 0 "entry point: 0xc4200000" "span: 0xc4200000-0xc420" \
    "fits: no, 0xc4200000-0xc420" "reaches beyond the 32 MiB of RAM at 0xc0000000 of the HP Jornada 720 (US/UK)" -- \
    "$kernels/beyond.elf" --machine jornada720
expect "a kernel the PXA2x0 loader moves" 0 "entry point: 0xc0200000, entered at 0xa0200000" \
    "span: 0xc0200000-0xc020" " as linked, written to 0xa0200000-0xa020" \
    "fits: yes, in the 64 MiB of RAM at 0xa0000000 of the Sharp W-ZERO3 (WS003SH)" -- \
    "$kernels/handover/handover-pxa2x0.elf" --machine ws003sh

# json NAME STATUS CHECK -- ARGS: runs tembrel info --json ARGS; standard output must
# be one JSON document (or empty for a failure), and the Python expression CHECK holds
# of it as `j`, with the kernel's readelf -l as `elf` and standard error as `err`.
json() {
    name=$1 status=$2 check=$3
    shift 4
    "$tembrel" info --json "$@" > "$work/json" 2> "$work/err" < /dev/null
    got=$?
    if [ "$got" -ne "$status" ]; then
        echo "FAIL $name: status $got, expected $status"; cat "$work/json" "$work/err"; failures=$((failures + 1)); return
    fi
    if ! python3 - "$work/json" "$work/err" "$check" "$kernels" "$@" <<'EOF'
import json, re, subprocess, sys
out, err, check, kernels, kernel = sys.argv[1:6]
text = open(out).read()
j = json.loads(text) if text else None
err = open(err).read()
elf = subprocess.run(["arm-none-eabi-readelf", "-lW", kernel], capture_output=True, text=True).stdout
loads = [[int(f, 16) for f in line.split()[2:6]] for line in elf.splitlines() if line.strip().startswith("LOAD")]
entry = int(re.search(r"Entry point (0x[0-9a-f]+)", elf).group(1), 16) if elf else None
if not eval("(" + check + ")"):
    print("not so:", check, "\n", text, err)
    sys.exit(1)
EOF
    then
        echo "FAIL $name"; failures=$((failures + 1)); return
    fi
    echo "ok   $name"
}

# The facts as the kernel file was linked: the entry, the lowest segment, and a span
# that reaches past the last segment (the symbol block stands behind it).
json "info --json of a kernel" 0 \
    'j["entry"] == entry == j["enteredAt"] and j["linked"]["start"] == min(l[0] for l in loads)
     and j["linked"]["end"] > max(l[0] + l[3] for l in loads) and j["written"] == j["linked"]
     and j["linked"]["size"] == j["linked"]["end"] - j["linked"]["start"]
     and j["installedRam"] == {"start": 0xc0000000, "end": 0xc2000000, "size": 32 << 20}
     and j["fits"] is True and j["machine"] == "jornada720" and j["platform"] == "HP Jornada 720 (US/UK)"
     and j["map"] is None and j["refused"] is None and err == ""' -- "$kernels/segments.elf" --machine jornada720
json "info --json of a kernel beyond the RAM" 0 'j["fits"] is False and j["linked"]["start"] == 0xc4200000' -- \
    "$kernels/beyond.elf" --machine jornada720
json "info --json of a kernel the PXA2x0 loader moves" 0 \
    'j["entry"] == entry == 0xc0200000 and j["enteredAt"] == 0xa0200000
     and j["written"]["start"] == 0xa0200000 and j["written"]["size"] == j["linked"]["size"] and j["fits"]' -- \
    "$kernels/handover/handover-pxa2x0.elf" --machine ws003sh
json "info --json --map of a chain the jump refuses" 1 \
    'j["refused"] == "range 1 (0xc0200ff0+0xff0) overlaps range 3 (0xc0201000+0x4)." and j["map"].endswith("refused.svg")
     and "range 1 (0xc0200ff0+0xff0) overlaps range 3" in err and "tembrel: Can'"'"'t jump to the kernel." in err' -- \
    "$kernels/overlap.elf" --machine jornada720 --map "$work/refused.svg"
# The loader's lines are held back from a look that works, and explain one that fails.
printf 'not a kernel\n' > "$work/text"
json "info --json of a file that is no kernel" 1 'j is None and "not a ELF file" in err' -- "$work/text"

[ "$failures" -eq 0 ]
