#!/bin/sh
# run_script.sh BINARY WORKDIR EXPECTED_STATUS SCRIPT [ANSWER_TEXT]
# Runs the game headless on SCRIPT with a fresh data folder and checks the exit
# status; with ANSWER_TEXT, also that an answer line holds it.
binary=$1 work=$2 expected=$3 script=$4 answer=$5
rm -rf "$work" && mkdir -p "$work/data" || exit 2
"$binary" --headless --fast --seed 7 --data-dir "$work/data" --script "$script" \
    >"$work/stdout.txt" 2>"$work/stderr.txt"
status=$?
fail() {
    echo "FAILED: $*"
    echo "--- answers"; cat "$work/stdout.txt"
    echo "--- log"; tail -n 40 "$work/stderr.txt"
    exit 1
}
[ "$status" -eq "$expected" ] || fail "exit status $status, expected $expected"
if [ -n "$answer" ]; then
    grep -F -q -- "$answer" "$work/stdout.txt" || fail "no answer holds \"$answer\""
fi
echo "ok: $(basename "$script") exited with $status"
