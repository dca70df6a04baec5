#!/bin/sh
# Every level of the game's registry as a benchmark: 600 frames with nobody
# at the controls, one line per level with the median and worst CPU time per
# frame (the whole process, and the main thread alone: a software GL
# rasterizer's worker threads count in the first) and the median and worst
# heap allocations per frame after the warm-up. Fails (status 1, after the
# whole table) when any level allocated in any measured frame.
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
printf '| index | level | CPU ms median | CPU ms worst | main thread ms median | main thread ms worst | allocations median | allocations worst |\n|---|---|---|---|---|---|---|---|\n'
index=0
allocating=""
while :; do
    # Status 3: the level ran but allocated after the warm-up; status 2 past
    # the registry's last level.
    status=0
    out=$("$BUILD/bench/bench_level" Skylume "level=$index" "$FRAMES" 2>/dev/null) || status=$?
    [ "$status" -eq 0 ] || [ "$status" -eq 3 ] || break
    name=$(printf '%s\n' "$out" | sed -n 's/^level \([^ ]*\) of .*/\1/p')
    [ -n "$name" ] && [ "$name" != "." ] || break
    cpu=$(printf '%s\n' "$out" | awk '/^CPU time/ {print $4, $6}')
    main=$(printf '%s\n' "$out" | awk '/^main thread CPU/ {print $5, $7}')
    alloc=$(printf '%s\n' "$out" | awk '/^allocations/ {print $2, $4}')
    [ "$status" -eq 0 ] || allocating="$allocating $index"
    set -- $cpu $main $alloc
    printf '| %d | %s | %s | %s | %s | %s | %s | %s |\n' "$index" "$name" "$1" "$2" "$3" "$4" "$5" "$6"
    index=$((index + 1))
done
if [ -n "$allocating" ]; then
    echo "bench-levels: levels allocating after the warm-up:$allocating" >&2
    exit 1
fi
