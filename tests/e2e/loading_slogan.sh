#!/bin/sh
# loading_slogan.sh BINARY WORKDIR SCRIPTS
# The loading scene shows one of its five slogans. A first run dumps the UI
# during "Loading" to learn which one the seed picks; a second run with the
# same seed expects exactly that text while the scene is open.
binary=$1 work=$2 scripts=$3
rm -rf "$work" && mkdir -p "$work" || exit 2
fail() {
    echo "FAILED: $*"
    for f in "$work"/*.txt; do echo "--- $f"; tail -n 30 "$f"; done
    exit 1
}
run() {  # run NAME SCRIPT
    rm -rf "$work/data-$1" && mkdir -p "$work/data-$1"
    "$binary" --headless --fast --seed 11 --data-dir "$work/data-$1" --script "$2" \
        >"$work/$1-stdout.txt" 2>"$work/$1-stderr.txt"
}

run learn "$scripts/loading_dump.txt" || fail "the dump run exited with $?"
slogan=""
for s in "Preparing & cleaning table-tennis court surface" \
         "Pressure washing a table-tennis court" \
         "Table-Tennis court repair & resurfacing" \
         "Preparing your dashboard" \
         "Loading your profile"; do
    if grep -F -q "\"text\":\"$s\"" "$work/learn-stdout.txt"; then
        [ -z "$slogan" ] || fail "two slogans shown at once"
        slogan=$s
    fi
done
[ -n "$slogan" ] || fail "no slogan in the dump of \"Loading\""

{
    echo "# written by loading_slogan.sh"
    echo "until-scene Loading 10"
    echo "expect-text \"$slogan\""
    echo "expect-scene Loading"
    echo "until-scene Menu 30"
    echo "quit 0"
} >"$work/expect_slogan.txt"
run expect "$work/expect_slogan.txt" || fail "expecting \"$slogan\" exited with $?"
echo "ok: \"Loading\" showed \"$slogan\""
