#!/bin/sh
# bad_script.sh BINARY WORKDIR SCRIPT LINE
# A script with a bad line stops with a non-zero status and a message naming
# the line, before anything runs: no answer is printed and no scene opens.
binary=$1 work=$2 script=$3 line=$4
rm -rf "$work" && mkdir -p "$work/data" || exit 2
"$binary" --headless --fast --data-dir "$work/data" --script "$script" \
    >"$work/stdout.txt" 2>"$work/stderr.txt"
status=$?
fail() {
    echo "FAILED: $*"
    echo "--- answers"; cat "$work/stdout.txt"
    echo "--- log"; cat "$work/stderr.txt"
    exit 1
}
[ "$status" -ne 0 ] || fail "exit status 0"
grep -F -q "$(basename "$script"):$line:" "$work/stderr.txt" || fail "no message naming line $line"
if grep -E -q '^(ok|error: line)' "$work/stdout.txt"; then
    fail "commands answered although the script is bad"
fi
if grep -F -q 'Scene "' "$work/stderr.txt"; then fail "a scene opened"; fi
echo "ok: $(basename "$script") refused at line $line with status $status"
