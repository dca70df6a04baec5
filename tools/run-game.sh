#!/bin/sh
# Builds an optimised game and runs it on the bundled data. Arguments go to the
# game (for example level=1).
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/tools/setup-deps.sh"
BUILD="$ROOT/build/release"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVARNEL_BUILD_TESTS=OFF -DVARNEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)" --target skylume
export VARNEL_DATA_DIR="${VARNEL_DATA_DIR:-$ROOT/data}"
exec "$BUILD/games/Skylume/skylume" "$@"
