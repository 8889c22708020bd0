#!/bin/bash
# Bash completion as bash hands it the words: "=" and ":" arrive as words of their
# own. Paths and card names with spaces stay whole, --set offers the fields that
# `tembrel settings` shows and their values, --disk offers N= and then files.
set -u
tembrel=$1
completion=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
mkdir -p "$work/bin" "$work/cards/Storage Card" "$work/cards/Windows" "$work/with space"
ln -s "$tembrel" "$work/bin/tembrel"
touch "$work/card.img"
PATH="$work/bin:$PATH"
cd "$work"
# shellcheck source=/dev/null
. "$completion"

# complete EXPECTED WORD...: the replies, one per line, for the words with the
# cursor at the end of the last.
complete_case() {
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _tembrel
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
    if [ "$got" != "$(printf '%b' "$expected" | sort)" ]; then
        echo "FAIL [$*]: got [$got], expected [$(printf '%b' "$expected")]"
        failures=$((failures + 1))
    fi
}

complete_case "--machine" tembrel boot --mach
complete_case "ws003sh\nws004sh\nws007sh" tembrel --machine ws00
complete_case "with space" tembrel boot --storage wit
complete_case "Storage Card" tembrel boot --storage cards --card Sto
complete_case "rootDevice=\nrootImageName=" tembrel boot --set root
complete_case "md" tembrel boot --set rootDevice = m
complete_case "0\n1" tembrel boot --set verbose =
complete_case "jornada820-jp" tembrel boot --set platform = jornada820-
complete_case "1=\n2=\n3=\n4=\n5=\n6=\n7=\n8=\n9=" tembrel boot --disk ""
complete_case "card.img\ncards" tembrel boot --disk 2 = car
complete_case "--map\n--machine" tembrel info k.gz --ma

# The fields the completion offers are the ones the tool shows.
fields=$(tembrel settings --storage cards | awk '{
    if ($0 ~ /^[a-zA-Z]+ [01]  /) { for (i = 1; i <= NF; i += 2) print $i } else print $1 }' | sort)
offered=$(printf '%s\n' $_tembrel_fields | sort)
[ "$fields" = "$offered" ] || { echo "FAIL --set fields: offered [$offered], shown [$fields]"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "ok   bash completion"
[ "$failures" -eq 0 ]
