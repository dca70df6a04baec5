#!/bin/sh
# Fails when a source of the engine or of the game includes a header from a
# layer above its own.
#
# The engine's modules, lowest first; a module may include its own headers
# and those of the modules it lists:
#   platform    src/platform
#   core        src/core, componentsystem, utils, math, memory, input, stats,
#               resources                                   (platform)
#   graphics    src/graphics, ui                            (core, platform)
#   audio       src/audio                                   (core, platform)
#   physics     src/components/geometry, except its component
#               types and list (Path, Mesh, Snap,
#               GeometryTypes)                              (core, platform)
#   components  src/components                              (all of the above)
#   engine      src/*.h, src/*.cpp                          (everything)
#
# The game's families (games/Skylume), lowest first; a family may include
# its own headers, the session, the engine and the families below it:
#   session     session/ and SkylumeTypes.h (the type lists' declarations)
#   bird, hud, grab, wind, life, environment, creatures, fire, menus
#   frame       frame/, main.cpp, SkylumeTypes.cpp          (everything)
# A new folder of the game fails the check until it is given its place here.
#
# Includes still waiting to be taken out of their layer are listed, one
# "file include" pair a line, in tools/layer-pending.txt (the engine's,
# paths under src/) and tools/game-layer-pending.txt (the game's, paths
# under games/Skylume/). The lists only shrink: a line whose include is gone
# fails the check too.
# Usage: tools/check-layers.sh [project-dir]
TOOLS=$(cd "$(dirname "$0")" && pwd)
ROOT=${1:-$TOOLS/..}

# check DIR PENDING SECTION: one grep over the tree, "file:line:text" for
# every quoted include, judged by the layers of SECTION (engine or game).
check() {
    (cd "$1" && grep -rn --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' .) |
        sed 's|^\./||' | sort | awk -F: -v pending="$2" -v section="$3" '
function engineModule(p) {
    if (p ~ /^platform\//) return "platform"
    if (p ~ /^(core|componentsystem|utils|math|memory|input|stats|resources)\//) return "core"
    if (p ~ /^(graphics|ui)\//) return "graphics"
    if (p ~ /^audio\//) return "audio"
    if (p ~ /^components\/geometry\/(Path|Mesh|Snap|GeometryTypes)\./) return "components"
    if (p ~ /^components\/geometry\//) return "physics"
    if (p ~ /^components\//) return "components"
    if (p !~ /\//) return "engine"
    return "unknown"
}
# A game path is named by its folder; anything else it includes is the
# engine (or a library), which every family may use.
function gameModule(p, isFile,    top) {
    if (p == "SkylumeTypes.h") return "session"
    if (p !~ /\//) return isFile ? "frame" : "engine"
    top = p; sub(/\/.*$/, "", top)
    if (top in rank) return top
    return isFile ? "unknown" : "engine"
}
BEGIN {
    while ((getline entry < pending) > 0)
        if (entry !~ /^#/ && entry != "") { skip[entry] = 1; unused[entry] = 1 }
    if (section == "engine") {
        allowed["platform"] = " platform "
        allowed["core"] = " core platform "
        allowed["graphics"] = " graphics core platform "
        allowed["audio"] = " audio core platform "
        allowed["physics"] = " physics core platform "
        allowed["components"] = " components physics graphics audio core platform "
        allowed["engine"] = " engine components physics graphics audio core platform "
    } else {
        # Lowest first.
        n = split("session bird hud grab wind life environment creatures fire menus frame", order, " ")
        below = " engine "
        for (i = 1; i <= n; i++) {
            rank[order[i]] = i
            below = below order[i] " "
            allowed[order[i]] = below
        }
    }
    bad = 0
}
{
    file = $1; line = $2
    text = $0; sub(/^[^:]*:[^:]*:/, "", text)
    inc = text; sub(/^[^"]*"/, "", inc); sub(/".*$/, "", inc)
    if (section == "engine") { from = engineModule(file); to = engineModule(inc) }
    else { from = gameModule(file, 1); to = gameModule(inc, 0) }
    if (from == "unknown") {
        printf "%s: %s is in no layer of tools/check-layers.sh\n", section, file
        bad = 1
    } else if (index(allowed[from], " " to " ") == 0) {
        if ((file " " inc) in skip)
            delete unused[file " " inc]
        else {
            printf "%s:%s: %s (%s) includes \"%s\" (%s), a layer above it\n", file, line, file, from, inc, to
            bad = 1
        }
    }
}
END {
    for (entry in unused) {
        printf "%s: \"%s\" no longer runs up the layers; take its line out\n", pending, entry
        bad = 1
    }
    exit bad
}
'
}

status=0
check "$ROOT/src" "$TOOLS/layer-pending.txt" engine ||
    { echo "check-layers: includes run up the engine's layers (see tools/check-layers.sh)" >&2; status=1; }
check "$ROOT/games/Skylume" "$TOOLS/game-layer-pending.txt" game ||
    { echo "check-layers: includes run up the game's families (see tools/check-layers.sh)" >&2; status=1; }
exit $status
