#!/bin/sh
# new_player_trial.sh BINARY WORKDIR NEW_PLAYER
# The new-player controller plays the first half minute of one seed's first
# match headless: it must have served through the pointer commands and print
# its figures and the summary. (The figures themselves are the trial's
# output, not a pass mark.)
binary=$1 work=$2 controller=$3
rm -rf "$work" && mkdir -p "$work" || exit 2
"$controller" --binary "$binary" --seeds 1 --limit 30 --work "$work/trial" \
    >"$work/stdout.txt" 2>"$work/stderr.txt"
status=$?
fail() {
    echo "FAILED: $*"
    echo "--- output"; cat "$work/stdout.txt"
    echo "--- errors"; tail -n 20 "$work/stderr.txt"
    echo "--- game log"; tail -n 20 "$work/trial/seed-1/game.log"
    exit 1
}
[ "$status" -eq 0 ] || fail "exit status $status"
figures=$(grep '^figures seed=1 ' "$work/stdout.txt") || fail "no figures line"
served=$(printf '%s' "$figures" | sed 's/.* served=\([0-9]*\) .*/\1/')
[ "$served" -ge 1 ] || fail "the player never served: $figures"
grep -q '^summary: 1 seeds played' "$work/stdout.txt" || fail "no summary line"
# Nothing it sent was refused by the game.
! grep -q 'error' "$work/stderr.txt" || fail "the game answered an error"
echo "ok: $figures"
