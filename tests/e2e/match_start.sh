#!/bin/sh
# match_start.sh BINARY WORKDIR SCRIPT
# An ordinary offline start with no settings file logs no error line, and no
# match of SCRIPT opens under the loading indicator: none of its dumps shows
# the indicator of the overlay.
binary=$1 work=$2 script=$3
rm -rf "$work" && mkdir -p "$work/data" || exit 2
"$binary" --headless --fast --seed 5 --data-dir "$work/data" --script "$script" \
    >"$work/stdout.txt" 2>"$work/stderr.txt"
status=$?
fail() {
    echo "FAILED: $*"
    echo "--- answers"; cut -c1-300 "$work/stdout.txt" | tail -n 20
    echo "--- log"; tail -n 40 "$work/stderr.txt"
    exit 1
}
[ "$status" -eq 0 ] || fail "exit status $status"
dumps=$(grep -c '^ok \[' "$work/stdout.txt")
[ "$dumps" -eq 3 ] || fail "$dumps dumps, expected 3"
if grep '^ok \[' "$work/stdout.txt" | grep -F -q '"path":"Overlay/Loading'; then
    fail "a match shows the loading indicator"
fi
if grep -F '[error]' "$work/stderr.txt"; then
    fail "the offline start logged an error"
fi
echo "ok: three matches started at once, no error logged"
