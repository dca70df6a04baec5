#!/bin/sh
# Plays levels of the game's registry as a newcomer plays them: the real game
# binary (the sanitized one tools/run-tests.sh builds) starts each level with
# level=N, xdotool presses keys at its window for the given seconds (flaps,
# arrows held in turns, fast flight, fold, dash, grab, dives, Alt+Up to die
# and come back at the next spawn point, Return and Escape for the menus),
# then SIGTERM must end it promptly with status 0. One line per level: ok,
# crash (signal), non-zero status, a sanitizer finding (its summary and the
# first frame in the project's code) or hung on exit; then a summary line.
# A level that ended with a status nothing explains (or whose leak checker
# could not run) is played once more, and judged by that second run. Status 1
# when any level failed.
#
#   tools/play-levels.sh [seconds] [level ...]    (default 20 s, every level)
#
# VARNEL_PLAY_BUILD names the build folder whose game runs (default build/test;
# CI passes build/ci). Each level's game log (Varnel.log), output and
# sanitizer reports are kept in <build>/play/level-N/. Starts its own Xvfb
# when DISPLAY is unset; with a display, nothing else should take its keys.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PLAY_SECONDS=${1:-20}
[ $# -gt 0 ] && shift
BUILD=${VARNEL_PLAY_BUILD:-$ROOT/build/test}
GAME="$BUILD/games/Skylume/skylume"
OUT="$BUILD/play"
# A sanitized game with its leak check needs a few seconds to shut down.
EXIT_SECONDS=${VARNEL_PLAY_EXIT_TIMEOUT:-10}
KEYS="Up Down Left Right space a d w Return Escape Alt_L"

if [ ! -x "$GAME" ]; then
    echo "no game at $GAME (build it: tools/run-tests.sh, or set VARNEL_PLAY_BUILD)" >&2
    exit 2
fi
command -v xdotool >/dev/null || { echo "xdotool is missing (tools/setup-deps.sh installs it)" >&2; exit 2; }

XVFB_PID=""
GAME_PID=""
cleanup() {
    [ -n "$GAME_PID" ] && kill -KILL "$GAME_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    true
}
trap cleanup EXIT
trap 'exit 130' INT TERM
. "$ROOT/tools/xvfb.sh"
start_xvfb

export VARNEL_DATA_DIR="${VARNEL_DATA_DIR:-$ROOT/data}"
export ALSOFT_DRIVERS=null
export LSAN_OPTIONS="suppressions=$ROOT/tools/lsan.supp:print_suppressions=0"

# Starts the game with the given arguments, its documents and reports in $dir.
start_game() {
    rm -rf "$dir"
    mkdir -p "$dir"
    XDG_DOCUMENTS_DIR="$dir" \
        ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:handle_abort=1:log_path=$dir/asan" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "$GAME" "$@" >"$dir/output.txt" 2>&1 &
    GAME_PID=$!
}

alive() { kill -0 "$GAME_PID" 2>/dev/null; }

# Waits up to $1 seconds for the game to end; false when it still runs.
wait_exit() {
    i=0
    while alive && [ $i -lt $(($1 * 10)) ]; do sleep 0.1; i=$((i + 1)); done
    ! alive
}

# The registry's size, from the game's own answer to an index past its end.
count_levels() {
    dir="$OUT/registry"
    start_game level=1000000
    i=0
    count=""
    while [ -z "$count" ] && alive && [ $i -lt 600 ]; do
        sleep 0.1
        i=$((i + 1))
        count=$(sed -n 's/.*no level with index 1000000 (\([0-9]*\) levels registered).*/\1/p' \
            "$dir/Varnel.log" 2>/dev/null | head -n 1)
    done
    kill -TERM "$GAME_PID" 2>/dev/null
    wait_exit "$EXIT_SECONDS" || kill -KILL "$GAME_PID" 2>/dev/null
    wait "$GAME_PID" 2>/dev/null
    GAME_PID=""
    echo "$count"
}

# A newcomer's play, a step per line, over and over until $1 (epoch s):
# mostly rightwards, where levels lead, low and high; Alt+Up comes early
# enough for a short run (CI's 15 s) to see a death and a respawn.
play_until() {
    while :; do
        while read -r step; do
            [ "$(date +%s)" -lt "$1" ] && alive || return 0
            # shellcheck disable=SC2086
            xdotool $step </dev/null >/dev/null 2>&1
        done <<'EOF'
key Return sleep 0.5 key space sleep 0.2 key space sleep 0.2 key space sleep 0.2 key space
keydown Right sleep 0.3 key space sleep 0.3 key space sleep 0.3 key space sleep 0.6 keyup Right
keydown Right keydown Down sleep 1.5 keyup Down sleep 0.5 keyup Right
keydown Down keydown a sleep 1.2 keyup a keyup Down
key space sleep 0.2 key space sleep 0.2 key space
key alt+Up sleep 1.5
key w sleep 0.5 keydown Right keydown Up sleep 1.0 keyup Up keyup Right sleep 2.0
keydown Down sleep 0.8 keydown d sleep 1.5 keyup d keyup Down
keydown Left sleep 0.4 key space sleep 0.4 key space sleep 0.8 keyup Left
keydown Up keydown Right sleep 1.0 key space sleep 0.5 key space keyup Up keyup Right
keydown Right keydown Down keydown a sleep 1.0 keyup a keyup Down keyup Right
keydown Up sleep 0.4 key space sleep 0.3 key space sleep 0.3 keyup Up
keydown Right sleep 0.5 key w sleep 1.0 keyup Right sleep 2.5
keydown Left keydown Up sleep 1.5 keyup Up keyup Left key Escape
EOF
    done
}

# The first sanitizer report of $dir: what it says and the first frame in
# the project's sources (paths from src/ or games/).
finding() {
    for f in "$dir"/asan.* "$dir/output.txt"; do
        [ -f "$f" ] || continue
        what=$(sed -n -e 's/^SUMMARY: [A-Za-z]*Sanitizer: //p' -e 's/^.*: runtime error: /runtime error: /p' "$f" |
            head -n 1 | sed 's#[^ ]*/\(src\|games\)/#\1/#g')
        [ -n "$what" ] || continue
        frame=$(grep -E '^ *#[0-9]+ .* in .*/(src|games)/' "$f" | grep -v -e libsanitizer -e compiler-rt | head -n 1 |
            sed -e 's#.* in \(.*\) [^ ]*/\(src\|games\)/\([^ ]*\).*#\2/\3 in \1#' -e 's/^\([^ ]* in [^(]*\)(.*/\1/')
        echo "$what${frame:+; first frame of ours: $frame} ($(basename "$f"))"
        return 0
    done
    # Fatal reports without a summary: the leak checker failing to run, a
    # sanitizer's own error, Xlib ending the process (it exits with status 1).
    for f in "$dir"/asan.* "$dir/output.txt"; do
        [ -f "$f" ] || continue
        what=$(grep -m 1 -E 'LeakSanitizer has encountered a fatal error|^==[0-9]+==ERROR: |Sanitizer CHECK failed|X Error of failed request|XIO: +fatal IO error' "$f" |
            sed 's/^==[0-9]*==//')
        [ -n "$what" ] || continue
        echo "$what ($(basename "$f"))"
        return 0
    done
    return 1
}

# The last lines the game wrote, indented, for a failure nothing explains.
last_words() {
    for f in "$dir/output.txt" "$dir"/asan.*; do
        [ -s "$f" ] || continue
        echo "         last lines of $(basename "$f"):"
        tail -n 8 "$f" | cut -c 1-200 | sed 's/^/           /'
    done
}

# Plays level $1 for PLAY_SECONDS; prints its line and fails on a fault.
play_level() {
    dir="$OUT/level-$1"
    start_game "level=$1"
    # Keys go to the focused window: wait for the game's and for the level's
    # load, a minute at most (a sanitized build on a busy machine is slow).
    deadline=$(($(date +%s) + 60))
    window=""
    while alive && [ "$(date +%s)" -lt "$deadline" ]; do
        [ -n "$window" ] || window=$(xdotool search --onlyvisible --name '^Skylume$' 2>/dev/null | head -n 1)
        [ -n "$window" ] && grep -q "entering level .* (index $1)" "$dir/Varnel.log" 2>/dev/null && break
        sleep 0.2
    done
    if [ -n "$window" ]; then
        xdotool windowfocus "$window" >/dev/null 2>&1
        play_until $(($(date +%s) + PLAY_SECONDS))
    fi
    # shellcheck disable=SC2086
    xdotool keyup $KEYS >/dev/null 2>&1
    died=""
    alive || died=" before SIGTERM"
    kill -TERM "$GAME_PID" 2>/dev/null
    hung=""
    if ! wait_exit "$EXIT_SECONDS"; then
        hung=1
        # SIGABRT first: the sanitizer prints where the game stood.
        kill -ABRT "$GAME_PID" 2>/dev/null
        wait_exit 10 || kill -KILL "$GAME_PID" 2>/dev/null
    fi
    wait "$GAME_PID" 2>/dev/null
    status=$?
    GAME_PID=""
    report=$(finding)
    # LeakSanitizer stops every thread to scan memory at exit; on a loaded
    # machine it can fail to (its own fatal error, status 1), which says
    # nothing about the game. Such a level, and one that ended with a status
    # nothing explains, is played once more by the caller; both runs are
    # printed. Findings and crashes are not.
    retry=""
    case "$report" in *"LeakSanitizer has encountered a fatal error"*) retry=1 ;; esac
    [ -z "$report" ] && [ -z "$hung" ] && [ "$status" -gt 0 ] && [ "$status" -le 128 ] && retry=1
    name=$(sed -n "s/.*entering level \"\([^\"]*\)\" (index $1).*/\1/p" "$dir/Varnel.log" 2>/dev/null | head -n 1)
    printf 'level %-2s %-34s ' "$1" "${name:-?}"
    if [ -n "$hung" ]; then
        # The sanitizer's report of the SIGABRT says where it stood.
        echo "hung on exit: still running ${EXIT_SECONDS} s after SIGTERM${report:+; $report}"
    elif [ -n "$report" ]; then
        echo "sanitizer finding$died: $report"
    elif [ "$status" -gt 128 ]; then
        echo "crash$died: signal $(kill -l $((status - 128)) 2>/dev/null || echo $((status - 128)))"
    elif [ "$status" -ne 0 ]; then
        echo "status $status$died"
        last_words
    elif [ -n "$died" ]; then
        echo "ended by itself before SIGTERM, status 0"
    elif [ -z "$name" ]; then
        echo "the level was not entered (see $dir/Varnel.log)"
    elif [ -z "$window" ]; then
        echo "no game window within a minute: nothing was played"
    else
        echo "ok"
        return 0
    fi
    echo "         reports in $dir"
    return 1
}

LEVELS=$*
if [ -z "$LEVELS" ]; then
    total=$(count_levels)
    [ -n "$total" ] || { echo "could not read the number of levels from the game's log ($OUT/registry)" >&2; exit 2; }
    LEVELS=$(seq 0 $((total - 1)))
fi
played=0
failed=""
for level in $LEVELS; do
    if ! play_level "$level"; then
        if [ -n "$retry" ]; then
            rm -rf "$OUT/level-$level.first"
            mv "$OUT/level-$level" "$OUT/level-$level.first"
            echo "         level $level once more, to tell a fault from a flaw of the machine (the first run's reports: $OUT/level-$level.first)"
            play_level "$level" || failed="$failed $level"
        else
            failed="$failed $level"
        fi
    fi
    played=$((played + 1))
done
nfailed=$(echo "$failed" | wc -w)
echo "played $played levels for $PLAY_SECONDS s each: $((played - nfailed)) ok, $nfailed failed${failed:+ (levels$failed)}"
[ -z "$failed" ]
