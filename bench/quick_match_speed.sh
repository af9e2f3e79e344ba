#!/usr/bin/env bash
# quick_match_speed.sh [BINARY] [RUNS] [GAMES]
# Times the whole process of a headless offline match, as a user starts it:
#   tabletennis --headless --fast --quick-match GAMES
# with the built-in player on the local side, from exec to exit. For each run
# it prints the wall seconds of the process, the game seconds the match's
# clock advanced (the `state` line's "clock" at the result screen) and their
# ratio: how many times faster than real time the whole run was, start-up
# included. Each run starts on an empty data directory, with the same seed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="${1:-$here/build/src/app/tabletennis}"
runs="${2:-5}"
games="${3:-3}"
[ -x "$binary" ] || { echo "no game binary at $binary" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/script.txt" <<'EOF'
autoplay on
until-scene TableTennis 60
until-visible "Canvas/GameResult/WinTitle" 3600
state
quit 0
EOF

# A number field of the state line.
field() { { grep -o "\"$1\":[-0-9.e+]*" "$work/stdout.txt" || true; } | tail -n 1 | sed 's/.*://'; }

printf '%-4s %12s %14s %16s %10s %10s\n' run "wall s" "game s" "unscaled s" "x game" "x unscaled"
for ((run = 1; run <= runs; run++)); do
    rm -rf "$work/data"
    start=$(date +%s.%N)
    "$binary" --headless --fast --seed 7 --quick-match "$games" --data-dir "$work/data" \
        --script "$work/script.txt" >"$work/stdout.txt" 2>"$work/stderr.txt" ||
        { echo "run $run failed:" >&2; tail -n 20 "$work/stderr.txt" >&2; exit 1; }
    end=$(date +%s.%N)
    game=$(field gameSeconds)
    unscaled=$(field unscaledSeconds)
    # A game without the clock in its state line gets its wall time only.
    awk -v r="$run" -v s="$start" -v e="$end" -v g="$game" -v u="$unscaled" 'BEGIN {
        w = e - s
        if (g == "") { printf "%-4d %12.3f %14s %16s %10s %10s\n", r, w, "-", "-", "-", "-"; exit }
        printf "%-4d %12.3f %14.1f %16.1f %10.0f %10.0f\n", r, w, g, u, g / w, u / w
    }'
done
