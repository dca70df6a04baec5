#!/bin/sh
# The README's pictures: the optimised game run under Xvfb (1920x1080) on
# three levels, each driven by fixed key presses and waits, photographed and
# scaled down to 960x540 PNGs.
#
#   tools/screenshots.sh [folder]     docs/images/ by default
#
#   frontend.png   level 0: Return on the intro opens the main menu's knob
#   campaign.png   level 12, the karst gorge, at its start
#   arena.png      level 30, the summit arena in Domination, its rules
#                  panel closed with Space
#
# Needs xdotool and ImageMagick (import, convert). With a DISPLAY set it
# draws there, else it starts its own Xvfb (tools/xvfb.sh). The waits count
# from the log's "entering level" line, so a slow load does not shift them.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/tools/xvfb.sh"
OUT=${1:-$ROOT/docs/images}
for tool in xdotool import convert; do
    command -v "$tool" >/dev/null ||
        { echo "$tool is missing (apt-get install xdotool imagemagick)" >&2; exit 2; }
done

BUILD="$ROOT/build/release"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVARNEL_BUILD_TESTS=OFF -DVARNEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "${VARNEL_JOBS:-2}" --target skylume >/dev/null

WORK=$(mktemp -d)
GAME_PID=""
cleanup() {
    [ -n "$GAME_PID" ] && kill -TERM "$GAME_PID" 2>/dev/null && wait "$GAME_PID" 2>/dev/null
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM
start_xvfb
mkdir -p "$OUT"
export VARNEL_DATA_DIR="$ROOT/data" ALSOFT_DRIVERS=null XDG_DOCUMENTS_DIR="$WORK"

# shot NAME LEVEL STEP...: starts level=LEVEL, waits for its window and its
# entry in the log, runs the steps (a number: that many seconds of waiting;
# anything else: the key of that name held for a fifth of a second, as a
# person presses it) and writes NAME.png.
shot() {
    name=$1 level=$2
    shift 2
    rm -f "$WORK/Varnel.log"
    "$BUILD/games/Skylume/skylume" "level=$level" >"$WORK/output.txt" 2>&1 &
    GAME_PID=$!
    i=0
    window=""
    while [ $i -lt 600 ]; do
        [ -n "$window" ] || window=$(xdotool search --onlyvisible --name '^Skylume$' 2>/dev/null | head -n 1)
        [ -n "$window" ] && grep -q "entering level .* (index $level)" "$WORK/Varnel.log" 2>/dev/null && break
        sleep 0.1
        i=$((i + 1))
    done
    if [ -z "$window" ]; then
        echo "level $level: no game window within a minute" >&2
        exit 1
    fi
    xdotool windowfocus "$window" >/dev/null 2>&1 || true
    for step in "$@"; do
        case $step in
            [0-9]*) sleep "$step" ;;
            *) xdotool keydown "$step"; sleep 0.2; xdotool keyup "$step" ;;
        esac
    done
    import -window root "$WORK/$name.png"
    kill -TERM "$GAME_PID"
    wait "$GAME_PID" || true
    GAME_PID=""
    # Small files: scaled down to 256 colours (about 50 KB), without
    # metadata (a date would change every run).
    convert "$WORK/$name.png" -resize 960x540 -dither None -colors 256 -strip \
        -define png:exclude-chunks=date,time "$OUT/$name.png"
    echo "$OUT/$name.png"
}

shot frontend 0 3 Return 4
shot campaign 12 6
shot arena 30 4 space 3
