#!/bin/sh
# match_offline.sh BINARY WORKDIR GAMES SEED SCRIPT
# Plays an offline match of GAMES games headless with the built-in player
# (SCRIPT, see match_offline.txt) and checks what it showed: the score board
# during play, a pause that froze the match, the result screen against the
# final rally state, the offline totals in the preference file, and the way
# back to the lobby.
binary=$1 work=$2 games=$3 seed=$4 script=$5
rm -rf "$work" && mkdir -p "$work/data" || exit 2
"$binary" --headless --fast --seed "$seed" --quick-match "$games" --data-dir "$work/data" \
    --script "$script" >"$work/stdout.txt" 2>"$work/stderr.txt"
status=$?
fail() {
    echo "FAILED ($games games, seed $seed): $*"
    echo "--- answers"; cut -c1-400 "$work/stdout.txt"
    echo "--- log"; tail -n 40 "$work/stderr.txt"
    exit 1
}
[ "$status" -eq 0 ] || fail "exit status $status"

# The N-th answer that carries JSON (state or dump), in script order.
answer() { grep '^ok [[{]' "$work/stdout.txt" | sed -n "$1p" | cut -c4-; }
# The text of the node at PATH in a dump.
text_of() {
    printf '%s' "$1" | grep -o "\"path\":\"$2\",\"rect\":\[[^]]*\],\"text\":\"[^\"]*\"" |
        head -n 1 | sed 's/.*"text":"//; s/"$//'
}
# A number field of a state answer.
field() { printf '%s' "$1" | grep -o "\"$2\":[-0-9a-z]*" | head -n 1 | sed 's/.*://'; }
ball() { printf '%s' "$1" | grep -o '"ball":\[[^]]*\]'; }
expect() {  # expect WHAT ACTUAL WANTED
    [ "$2" = "$3" ] || fail "$1: \"$2\", expected \"$3\""
}

play_state=$(answer 1) play_ui=$(answer 2)
pause_start=$(answer 3) pause_settled=$(answer 4) pause_end=$(answer 5)
end_state=$(answer 6) end_ui=$(answer 7)
[ -n "$end_ui" ] || fail "missing answers"

board="Canvas/HUD/HUDContent/ScoreBoard"
# ---- the score board during play
expect "player name" "$(text_of "$play_ui" "$board/player_name")" "You"
expect "opponent name" "$(text_of "$play_ui" "$board/Opp_name")" "Te-7878"
expect "games of the match" "$(text_of "$play_ui" "Canvas/HUD/HUDContent/settext")" "Set:-$games"
expect "games won" "$(text_of "$play_ui" "$board/player_set")" "$(field "$play_state" playerwin_set)"
shown=$(text_of "$play_ui" "$board/player_score")
scored=$(field "$play_state" player_score)
# The board is refreshed once the texts between two rallies have been shown.
[ "$shown" -eq "$scored" ] || [ "$shown" -eq $((scored - 1)) ] ||
    fail "board shows $shown points, the rally state has $scored"
shown=$(text_of "$play_ui" "$board/opp_score")
scored=$(field "$play_state" opp_score)
[ "$shown" -eq "$scored" ] || [ "$shown" -eq $((scored - 1)) ] ||
    fail "board shows $shown opponent points, the rally state has $scored"

# ---- every stroke and bounce was heard: at least one of each per point (the
# first rally may still be running after 20 s, but it has had a stroke)
points=$(( $(field "$play_state" player_score) + $(field "$play_state" opp_score) ))
[ "$(field "$play_state" hit)" -ge 1 ] || fail "no stroke was heard in the first 20 s"
[ "$(field "$play_state" hit)" -ge "$points" ] ||
    fail "$(field "$play_state" hit) hit sounds for $points points"
[ "$(field "$play_state" bounce)" -ge "$points" ] ||
    fail "$(field "$play_state" bounce) bounce sounds for $points points"

# ---- the pause froze the match: no point is played, no rally starts or
# ends, and the ball stands still. A pause during a rally holds the ball where
# it was; one between two points lets the texts finish and the next rally's
# ball be set up (real time), which then waits for the game to go on.
score() { echo "$(field "$1" player_score):$(field "$1" opp_score)"; }
expect "points during the pause" "$(score "$pause_end")" "$(score "$pause_start")"
expect "points after the texts of the pause" "$(score "$pause_settled")" "$(score "$pause_start")"
in_play=$(field "$pause_start" Game_start)
expect "rally in play at the end of the pause" "$(field "$pause_end" Game_start)" "$in_play"
expect "rally in play after the texts of the pause" "$(field "$pause_settled" Game_start)" "$in_play"
expect "ball during the pause" "$(ball "$pause_end")" "$(ball "$pause_settled")"
if [ "$in_play" = "true" ]; then
    expect "ball in play during the pause" "$(ball "$pause_settled")" "$(ball "$pause_start")"
fi

# ---- the result against the rally state
us=$(field "$end_state" playerwin_set) them=$(field "$end_state" oppwin_set)
won=$(field "$end_state" win_loss)
expect "match over" "$(field "$end_state" game_stop)" "true"
need=$(( games / 2 + 1 ))
if [ "$won" = "true" ]; then
    expect "title" "$(text_of "$end_ui" "Canvas/GameResult/WinTitle")" "YOU WON"
    expect "games of the winner" "$us" "$need"
else
    expect "title" "$(text_of "$end_ui" "Canvas/GameResult/WinTitle")" "Te-7878 WON"
    expect "games of the winner" "$them" "$need"
fi
expect "games" "$(text_of "$end_ui" "Canvas/GameResult/setPoint")" "$us-$them"
expect "player's games" "$(text_of "$end_ui" "Canvas/GameResult/UserRect/Winner")" "$us"
expect "robot's games" "$(text_of "$end_ui" "Canvas/GameResult/OppRect/Winner")" "$them"
mine=$(text_of "$end_ui" "Canvas/GameResult/UserRect/Totalpoint" | sed 's/^TOTAL POINTS  //')
theirs=$(text_of "$end_ui" "Canvas/GameResult/OppRect/Totalpoint" | sed 's/  TOTAL POINTS$//')
[ -n "$mine" ] && [ -n "$theirs" ] || fail "no points on the result screen"
# The last game went to the match's winner: 11 or more, two clear.
if [ "$won" = "true" ]; then hi=$mine lo=$theirs; else hi=$theirs lo=$mine; fi
[ "$hi" -ge 11 ] && [ $((hi - lo)) -ge 2 ] || fail "last game $mine:$theirs does not end a game"
expect "robot's name" "$(text_of "$end_ui" "Canvas/GameResult/OppRect/Name")" "Te-7878"

# ---- the offline totals (a fresh data folder: they start at 0)
prefs="$work/data/preferences.json"
pref() { grep -o "\"$1\": *[0-9]*" "$prefs" | sed 's/.*: *//'; }
totwin=$(pref TotWin) setwin=$(pref SetWin)
if [ "$won" = "true" ]; then expect "TotWin" "${totwin:-0}" 1; else expect "TotWin" "${totwin:-0}" 0; fi
expect "SetWin" "${setwin:-0}" "$us"

echo "ok: offline match of $games game(s), seed $seed: $us-$them, last game $mine:$theirs"
