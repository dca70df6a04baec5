#!/bin/sh
# Fails when an engine source includes a header from a module above its own.
# Modules, lowest first; a module may include its own headers and those of
# the modules it lists:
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
# Includes still waiting to be taken out of their layer are listed, one
# "file include" pair a line, in tools/layer-pending.txt; the list only shrinks.
# Usage: tools/check-layers.sh [src-dir]
TOOLS=$(cd "$(dirname "$0")" && pwd)
SRC=${1:-$TOOLS/../src}
PENDING="$TOOLS/layer-pending.txt"
cd "$SRC" || exit 2
# One grep over the tree: "file:line:text" for every quoted include.
grep -rn --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' . | sed 's|^\./||' | sort | awk -F: -v pending="$PENDING" '
function module(p) {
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
BEGIN {
    while ((getline entry < pending) > 0)
        if (entry !~ /^#/ && entry != "") skip[entry] = 1
    allowed["platform"] = " platform "
    allowed["core"] = " core platform "
    allowed["graphics"] = " graphics core platform "
    allowed["audio"] = " audio core platform "
    allowed["physics"] = " physics core platform "
    allowed["components"] = " components physics graphics audio core platform "
    allowed["engine"] = " engine components physics graphics audio core platform "
    bad = 0
}
{
    file = $1; line = $2
    text = $0; sub(/^[^:]*:[^:]*:/, "", text)
    inc = text; sub(/^[^"]*"/, "", inc); sub(/".*$/, "", inc)
    from = module(file); to = module(inc)
    if (index(allowed[from], " " to " ") == 0 && !((file " " inc) in skip)) {
        printf "%s:%s: %s (%s) includes \"%s\" (%s), a module above it\n", file, line, file, from, inc, to
        bad = 1
    }
}
END { exit bad }
' || { echo "check-layers: includes run up the engine's layers (see tools/check-layers.sh)" >&2; exit 1; }
