#!/usr/bin/env bash
# windowed_rss.sh [--matches N [--headless]] [--limit MB] [--growth MB] [--smaps FILE] [BINARY]
# The resident memory of the real windowed game, under Xvfb (1280x720, Mesa's
# software renderer), driven through its automation commands (`--control`).
#
# Without --matches: an offline 3-game match opened at start-up
# (`--quick-match 3`), the built-in player on the local side. Once a rally is
# being played (a stroke has been heard) it reads VmRSS and VmHWM from /proc,
# lets the match run on and reads them again, and says whether the resident
# memory and its peak stayed under the limit (default 120 MB). Exits 1 when
# they did not.
#
# With --matches N: from a fresh lobby it plays N one-game matches through the
# lobby's buttons (toss included, the built-in player) and goes back to the
# lobby after each; it prints the resident memory at the fresh lobby and back
# at the lobby after every match, and exits 1 when the last is more than
# --growth MB (default 5) above the one after the first match. Windowed the
# matches run on real time (a frame of llvmpipe takes longer than the 1/60 s
# of `--fast` on a busy machine); --headless plays them headless and `--fast`,
# in seconds, to tell the growth of the game from that of the drawing.
#
# --smaps FILE keeps a copy of /proc/PID/smaps taken with the figure, to see
# where the memory goes (libraries, heap, anonymous mappings); with --matches
# one for each match, as FILE.N.
# MB here is 10^6 bytes.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
matches=0 limit=120 growth=5 binary="" smaps="" headless=0
while (($#)); do
    case "$1" in
        --matches) matches="$2"; shift 2 ;;
        --limit) limit="$2"; shift 2 ;;
        --growth) growth="$2"; shift 2 ;;
        --smaps) smaps="$2"; shift 2 ;;
        --headless) headless=1; shift ;;
        -h | --help) sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) binary="$1"; shift ;;
    esac
done
binary="${binary:-$here/build/src/app/tabletennis}"
[ -x "$binary" ] || { echo "no game binary at $binary" >&2; exit 2; }
((headless)) || command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed" >&2; exit 2; }

work="$(mktemp -d)"
game_pid=""
cleanup() {
    # Only the game this script started, by its id; xvfb-run ends with it.
    if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then kill "$game_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/data"
mkfifo "$work/in" "$work/out"

args=(--data-dir "$work/data" --seed 7 --control)
((matches > 0)) || args+=(--quick-match 3)
# The wrapper shell writes its own id and becomes the game, so the id is the game's.
if ((headless)); then
    sh -c 'echo $$ >"$0/pid"; exec "$@"' "$work" "$binary" --headless --fast "${args[@]}" \
        <"$work/in" >"$work/out" 2>"$work/log.txt" &
else
    LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" \
        sh -c 'echo $$ >"$0/pid"; exec "$@"' "$work" "$binary" "${args[@]}" \
        <"$work/in" >"$work/out" 2>"$work/log.txt" &
fi
exec 3>"$work/in" 4<"$work/out"
for _ in $(seq 100); do [ -s "$work/pid" ] && break; sleep 0.1; done
game_pid="$(cat "$work/pid" 2>/dev/null || true)"
[ -n "$game_pid" ] || { echo "the game did not start" >&2; exit 2; }

# Sends one command and waits for its one answer line; stops on an error answer.
ask() {
    echo "$1" >&3
    local line
    if ! IFS= read -r line <&4; then
        echo "the game ended while running: $1" >&2
        tail -n 20 "$work/log.txt" >&2
        exit 2
    fi
    case "$line" in
        error*) echo "$1: $line" >&2; tail -n 20 "$work/log.txt" >&2; exit 2 ;;
    esac
    answer="$line"
}
# A /proc/PID/status field in MB.
status_mb() { awk -v k="$1:" '$1 == k { printf "%.0f", $2 * 1024 / 1e6 }' "/proc/$game_pid/status"; }
keep_smaps() { [ -z "$smaps" ] || cp "/proc/$game_pid/smaps" "$smaps${1:-}"; }
# Of the resident memory, the part in mapped files (libraries: Mesa's LLVM is
# most of it) and the process's own (heap, stacks, shared memory).
split_words() {
    echo "$(status_mb RssFile) MB of it in mapped libraries, $(($(status_mb RssAnon) + $(status_mb RssShmem))) MB the process's own"
}
field() { printf '%s' "$answer" | grep -o "\"$1\":[0-9]*" | head -n 1 | sed 's/.*://'; }

if ((matches == 0)); then
    ask "autoplay on"
    ask "until-scene TableTennis 60"
    ask 'until-visible "Canvas/HUD/HUDContent/ScoreBoard/player_score" 60'
    # A rally is being played once a stroke has been heard.
    for _ in $(seq 60); do
        ask "state"
        [ "$(field hit)" -ge 1 ] 2>/dev/null && break
        ask "wait 1"
    done
    [ "$(field hit)" -ge 1 ] || { echo "no rally was played within a minute" >&2; exit 2; }
    first="$(status_mb VmRSS)"
    ask "wait 20"
    rss="$(status_mb VmRSS)" hwm="$(status_mb VmHWM)" parts="$(split_words)"
    keep_smaps
    ask "quit 0"
    ((rss > first)) || rss=$first
    ((hwm > rss)) || hwm=$rss # the peak is counted a little behind the resident size
    if ((hwm < limit)); then verdict="met"; else verdict="not met"; fi
    echo "windowed game in a match: $rss MB resident, peak $hwm MB; goal under $limit MB: $verdict"
    echo "  ($parts)"
    ((hwm < limit))
    exit
fi

ask "until-scene Menu 60"
ask "until-visible Canvas/Dashboard/ONE 10"
ask "wait 2"
echo "fresh lobby: $(status_mb VmRSS) MB resident"
after_first=0 rss=0
for ((m = 1; m <= matches; m++)); do
    ask "click Canvas/Dashboard/ONE"
    ask "until-visible Canvas/TossSelection/Heads 10"
    ask "click Canvas/TossSelection/Heads"
    # Won, the toss asks for a choice; lost, the computer chooses.
    ask "wait 6"
    ask "click-if-visible Canvas/TossSelection/Service"
    ask "until-scene TableTennis 30"
    ask "autoplay on"
    ask 'until-visible "Canvas/GameResult/WinTitle" 1800'
    ask "click Canvas/GameResult/BtnHome"
    ask "until-scene Menu 30"
    ask "until-visible Canvas/Dashboard/ONE 10"
    ask "wait 2"
    rss="$(status_mb VmRSS)"
    keep_smaps ".$m"
    ((m == 1)) && after_first=$rss
    echo "back at the lobby after match $m: $rss MB resident, peak $(status_mb VmHWM) MB ($(split_words))"
done
ask "quit 0"
grown=$((rss - after_first))
if ((grown <= growth)); then verdict="met"; else verdict="not met"; fi
echo "after match $matches: $grown MB above after match 1; goal at most $growth MB: $verdict"
((grown <= growth))
