#!/bin/sh
# How long each level of the game's registry stays black once entered: one
# line per level from bench_firstframe (the game's own window, frame and
# clock, started as `level=N`): the load, the first frame not black, the
# frames in between and the longest of them.
#
#   tools/load-levels.sh [level ...]      every registered level by default
#
# Builds bench_firstframe in build/bench (Release) and runs it under the
# current display (start Xvfb first when there is none: -screen 0 1920x1080x24).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build/bench"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "${VARNEL_JOBS:-2}" --target bench_firstframe >/dev/null
export VARNEL_DATA_DIR="$ROOT/data" ALSOFT_DRIVERS=null
export XDG_DOCUMENTS_DIR="$BUILD/documents"
mkdir -p "$XDG_DOCUMENTS_DIR"
if [ $# -eq 0 ]; then
    set -- $(seq 0 51)
fi
worst=0
for index in "$@"; do
    line=$("$BUILD/bench/bench_firstframe" "level=$index" 2>/dev/null | grep '^level=') || true
    printf '%s\n' "${line:-level=$index: did not run}"
    ms=$(printf '%s\n' "$line" | sed -n 's/.*first frame not black \([0-9]*\) ms.*/\1/p')
    [ -n "$ms" ] && [ "$ms" -gt "$worst" ] && worst=$ms
done
printf 'longest: %s ms\n' "$worst"
