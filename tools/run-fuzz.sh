#!/bin/sh
# Builds the libFuzzer targets of fuzz/ with clang in build/fuzz and runs
# each for the given seconds (default 60), one after another, from a seed
# corpus made from data/ and fuzz/seeds/ with its dictionary. Inputs a run
# finds are kept in build/fuzz/corpus/<target>/ for the next run; an input
# that crashes, hangs or runs out of memory is written to
# build/fuzz/findings/ and ends the script with status 1: add it to
# fuzz/regressions/<target>/ once mended, where the test suite replays it.
#   tools/run-fuzz.sh [seconds] [target ...]     (targets: xml scene language font texture shader sound animation outline forcegrid daytime)
# VARNEL_JOBS sets the compile jobs; VARNEL_FUZZ_WORKERS runs that many
# targets at once (default 1). VARNEL_FUZZ_BUILD names a build folder already
# configured with VARNEL_FUZZ (CI passes its build/ci) to use instead.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_EACH=${1:-60}
[ $# -gt 0 ] && shift
TARGETS=${*:-"xml scene language font texture shader sound animation outline forcegrid daytime"}
VARNEL_SETUP_FUZZ=1 "$ROOT/tools/setup-deps.sh"

JOBS=${VARNEL_JOBS:-$(nproc 2>/dev/null || echo 2)}
WORKERS=${VARNEL_FUZZ_WORKERS:-1}
if [ -n "$VARNEL_FUZZ_BUILD" ]; then
    # A build configured with VARNEL_FUZZ already (CI's build/ci): only the
    # targets' own mains are left to compile and link.
    BUILD=$VARNEL_FUZZ_BUILD
else
    BUILD="$ROOT/build/fuzz"
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DVARNEL_FUZZ=ON -DVARNEL_UNITY=ON -DVARNEL_PCH=ON -DVARNEL_BUILD_TESTS=OFF -DVARNEL_BUILD_BENCH=OFF \
        >/dev/null
fi
names=""
for t in $TARGETS; do names="$names fuzz_$t"; done
case " $TARGETS " in *" scene "*) names="$names fuzz_level_dictionary fuzz_level_seeds" ;; esac
cmake --build "$BUILD" -j "$JOBS" --target $names
# The scene target's dictionary: the XML one and the words of level files
# (every registered component type and property name).
if [ -x "$BUILD/fuzz/fuzz_level_dictionary" ] && "$BUILD/fuzz/fuzz_level_dictionary" "$BUILD/level-words.dict" >/dev/null; then
    cat "$ROOT/fuzz/dict/xml.dict" "$BUILD/level-words.dict" | awk '!seen[$0]++' >"$BUILD/level.dict"
fi

# Seeds: the sample data's files of each kind, the hand-made images of
# fuzz/seeds/ and every regression input.
SEEDS="$BUILD/seeds"
rm -rf "$SEEDS"
for t in xml scene language font texture shader sound animation outline forcegrid daytime; do mkdir -p "$SEEDS/$t"; done
find "$ROOT/data" -name '*.xml' -exec cp {} "$SEEDS/xml/" \;
cp "$ROOT"/data/global/fonts/*.xml "$SEEDS/font/"
find "$ROOT/data" -name '*.strings' -exec cp {} "$SEEDS/language/" \;
find "$ROOT/data" "$ROOT/fuzz/seeds/texture" -name '*.png' -o -name '*.jpg' -o -name '*.bmp' -o -name '*.tga' \
    -o -name '*.psd' -o -name '*.hdr' | while read -r f; do cp "$f" "$SEEDS/texture/"; done
# Levels: each registered level's environments, configuration, objects and
# resources in one input, and each environment's files in one.
if [ -x "$BUILD/fuzz/fuzz_level_seeds" ]; then
    "$BUILD/fuzz/fuzz_level_seeds" "$ROOT/data" "$SEEDS/scene" >/dev/null
fi
for v in "$ROOT"/data/global/shaders/*.vsh; do
    name=$(basename "$v" .vsh)
    { printf '<shader name="s" vertexProgram="shader.vsh" fragmentProgram="shader.fsh" tint="vec4" scale="float"/>\000'
      cat "$v"; printf '\000'; cat "${v%.vsh}.fsh"; } >"$SEEDS/shader/$name"
done
# Sounds: every sample sound file whole (1) and streamed (2), and every
# "sound" element of the resource files (0).
for f in $(find "$ROOT/data" -name '*.wav' -o -name '*.ogg' -o -name '*.flac' | sort); do
    name=$(basename "$f")
    { printf '\001'; cat "$f"; } >"$SEEDS/sound/whole-$name"
    { printf '\002'; cat "$f"; } >"$SEEDS/sound/streamed-$name"
done
i=0
for f in $(find "$ROOT/data" -name '*resources.xml' | sort); do
    grep -o '<sound [^>]*>' "$f" | while read -r element; do
        i=$((i + 1))
        { printf '\000'; printf '%s' "$element"; } >"$SEEDS/sound/element-$(basename "$f" .xml)-$i.xml"
    done
done
# Animations: every bundle file of the sample data.
find "$ROOT/data" -path '*/animations/*.xml' -exec cp {} "$SEEDS/animation/" \;
# Force grids: every sample force-grid file with the "cells" of its
# element, and a small text grid.
for f in $(find "$ROOT/data" -name '*.bfg' | sort); do
    level=$(basename "$f" .bfg)
    cells=$(grep -ho '<forcegrid [^>]*cells="[^"]*"' "$ROOT"/data/*/levels/"$level".resources.xml 2>/dev/null \
        | sed 's/.*cells="\([^"]*\)".*/\1/' | head -n 1)
    { printf '\000%s\000' "${cells:-2 2}"; cat "$f"; } >"$SEEDS/forcegrid/binary-$level"
