#!/bin/sh
# Watching a kernel run through tembrel, with the chatter test kernel (numbered
# ticks on the UART, then a semihosting exit with the status its command line
# names): the ticks appear at a real terminal (script(1)) while the kernel still
# runs, on the emulated core and in QEMU, and Ctrl-C typed there ends tembrel and
# QEMU and keeps what was shown. A run that reaches its limit, a QEMU that cannot
# start and a kernel's own status each end with an exit status of their own. In QEMU
# the kernel's status comes whole (ambiguous where the host hides it), and its
# semihosting text is its output.
set -u
tembrel=$1
kernels=$2
listener=""
cleanup='exec 3>&-; [ -n "$listener" ] && kill "$listener" 2>/dev/null'
. "$(dirname "$0")/expect.sh"
fail() { echo "FAIL $1"; failures=$((failures + 1)); }

subcommand=boot

# A card folder whose name needs quoting in a shell, for the QEMU command line.
cards="$work/my cards"
mkdir -p "$cards/Storage Card"
gzip -n -c "$kernels/chatter-sa11x0.elf" > "$cards/Storage Card/korvel.gz"
kernel() { echo "extraKernelOptions=$1"; }

# The first boot saves the platform and the folder on the card for the others.
expect "a kernel that exits with 0" 0 "--- kernel UART ---" "tick 3" "chatter: done" "---" \
    "kernel exited with status 0" -- --machine jornada720 --storage "$cards" --set "platform=HP Jornada 720 (US/UK)" \
    --set 'kernelDirectory=\Storage Card\' --set safetyMessage=0 --set "$(kernel exit=0)" --yes
# The kernel's status is printed whole; its own code keeps it apart from tembrel's.
for status in 2 256 -256; do
    expect "a kernel that exits with $status" 4 "chatter: done" "kernel exited with status $status" -- \
        --machine jornada720 --storage "$cards" --set "$(kernel exit=$status)" --yes
done
expect "a kernel in QEMU that exits with 2" 4 "--- kernel UART (QEMU) ---" "chatter: done" \
    "kernel exited with status 2" -- --machine jornada720 --storage "$cards" --set "$(kernel exit=2)" --yes --qemu \
    --serial "$work/serial"
grep -q "tick 3" "$work/serial" && grep -q "chatter: done" "$work/serial" || fail "QEMU's UART is not in --serial's file"
# In QEMU too: the whole status, which QEMU's own exit status cuts to 8 bits.
for status in 256 -256 3; do
    expect "a kernel in QEMU that exits with $status" 4 "chatter: done" "kernel exited with status $status" -- \
        --machine jornada720 --storage "$cards" --set "$(kernel exit=$status)" --yes --qemu
