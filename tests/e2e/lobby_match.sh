#!/bin/sh
# lobby_match.sh BINARY WORKDIR BUTTON SETS CHOICE
# A new player's offline match through the lobby: the dashboard's quick-play
# BUTTON ("ONE", "THREE", "FIVE"), the coin toss, the serve-or-pass CHOICE
# ("Service" or "Pass"), the match played by the built-in player to the
# result, home, and the dashboard again with its counters at one match and
# SETS sets.
#
# The toss is the game's seeded draw. A first run calls "head" and looks
# whether the toss was won; the second run, with the same seed and the same
# commands up to the call, makes the winning call, so it always reaches the
# serve-or-pass choice whatever the seed draws.
binary=$1 work=$2 button=$3 sets=$4 choice=$5
rm -rf "$work" && mkdir -p "$work" || exit 2
fail() {
    echo "FAILED: $*"
    for f in "$work"/*.txt; do echo "--- $f"; cut -c1-300 "$f" | tail -n 30; done
    exit 1
}
run() {  # run NAME SCRIPT
    rm -rf "$work/data-$1" && mkdir -p "$work/data-$1"
    "$binary" --headless --fast --seed 5 --data-dir "$work/data-$1" --script "$2" \
        >"$work/$1-stdout.txt" 2>"$work/$1-stderr.txt"
}
opening() {  # the commands up to and including the call
    echo "until-scene Menu 30"
    echo "until-visible Canvas/Dashboard/$button 2"
    echo "expect-text \"Matches played: 0   Sets played: 0\""
    echo "click Canvas/Dashboard/$button"
    echo "until-visible Canvas/TossSelection/Heads 5"
    echo "expect-text \"Quick Play Match $button SET\""
    echo "expect-text \"Hey! it's your choice! Please select head or tails.\""
    echo "click Canvas/TossSelection/$1"
}

# The outcome shows 4 s after the call; a second later a won toss offers the
# choice and a lost one has left for the match, so the probe looks in between.
{ opening Heads; echo "wait 4.5"; echo "dump"; echo "quit 0"; } >"$work/probe.txt"
run probe "$work/probe.txt" || fail "the probe run exited with $?"
if grep -F -q 'Congratulations! you won the toss' "$work/probe-stdout.txt"; then
    call=Heads
elif grep -F -q 'You lose the toss' "$work/probe-stdout.txt"; then
    call=Tails
else
    fail "the probe run shows neither a won nor a lost toss"
fi

{
    opening "$call"
    echo "until-visible Canvas/TossSelection/$choice 10"
    echo "expect-text \"Congratulations! you won the toss, now please select below option.\""
    echo "click Canvas/TossSelection/$choice"
    echo "until-scene TableTennis 30"
    echo "autoplay on"
    echo "until-visible Canvas/GameResult/WinTitle 1800"
    echo "click Canvas/GameResult/BtnHome"
    echo "until-scene Menu 30"
    echo "until-visible Canvas/Dashboard/$button 5"
    echo "expect-text \"Matches played: 1   Sets played: $sets\""
    echo "state"
    echo "quit 0"
} >"$work/match.txt"
run match "$work/match.txt" || fail "the match run exited with $?"
prefs="$work/data-match/preferences.json"
grep -q "\"TotMatch\": 1" "$prefs" || fail "TotMatch is not 1 in $prefs"
grep -q "\"TotSet\": $sets" "$prefs" || fail "TotSet is not $sets in $prefs"
if [ "$choice" = Service ]; then serving=true; else serving=false; fi
grep -F -q '"gameMode":"Offline"' "$work/match-stdout.txt" || fail "not an offline match"
grep -F -q "\"targetSets\":$sets" "$work/match-stdout.txt" || fail "not a match of $sets games"
echo "ok: $button, called $call, chose $choice, back on the dashboard after $sets set(s)"
