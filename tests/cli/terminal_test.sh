#!/bin/sh
# The progress bar on a real terminal (a pseudo-terminal under script(1)), rendered
# as a terminal would show it: drawn on a line of its own, never over text half
# printed, taken off before a question and before tembrel ends; not drawn under
# TERM=dumb or into a pipe, where the "[progress] N" lines stand instead.
set -u
tembrel=$1
kernels=$2
source=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $1"; failures=$((failures + 1)); }

# Both questions asked at the terminal; the answers come through the terminal.
boot="$tembrel --machine jornada720 --storage $work/s --set 'platform=HP Jornada 720 (US/UK)'"
boot="$boot --set 'kernelDirectory=\\Storage Card\\' --executor none"
fresh() {
    rm -rf "$work/s"
    mkdir -p "$work/s/Storage Card"
    gzip -n -c "$kernels/handover-sa11x0.elf" > "$work/s/Storage Card/korvel.gz"
}

fresh
printf 'y\ny\n' | TERM=xterm script -q -E never -c "$boot" /dev/null > "$work/raw"
python3 "$source/screen.py" "$work/raw" > "$work/screen" || fail "the bar writes controls a terminal does not take"
grep -q '] 11/11' "$work/raw" || fail "no bar was drawn"
! grep -q '/11' "$work/screen" || fail "a bar is left on the screen: $(grep '/11' "$work/screen")"
grep -Eq '^file size: 0x.*\[ksyms: .* = 0x[0-9a-f]+ bytes$' "$work/screen" ||
    fail "the line printed in parts is not whole: $(grep 'bytes$' "$work/screen")"
[ "$(grep -c '^  answer \[y/n\]:   -> Yes$' "$work/screen")" -eq 2 ] || fail "a question is not on a clean line"
! grep -q '^\[progress\]' "$work/screen" || fail "[progress] lines beside the bar"
grep -q '^left the platform' "$work/screen" || fail "the boot did not reach the switch"
[ "$(tail -n 1 "$work/screen" | cut -d' ' -f3)" = 0 ] || fail "tembrel ends with the cursor within a line"
[ "$failures" -eq 0 ] && echo "ok   the bar at a terminal"

# Where no bar can be drawn, the steps are lines of their own and no control is written.
for case in "TERM=dumb" "a pipe"; do
    fresh
    if [ "$case" = "a pipe" ]; then
        sh -c "$boot --yes" > "$work/raw" 2>&1
    else
        TERM=dumb script -q -E never -c "$boot --yes" /dev/null < /dev/null > "$work/raw"
    fi
    if grep -q "$(printf '\033')" "$work/raw" || ! grep -q '^\[progress\] 10' "$work/raw"; then
        fail "under $case"
    else
        echo "ok   under $case"
    fi
done

[ "$failures" -eq 0 ]