done
# Where the host refuses seccomp filters, only the low 8 bits come through, and
# tembrel says the status is ambiguous instead of printing one.
unwatched="$(dirname "$0")/without_exit_watch.py"
if "$unwatched" true > /dev/null; then
    real=$tembrel
    printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$unwatched" "$real" > "$work/unwatched"
    chmod +x "$work/unwatched"
    tembrel=$work/unwatched
    for case in 256:0:0 263:7:4; do
        status=${case%%:*} low=${case#*:} low=${low%:*} code=${case##*:}
        expect "a kernel in QEMU that exits with $status, its exit not watched" "$code" \
            "kernel exited with a status whose low 8 bits are $low (ambiguous" -- \
            --machine jornada720 --storage "$cards" --set "$(kernel exit=$status)" --yes --qemu
        ! grep -q "kernel exited with status" "$work/out" || fail "a status that was not the kernel's was printed"
    done
    tembrel=$real
fi
# Text the kernel writes through semihosting is its output, not QEMU's complaint.
for status in 0 2; do
    expect "a kernel in QEMU that says hello through semihosting and exits with $status" $((status == 0 ? 0 : 4)) \
        "hello from kernel" "kernel exited with status $status" -- \
        --machine jornada720 --storage "$cards" --set "$(kernel "hello=1 exit=$status")" --yes --qemu
    ! grep -q "QEMU failed" "$work/out" || fail "the kernel's semihosting text was taken for QEMU's"
done

# A kernel that never ends, at its limits.
# What a second shows depends on the machine's load; the ending does not.
expect "the time limit on the core" 3 "time-out: the kernel still ran when the time limit ran out" -- \
    --machine jornada720 --storage "$cards" --set "$(kernel ticks=0)" --yes --instructions 0 --timeout 1
expect "the instruction bound on the core" 3 "tick 1" \
    "time-out: the kernel still ran when the instruction bound ran out" -- \
    --machine jornada720 --storage "$cards" --set "$(kernel ticks=0)" --yes --instructions 5000000
expect "the time limit in QEMU" 3 "time-out: the kernel still ran when the time limit ran out; QEMU was ended" -- \
    --machine jornada720 --storage "$cards" --set "$(kernel ticks=0)" --yes --qemu --timeout 1
for bad in -1 x; do
    expect "--timeout $bad" 2 "--timeout" -- --machine jornada720 --storage "$cards" --yes --timeout "$bad"
done

# The QEMU command tembrel prints runs as printed.
expect "the QEMU command shown" 4 "running qemu-system-arm" "kernel exited with status 7" -- \
    --machine jornada720 --storage "$cards" --set "$(kernel exit=7)" --yes --qemu
line=$(sed -n 's/^running //p' "$work/out")
timeout 60 sh -c "$line" > "$work/rerun" 2>&1 < /dev/null
status=$?
[ "$status" -eq 7 ] && grep -q "chatter: done" "$work/rerun" || fail "the QEMU command shown ran with status $status"

# QEMU that cannot take its GDB port fails in its own words, not as the kernel.
python3 -c 'import socket, time; s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen()
print(s.getsockname()[1], flush=True); time.sleep(120)' > "$work/port" &
listener=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
expect "QEMU with its GDB port in use" 1 "QEMU failed: qemu-system-arm: " "Address already in use" -- \
    --machine jornada720 --storage "$cards" --yes --qemu --gdb="$(cat "$work/port")"
! grep -q "kernel exited" "$work/out" || fail "QEMU's failure was taken for the kernel's status"
kill "$listener"
listener=""

# atTerminal NAME ARGS...: runs tembrel ARGS at a terminal of its own, and once a
# tick of the never-ending kernel is on the screen types Ctrl-C there; the screen
# is then in $work/screen and the exit status in $status.
atTerminal() {
    name=$1
    shift
    command="'$tembrel' boot"
    for argument in "$@"; do command="$command '$argument'"; done
    rm -f "$work/keys" "$work/screen"
    mkfifo "$work/keys"
    (timeout 120 script -qfec "$command" "$work/screen" < "$work/keys" > /dev/null; echo $? > "$work/status") &
    terminal=$!
    exec 3> "$work/keys"
    for _ in $(seq 600); do grep -q "tick 3" "$work/screen" 2> /dev/null && break; sleep 0.1; done
    grep -q "tick 3" "$work/screen" || { fail "$name: no tick shown while the kernel runs"; cat "$work/screen"; }
    printf '\003' >&3
    exec 3>&-
    wait "$terminal"
    status=$(cat "$work/status")
    [ "$status" -eq 130 ] || fail "$name: Ctrl-C ended tembrel with $status"
    ps -eo args | grep -F "$work/" | grep -v grep && fail "$name: QEMU outlived tembrel"
}

atTerminal "Ctrl-C on the core" --machine jornada720 --storage "$cards" --set "$(kernel ticks=0)" --yes --instructions 0
atTerminal "Ctrl-C in QEMU" --machine jornada720 --storage "$cards" --set "$(kernel ticks=0)" --yes --qemu
grep -q "interrupted: QEMU was ended" "$work/screen" || fail "Ctrl-C in QEMU: not said"

[ "$failures" -eq 0 ]
