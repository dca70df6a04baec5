#!/bin/sh
# Every level of the game's registry as a benchmark: 600 frames with nobody
# at the controls, one line per level with the median and worst CPU time per
# frame (the whole process, and the main thread alone: a software GL
# rasterizer's worker threads count in the first) and the median heap
# allocations per frame in steady state.
#
#   tools/bench-levels.sh [frames]
#
# Builds bench_level in build/bench (Release) and runs it under the current
# display (start Xvfb first when there is none).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
FRAMES=${1:-600}
BUILD="$ROOT/build/bench"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "${VARNEL_JOBS:-2}" --target bench_level >/dev/null
export VARNEL_DATA_DIR="$ROOT/data" ALSOFT_DRIVERS=null
export XDG_DOCUMENTS_DIR="$BUILD/documents"
mkdir -p "$XDG_DOCUMENTS_DIR"
printf '| index | level | CPU ms median | CPU ms worst | main thread ms median | main thread ms worst | allocations median |\n|---|---|---|---|---|---|---|\n'
index=0
while :; do
    out=$("$BUILD/bench/bench_level" Skylume "level=$index" "$FRAMES" 2>/dev/null) || break
    name=$(printf '%s\n' "$out" | sed -n 's/^level \([^ ]*\) of .*/\1/p')
    [ -n "$name" ] && [ "$name" != "." ] || break
    cpu=$(printf '%s\n' "$out" | awk '/^CPU time/ {print $4, $6}')
    main=$(printf '%s\n' "$out" | awk '/^main thread CPU/ {print $5, $7}')
    alloc=$(printf '%s\n' "$out" | awk '/^allocations/ {print $2}')
    set -- $cpu $main
    printf '| %d | %s | %s | %s | %s | %s | %s |\n' "$index" "$name" "$1" "$2" "$3" "$4" "$alloc"
    index=$((index + 1))
done