done
printf '\0013 2\000 1 2, 3 4, -0.5 1e2\n(5 6,7 8\n\n 9 10\n' >"$SEEDS/forcegrid/text"
# Day curves: the sample data's six.
cp "$ROOT"/fuzz/seeds/daytime/* "$SEEDS/daytime/"
for t in xml scene language font texture shader sound animation outline forcegrid daytime; do
    [ -d "$ROOT/fuzz/regressions/$t" ] && cp "$ROOT/fuzz/regressions/$t"/* "$SEEDS/$t/" 2>/dev/null || true
done

mkdir -p "$BUILD/findings"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
passed=0
failed=0
count() {
    if [ "$1" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); status=1; fi
}
run() {
    t=$1
    case $t in
    xml | font | shader | animation) dict=xml ;; *) dict=$t ;;
    esac
    # A target without a dictionary of its own (outline) runs without one.
    dictarg=""
    [ -f "$ROOT/fuzz/dict/$dict.dict" ] && dictarg="-dict=$ROOT/fuzz/dict/$dict.dict"
    if [ "$t" = scene ]; then
        dictarg="-dict=$ROOT/fuzz/dict/xml.dict"
        [ -f "$BUILD/level.dict" ] && dictarg="-dict=$BUILD/level.dict"
    fi
    # A level's files together are longer than any one file.
    maxlen=65536
    [ "$t" = scene ] && maxlen=131072
    mkdir -p "$BUILD/corpus/$t"
    "$BUILD/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=3072 -max_len=$maxlen \
        $dictarg -artifact_prefix="$BUILD/findings/$t-" -print_final_stats=1 \
        "$BUILD/corpus/$t" "$SEEDS/$t" >"$BUILD/fuzz-$t.log" 2>&1
}
running=0
pids=""
for t in $TARGETS; do
    run "$t" &
    pids="$pids $!:$t"
    running=$((running + 1))
    if [ "$running" -ge "$WORKERS" ]; then
        for entry in $pids; do
            pid=${entry%%:*}; name=${entry#*:}
            if wait "$pid"; then r=0; else r=$?; fi
            execs=$(grep -h 'stat::number_of_executed_units' "$BUILD/fuzz-$name.log" | awk '{print $2}')
            echo "fuzz_$name: ${execs:-?} runs, exit $r (log: $BUILD/fuzz-$name.log)"
            count $r
        done
        pids=""
        running=0
    fi
done
for entry in $pids; do
    pid=${entry%%:*}; name=${entry#*:}
    if wait "$pid"; then r=0; else r=$?; fi
    execs=$(grep -h 'stat::number_of_executed_units' "$BUILD/fuzz-$name.log" | awk '{print $2}')
    echo "fuzz_$name: ${execs:-?} runs, exit $r (log: $BUILD/fuzz-$name.log)"
    count $r
done
if [ "$status" -ne 0 ]; then
    echo "findings in $BUILD/findings/:"
    ls "$BUILD/findings"
fi
echo "fuzz: $passed passed, $failed failed"
exit $status
