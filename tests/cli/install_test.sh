#!/bin/sh
# The installed tool: cmake --install into a staging folder gives a tembrel that runs
# from there against the demo card, with its man page and bash completion, and cpack
# makes a Debian package that holds them, names what the tool runs at run time, and
# that lintian passes without an error.
set -u
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $1"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$work/stage" > "$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
tembrel="$work/stage/bin/tembrel"
[ "$("$tembrel" --version)" = "tembrel $(sed -n 's/^project(Tembrel VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt"), build number 15" ] ||
    fail "--version: $("$tembrel" --version)"
"$tembrel" --help | grep -q "^Usage: tembrel " || fail "the usage line does not name the program"
"$tembrel" settings --storage "$source/demo/storage" > "$work/settings" || fail "settings against the demo card"
grep -q "^kernelDirectory" "$work/settings" || fail "no settings from the demo card"
"$tembrel" ls --storage "$source/demo/storage" '\Storage Card\' | grep -q " tembrel.cnf$" || fail "ls of the demo card"
zcat "$work/stage/share/man/man1/tembrel.1.gz" | grep -q '^\.TH TEMBREL 1' || fail "no compressed man page"
PATH="$work/stage/bin:$PATH" bash -c ". '$work/stage/share/bash-completion/completions/tembrel'
    COMP_WORDS=(tembrel boot --mach); COMP_CWORD=2; _tembrel; [ \"\${COMPREPLY[*]}\" = --machine ] || exit 1
    COMP_WORDS=(tembrel --machine ws00); COMP_CWORD=2; _tembrel; [ \"\${COMPREPLY[0]}\" = ws003sh ]" ||
    fail "bash completion"

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/package" > "$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/package/*.deb)
dpkg-deb --field "$deb" Package | grep -qx tembrel || fail "package name"
depends=$(dpkg-deb --field "$deb" Depends)
for needed in libunicorn2 zlib1g libstdc++6; do
    echo "$depends" | grep -q "$needed" || fail "the package does not depend on $needed: $depends"
done
# Only --qemu runs QEMU: the tool works without it.
case "$depends" in *qemu*) fail "the package depends on QEMU: $depends" ;; esac
dpkg-deb --field "$deb" Recommends | grep -qx qemu-system-arm || fail "qemu-system-arm is not recommended"
dpkg-deb --contents "$deb" > "$work/contents"
for file in ./usr/bin/tembrel ./usr/share/man/man1/tembrel.1.gz ./usr/share/bash-completion/completions/tembrel \
    ./usr/share/doc/tembrel/copyright ./usr/share/doc/tembrel/changelog.gz; do
    grep -q " $file\$" "$work/contents" || fail "the package lacks $file"
done
lintian --fail-on error --tag-display-limit 0 "$deb" > "$work/lintian" 2>&1 ||
    { cat "$work/lintian"; fail "lintian finds errors in the package"; }
[ "$failures" -eq 0 ] && echo "ok   installed tool and package"
[ "$failures" -eq 0 ]
