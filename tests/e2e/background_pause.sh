#!/bin/sh
# background_pause.sh BINARY WORKDIR SCRIPT
# A signed-in player's offline match goes to the background (`background S`,
# the path the window's minimise and focus events take) and comes back: the
# pause screen opens and the match waits. With no one signed in the same trip
# changes nothing.
binary=$1 work=$2 script=$3
fail() {
    echo "FAILED: $*"
    echo "--- answers"; cut -c1-300 "$work/stdout.txt"
    echo "--- log"; tail -n 30 "$work/stderr.txt"
    exit 1
}
run() {  # run SESSION_KIND
    rm -rf "$work" && mkdir -p "$work/data" || exit 2
    [ -n "$1" ] && printf '{"SSN": "%s"}\n' "$1" >"$work/data/preferences.json"
    "$binary" --headless --fast --seed 5 --quick-match 1 --data-dir "$work/data" \
        --script "$script" >"$work/stdout.txt" 2>"$work/stderr.txt"
}
run GUEST
[ $? -eq 0 ] || fail "signed in: the pause screen did not open"
grep -q "Open pause" "$work/stderr.txt" || fail "no \"Open pause\" line"
[ "$(grep -c '>>>>>>>>>>>>>>>>>>>>>>>>' "$work/stderr.txt")" -ge 3 ] ||
    fail "the start-up report and both halves of the trip were not all seen"
run ""
[ $? -eq 1 ] || fail "not signed in: the trip opened the pause screen"
grep -q "Open pause" "$work/stderr.txt" && fail "not signed in: \"Open pause\" written"
echo "ok: background and back"
