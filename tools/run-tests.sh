#!/bin/sh
# Builds the engine, the game and the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs every test. Tests that open a window
# run under Xvfb when no display is set. Extra arguments go to ctest
# (for example -L gl or -LE gl). Benchmarks and fuzz targets are not built.
#
# The engine's modules are shared libraries here, so touching one source
# relinks its module and no test program. VARNEL_CI=1 builds as CI does, in
# build/ci: static modules, warnings as errors, unity build and precompiled
# headers, compiled by clang with the fuzzer's instrumentation as well, so the
# same build also gives the fuzz targets (tools/run-fuzz.sh). Each phase
# prints its wall time.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
JOBS=${VARNEL_JOBS:-$(nproc 2>/dev/null || echo 2)}

now() { date +%s.%N; }
T0=$(now)
phase() {
    t=$(now)
    awk -v n="$1" -v a="$T0" -v b="$t" 'BEGIN { printf "phase %-9s %7.1f s\n", n, b - a }'
    T0=$t
}

if [ -n "$VARNEL_CI" ]; then
    VARNEL_SETUP_FUZZ=1 "$ROOT/tools/setup-deps.sh"
else
    "$ROOT/tools/setup-deps.sh"
fi
phase install

if [ -n "$VARNEL_CI" ]; then
    BUILD="$ROOT/build/ci"
    # One clang build serves the tests and the fuzz targets: the libraries
    # carry the fuzzer's coverage instrumentation (inert without libFuzzer),
    # so the fuzz targets link the very libraries the tests ran and CI
    # compiles the engine once (tools/run-fuzz.sh with VARNEL_FUZZ_BUILD).
    export CC=clang CXX=clang++
    MODE="-DVARNEL_WERROR=ON -DVARNEL_UNITY=ON -DVARNEL_PCH=ON -DVARNEL_FUZZ=ON"
    # Line tables are all a sanitizer's report needs, at three quarters of
    # the compile time of full debug information.
    DEBUG_FLAGS="-O1 -g1"
else
    BUILD="$ROOT/build/test"
    MODE="-DVARNEL_WERROR=OFF -DVARNEL_UNITY=OFF -DVARNEL_PCH=OFF -DVARNEL_SHARED=ON"
    DEBUG_FLAGS="-O1 -g"
fi
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARNEL_SANITIZE=ON \
    -DVARNEL_BUILD_TESTS=ON -DVARNEL_BUILD_BENCH=OFF $MODE \
    -DCMAKE_CXX_FLAGS_DEBUG="$DEBUG_FLAGS" >/dev/null
phase configure
cmake --build "$BUILD" -j "$JOBS"
phase build

XVFB_PID=""
cleanup() { [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true; }
trap cleanup EXIT INT TERM
. "$ROOT/tools/xvfb.sh"
start_xvfb

# Tests keep their log and documents inside the build tree; no sound device.
export XDG_DOCUMENTS_DIR="$BUILD/documents"
export ALSOFT_DRIVERS=null
export VARNEL_DATA_DIR="$ROOT/data"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$ROOT/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$BUILD"
# The suites labelled gl hold the display's lock, so they run one at a time
# (SFML aborts when it cannot connect) beside the others.
status=0
if [ $# -eq 0 ]; then
    # Without windows some renderer faults go unseen: finding none is an error.
    if [ "$(ctest -N -L gl 2>/dev/null | sed -n 's/^Total Tests: *//p')" = 0 ]; then
        echo "No test labelled gl was found"
        status=1
    fi
    ctest --output-on-failure -j "$JOBS" --no-tests=error || status=$?
else
    ctest --output-on-failure -j "$JOBS" "$@" || status=$?
    # Some renderer and material faults show only in a window: say so when
    # the arguments left window tests out.
    count() { ctest -N "$@" 2>/dev/null | sed -n 's/^Total Tests: *//p'; }
    all=$(count -L gl)
    ran=$(count "$@" -L gl)
    if [ -n "$all" ] && [ "${ran:-0}" -lt "$all" ]; then
        echo "Window tests skipped: $((all - ${ran:-0})) of $all tests labelled gl did not run" \
            "(tools/run-tests.sh without arguments, as CI runs it, or with -L gl runs them)."
    fi
fi
phase tests
exit $status
