#!/bin/sh
# tools/check-layers.sh over small trees of its own: each case writes one
# include into an engine and game tree that pass as they are and expects
# the check to pass or fail. Usage: CheckLayersTest.sh <check-layers.sh>
SCRIPT=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failed=0

# tree: a fresh project with one file per layer used below and empty
# pending lists.
tree() {
    rm -rf "$WORK/p"
    mkdir -p "$WORK/p/tools" "$WORK/p/src/core" "$WORK/p/games/Skylume"
    cp "$SCRIPT" "$WORK/p/tools/check-layers.sh"
    : >"$WORK/p/tools/layer-pending.txt"
    : >"$WORK/p/tools/game-layer-pending.txt"
    echo '#include "platform/Logger.h"' >"$WORK/p/src/core/Node.h"
    for f in session/SessionManager bird/Pilot grab/Grabable life/Health creatures/Elder frame/DefaultGame; do
        mkdir -p "$WORK/p/games/Skylume/$(dirname $f)"
        printf '#include "session/SessionManager.h"\n#include "core/Node.h"\n' >"$WORK/p/games/Skylume/$f.h"
    done
    echo '#include "session/GameSymbols.h"' >"$WORK/p/games/Skylume/session/SessionManager.h"
}

# expect CASE PASS|FAIL FILE INCLUDE [PENDING-LINE]: FILE (under the
# project) gains the include; PENDING-LINE joins the game's pending list.
expect() {
    tree
    mkdir -p "$(dirname "$WORK/p/$3")"
    echo "#include \"$4\"" >>"$WORK/p/$3"
    [ -n "$5" ] && echo "$5" >>"$WORK/p/tools/game-layer-pending.txt"
    if sh "$WORK/p/tools/check-layers.sh" "$WORK/p" >"$WORK/out" 2>&1; then got=PASS; else got=FAIL; fi
    if [ "$got" != "$2" ]; then
        echo "FAILED: $1: expected $2, got $got"
        cat "$WORK/out"
        failed=1
    fi
}

expect "a family includes one below it" PASS games/Skylume/life/Health.h bird/Pilot.h
expect "a family includes the session and the engine" PASS games/Skylume/creatures/Elder.h core/Node.h
expect "the frame includes any family" PASS games/Skylume/frame/DefaultGame.h creatures/Elder.h
expect "a family includes one above it" FAIL games/Skylume/bird/Pilot.h life/Health.h
expect "the session includes a family" FAIL games/Skylume/session/SessionManager.h bird/Pilot.h
expect "a family includes the frame" FAIL games/Skylume/creatures/Elder.h frame/DefaultGame.h
expect "a pending include" PASS games/Skylume/grab/Grabable.h life/Health.h "grab/Grabable.h life/Health.h"
expect "a pending line whose include is gone" FAIL games/Skylume/grab/Grabable.h bird/Pilot.h "grab/Grabable.h life/Health.h"
expect "a folder in no layer" FAIL games/Skylume/combat/Hoeschn.h bird/Pilot.h
expect "the engine's core includes a component" FAIL src/core/Node.h components/Box.h
exit $failed
