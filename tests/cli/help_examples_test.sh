#!/bin/sh
# Every example that tembrel's help prints runs as printed in a copy of the build's
# demo folder and succeeds, and none changes a file it was given: an example may add
# only the files it names (a map, a copy of a kernel).
set -u
tembrel=$(realpath "$1")
demo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $1"; cat "$work/out"; failures=$((failures + 1)); }

# The examples of the program's help and of each command's, a line ending in a
# backslash joined to the next.
commands=$("$tembrel" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z]*\) .*/\1/p')
[ -n "$commands" ] || { echo "FAIL: no commands in --help"; exit 1; }
{ "$tembrel" --help; for c in $commands; do "$tembrel" "$c" --help; done; } |
    sed -e :a -e '/\\$/N; s/\\\n//; ta' | sed -n 's/^  \(tembrel .*\)$/\1/p' | sort -u > "$work/examples"
[ "$(wc -l < "$work/examples")" -gt "$(echo "$commands" | wc -w)" ] || { echo "FAIL: too few examples"; exit 1; }

PATH=$(dirname "$tembrel"):$PATH
export PATH
while IFS= read -r example; do
    rm -rf "$work/demo"
    cp -r "$demo" "$work/demo"
    (cd "$work/demo" && find . -type f -exec md5sum {} + | sort -k2) > "$work/before"
    (cd "$work/demo" && timeout 120 sh -c "$example" < /dev/null > "$work/out" 2>&1)
    status=$?
    [ "$status" -eq 0 ] || { fail "\"$example\": status $status"; continue; }
    (cd "$work/demo" && find . -type f -exec md5sum {} + | sort -k2) > "$work/after"
    changed=$(join -1 2 -2 2 -v 1 -o 1.2 "$work/before" "$work/after")
    [ -z "$changed" ] || { fail "\"$example\" changed or removed $changed"; continue; }
    added=$(join -1 2 -2 2 -v 2 -o 2.2 "$work/before" "$work/after")
    for file in $added; do
        case "$example" in
            *"$(basename "$file")"*) ;;
            *) fail "\"$example\" left $file"; continue 2 ;;
        esac
    done
    echo "ok   $example"
done < "$work/examples"

[ "$failures" -eq 0 ]
