# What the cli tests share, sourced after they have set $tembrel: the scratch folder
# $work, removed at exit after the test's own $cleanup (servers it started), the count
# of $failures, and the in-order check. $subcommand, when set, goes in front of the
# arguments, and $input, when set, is piped to standard input (else it is empty).
work=$(mktemp -d)
failures=0
trap 'eval "${cleanup:-}"; rm -rf "$work"' EXIT

# expect NAME STATUS PATTERN... -- ARGS: runs tembrel ARGS (a run that hangs fails
# after two minutes), checks its status and that each pattern occurs in what it
# printed, in order.
expect() {
    name=$1 status=$2
    shift 2
    patterns=""
    while [ "$1" != "--" ]; do patterns="$patterns$1
"; shift; done
    shift
    printf "%b" "${input:-}" | timeout 120 "$tembrel" ${subcommand:-} "$@" > "$work/out" 2>&1
    got=$?
    if [ "$got" -ne "$status" ]; then
        echo "FAIL $name: status $got, expected $status"; cat "$work/out"; failures=$((failures + 1)); return
    fi
    rest=$(cat "$work/out")
    if ! printf "%s" "$patterns" | while IFS= read -r p; do
        [ -z "$p" ] && continue
        case "$rest" in
            *"$p"*) rest=${rest#*"$p"} ;;
            *) echo "FAIL $name: missing (in order) \"$p\""; cat "$work/out"; exit 1 ;;
        esac
    done; then
        failures=$((failures + 1))
        return
    fi
    echo "ok   $name"
}
