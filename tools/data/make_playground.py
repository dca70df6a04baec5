#!/usr/bin/env python3
"""Writes the physics playground's objects file, data/Skylume/levels/playground.objects.xml.

The ground is one closed outline: a slab along the bottom with hills on both
sides, a valley between them and a ledge hanging over a notch in the left hill.
The engine cuts it into convex pieces. Crates, a plank, a ghost crate and two
balls are dropped onto it; an icy wedge stands on the right hill. A basin cut
into the right hill's foot holds a soft bush with a pool over it; a box hovers
over the valley's right slope, a platform goes round a loop high on the right
and a bell chimes once when it comes into view. Up in the air hang the
jointed props: a chain of six links from a hook, which two crates fall onto,
a weight on a rope, a crate on a spring and a block pushed along a rail by
its motor. The camera rests on the node "cameraHome" and returns to it when
the pool gives it back.

Run from the repository root: python3 tools/data/make_playground.py
"""

import os

# Counter-clockwise, in world units (the ground node sits at the origin).
GROUND = [
    (-22, -2), (22, -2), (22, 1.5),
    # the basin at the right hill's foot, its right side under the wall
    (20, 1.5), (20, 0), (16, 0),
    # the right hill, from the basin's edge down to the valley
    (16, 3.5), (13, 4.2), (10, 3.0), (7, 1.6), (4, 0.6), (2, 0.0),
    # the valley
    (0, -0.3), (-2, 0.0), (-4, 0.8), (-6, 1.6),
    # the notch under the ledge, the ledge and the left hill's top
    (-8, 1.8), (-8.3, 3.6), (-5.5, 3.8), (-5.3, 4.3), (-8, 4.8), (-11, 5.2),
    (-14, 4.0), (-17, 2.5), (-20, 1.8), (-22, 1.8),
]

# Name, position, rotation and, for crates of another size, the half size.
CRATES = [
    ("crate1", (-12, 9), 0.2, None),
    ("crate2", (-10, 13), -0.4, None),
    ("crate3", (-8, 11), 0.7, None),
    ("crate4", (-5, 16), 1.1, None),
    ("crate5", (-3, 8), 0.0, None),
    ("crate6", (-1, 13), -0.9, (1.1, 1.1)),
    ("crate7", (1, 19), 0.3, None),
    ("crate8", (4, 10), -0.2, (0.5, 0.5)),
    ("crate9", (6, 15), 0.9, None),
    ("crate10", (8, 9), -0.6, (1.2, 0.6)),
    ("crate11", (11, 17), 0.5, None),
    ("crate12", (17, 10), -1.2, None),
]

# Chances of the next music loop after each loop (rows): never the same twice.
LOOP_ORDER = [
    0, 2, 1,
    1, 0, 2,
    2, 1, 0,
]


def fmt(v):
    text = ("%.3f" % v).rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def points(outline):
    return ", ".join("%s %s" % (fmt(x), fmt(y)) for x, y in outline)


def box(hx, hy):
    return points([(-hx, -hy), (hx, -hy), (hx, hy), (-hx, hy)])


def signed_area(outline):
    n = len(outline)
    return 0.5 * sum(outline[i - 1][0] * outline[i][1] - outline[i][0] * outline[i - 1][1] for i in range(n))


def crosses(a1, a2, b1, b2):
    def turn(p, q, r):
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])
    if a1 in (b1, b2) or a2 in (b1, b2):
        return False
    return (turn(a1, a2, b1) > 0) != (turn(a1, a2, b2) > 0) and (turn(b1, b2, a1) > 0) != (turn(b1, b2, a2) > 0)


def check_simple(outline):
    n = len(outline)
    for i in range(n):
        for j in range(i + 1, n):
            if crosses(outline[i], outline[(i + 1) % n], outline[j], outline[(j + 1) % n]):
                raise SystemExit("the ground outline crosses itself at edges %d and %d" % (i, j))


# The basin's inside, between its floor and the hill's edge: the bush fills
# its lower part, the pool lies above the bush.
BASIN = (16, 20)
BUSH_TOP = 1.5
POOL_TOP = 3.3
# The platform's loop, counter-clockwise from its start.
PLATFORM_LOOP = [(15, 20.5), (18, 20.5), (18, 23.5), (15, 23.5)]
# The jointed props hang from hooks: sensors, so that falling props pass them.
CHAIN_HOOK = (-16, 20)
CHAIN_LINKS = 6
LINK_HALF = (0.15, 0.4)
ROPE_HOOK = (-9, 21)
SPRING_HOOK = (8.5, 21)
RAIL = (13, 19)


def hook(name, position, indent="    "):
    return [
        '%s<node name="%s" layer="main" position="%s %s">' % (indent, name, fmt(position[0]), fmt(position[1])),
        '%s    <Box2dBody bodyType="static"/>' % indent,
        '%s    <Path points="%s"/>' % (indent, box(0.3, 0.3)),
        '%s    <Box2dFixture shapeType="polygon" sensor="true" collisionCategory="sensor"/>' % indent,
        '%s    <SpriteRenderer texture="playground" frame="3" size="0.6 0.6"/>' % indent,
    ]


def chain():
    """Each link is a child of the one above, hung at its "pivot" child."""
    lines = ["    <!-- A chain of six links; links of the \"chain\" group pass each other. -->"]
    lines += hook("chainHook", CHAIN_HOOK)
    indent = "        "
    for i in range(1, CHAIN_LINKS + 1):
        # The first link hangs 0.1 below the hook's centre, each next one
        # from the bottom of the one above.
        offset = -0.5 if i == 1 else -2 * LINK_HALF[1]
        lines += [
            '%s<node name="link%d" layer="main" position="0 %s">' % (indent, i, fmt(offset)),
            '%s    <Box2dBody linearDamping="0.8" angularDamping="1"/>' % indent,
            '%s    <Path points="%s"/>' % (indent, box(*LINK_HALF)),
            '%s    <Box2dFixture shapeType="polygon" density="1" friction="0.4" collisionCategory="object"' % indent,
            '%s                  collisionMask="environment object" collisionGroup="chain"/>' % indent,
            '%s    <Box2dRevoluteJoint autoCreate="true" anchorNode="pivot" limitEnabled="true" lowerLimit="-0.5"'
            % indent,
            '%s                        upperLimit="0.5"/>' % indent,
            '%s    <SpriteRenderer texture="playground" frame="3" size="%s %s"/>'
            % (indent, fmt(2 * LINK_HALF[0]), fmt(2 * LINK_HALF[1])),
            '%s    <TickInterpolator/>' % indent,
            '%s    <node name="pivot" position="0 %s"/>' % (indent, fmt(LINK_HALF[1])),
        ]
        indent += "    "
    for i in range(CHAIN_LINKS, 0, -1):
        indent = indent[:-4]
        lines.append("%s</node>" % indent)
    lines.append("    </node>")
    return lines


def jointed_props():
    lines = [""] + chain()
    lines += [
        "    <!-- Two crates fall onto the chain and knock it swinging. -->",
        '    <node name="chainCrate1" ref="crate" position="%s 24" rotation="0.3"/>' % fmt(CHAIN_HOOK[0] + 0.4),
        '    <node name="chainCrate2" ref="crate" position="%s 29" rotation="-0.2"/>' % fmt(CHAIN_HOOK[0] - 0.5),
        "    <!-- A weight on a rope of 4, let go 3 to the side of its hook. -->",
    ]
    lines += hook("ropeHook", ROPE_HOOK)
    lines += [
        '        <node name="ropeWeight" ref="ball" position="3 0">',
        '            <Box2dBody linearDamping="0.8"/>',
        '            <Box2dRopeJoint autoCreate="true" anchorA="0 0" anchorB="0 0" maxLength="4"/>',
        "        </node>",
        "    </node>",
        "    <!-- A crate on a spring of rest length 3 at 2 Hz, let go stretched. -->",
    ]
    lines += hook("springHook", SPRING_HOOK)
    lines += [
        '        <node name="springCrate" ref="crate" position="0 -4.5">',
        '            <Box2dDistanceJoint autoCreate="true" length="3" frequency="2" dampingRatio="0.1"/>',
        "        </node>",
        "    </node>",
        "    <!-- A block that its motor pushes 4 along the rail, to the rail's end. -->",
    ]
    lines += hook("rail", RAIL)
    lines += [
        "        <!-- The rail the block runs along, drawn behind it. -->",
        '        <node name="railBar" layer="main" position="2 0">',
        '            <SpriteRenderer texture="playground" frame="3" size="5.2 0.2" layerZ="4"/>',
        "        </node>",
        '        <node name="railBlock" ref="crate">',
        '            <Box2dPrismaticJoint autoCreate="true" limitEnabled="true" lowerLimit="0" upperLimit="4"',
        '                                 motorEnabled="true" motorSpeed="1.5" maxMotorForce="200"/>',
        "        </node>",
        "    </node>",
    ]
    return lines


def main():
    check_simple(GROUND)
    half_w = (BASIN[1] - BASIN[0]) / 2
    bush_x = BASIN[0] + half_w
    # A gap above the bush: a crate resting on the basin's floor has left it.
    pool_half = (POOL_TOP - BUSH_TOP - 0.1) / 2
    pool_y = POOL_TOP - pool_half
    assert signed_area(GROUND) > 0, "the ground outline runs counter-clockwise"
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        "<!-- Written by tools/data/make_playground.py. The physics playground: a",
        "     hilly ground with a valley and an overhanging ledge between two walls;",
        "     crates tumble down the hills into the valley, a bouncy ball bounces, a",
        "     crate slides down an icy wedge and a ghost crate falls through the",
        "     others onto the ground, while a spawner drops a crate every 5 seconds",
        "     that goes again 12 seconds later. Crates falling into the basin on",
        "     the right splash into the pool, which takes the camera while anything",
        "     is inside, and sink through the soft bush below it; a box held in the",
        "     air springs back when hit; a platform carries a crate round a loop;",
        "     a bell chimes one second after the level starts. Music plays while",
        "     the node \"music\" is in view. -->",
        "<objects>",
        "    <!-- The wind: an updraft over the valley, a swirl beside the right wall. -->",
        '    <node name="forceGrid">',
        '        <ForceGrid cellSize="1" resourceName="playgroundWind"/>',
        "    </node>",
        "    <!-- Path finding over unit cells. -->",
        '    <node name="collisionGrid">',
        '        <CollisionGrid cellSize="1"/>',
        "        <AStar/>",
        "    </node>",
        "    <!-- Dense, slow to fly through; nothing collides with it. -->",
        '    <node name="bush" position="0 1">',
        '        <Box2dBody bodyType="static"/>',
        '        <Path points="%s"/>' % box(2, 1),
        '        <Box2dFixture shapeType="polygon" sensor="true" collisionCategory="sensor"/>',
        '        <Terrain cost="150"/>',
        "    </node>",
        "    <!-- The updraft's course. -->",
        '    <node name="updraft" position="0 12">',
        '        <Path points="0 -10, 0.5 0, 0 10" closed="false"/>',
        '        <Stream streamType="up" force="4" lineWidth="12"/>',
        "    </node>",
        "",
        "    <!-- The camera's resting place: the view the level opens on, which",
        "         the camera goes back to when the pool gives it back. -->",
        '    <node name="cameraHome" position="0 9"/>',
        "",
        "    <!-- One closed outline, cut into convex pieces by the engine and filled",
        "         in earth brown, with a line of grass along its top. -->",
        '    <node name="ground" ref="groundBlock" position="0 0">',
        '        <Path points="%s"/>' % points(GROUND),
        '        <FilledPathRenderer blendColor="0.45 0.32 0.2 1" layerZ="6"/>',
        '        <OutlinePathRenderer blendColor="0.35 0.7 0.25 1" layerZ="7"/>',
        "    </node>",
        '    <node name="wallLeft" ref="wallBlock" position="-21 9">',
        '        <Path points="%s"/>' % box(1, 9),
        '        <SpriteRenderer size="2 18"/>',
        "    </node>",
        '    <node name="wallRight" ref="wallBlock" position="21 9">',
        '        <Path points="%s"/>' % box(1, 9),
        '        <SpriteRenderer size="2 18"/>',
        "    </node>",
        "    <!-- Nothing holds on this wedge: its friction is 0. -->",
        '    <node name="icyRamp" ref="icyRamp" position="0 0">',
        '        <Path points="%s"/>' % points([(9, 4.2), (16, 4.2), (16, 7.7)]),
        '        <FilledPathRenderer blendColor="0.75 0.9 1 1" layerZ="6"/>',
        "    </node>",
        "",
    ]
    for name, (x, y), rotation, half in CRATES:
        head = '    <node name="%s" ref="crate" position="%s %s" rotation="%s"' % (name, fmt(x), fmt(y), fmt(rotation))
        if half is None:
            lines.append(head + "/>")
            continue
        lines.append(head + ">")
        lines.append('        <Path points="%s"/>' % box(*half))
        lines.append('        <SpriteRenderer size="%s %s"/>' % (fmt(2 * half[0]), fmt(2 * half[1])))
        lines.append("    </node>")
    lines += [
        '    <node name="slider" ref="crate" position="14.6 8.1" rotation="0.464"/>',
        '    <node name="plank" ref="plank" position="-13 8" rotation="0.15"/>',
        '    <node name="ghost" ref="ghostCrate" position="-3 20" rotation="0.3"/>',
        '    <node name="ball" ref="ball" position="2 20" rotation="0.4"/>',
        '    <node name="bouncyBall" ref="bouncyBall" position="-19.2 16"/>',
    ]
    lines += jointed_props()
    lines += [
        "",
        "    <!-- Drops a crate from above the valley right after the level has",
        "         loaded and every 5 game seconds after; each crate goes 12 seconds",
        "         after it appeared. -->",
        '    <node name="crateSpawner" position="0 22">',
        '        <Spawner templateName="crate" interval="5" lifeTime="12"/>',
        "    </node>",
        "",
        "    <!-- The bush in the basin: crates sink into it after one hard touch",
        "         and come to rest on the basin's floor. It and the pool over it",
        "         are drawn over every crate (the crates' layerZ is 8), so a",
        "         crate inside them always shows through the same way. -->",
        '    <node name="softBush" position="%s %s" layer="main">' % (fmt(bush_x), fmt(BUSH_TOP / 2)),
        '        <Box2dBody bodyType="static"/>',
        '        <Path points="%s"/>' % box(half_w, BUSH_TOP / 2),
        '        <Box2dFixture shapeType="polygon" collisionCategory="environment"/>',
        "        <SoftCollision numHardCollisions=\"1\"/>",
        '        <SpriteRenderer texture="playground" frame="2" size="%s %s" blendColor="0.35 0.75 0.3 1"'
        ' layerZ="10"/>' % (fmt(2 * half_w), fmt(BUSH_TOP)),
        "    </node>",
        "    <!-- The pool over the bush: a sensor that splashes for whatever falls",
        "         in and draws the camera close while anything is inside. -->",
        '    <node name="pool" position="%s %s" layer="main">' % (fmt(bush_x), fmt(pool_y)),
        '        <Box2dBody bodyType="static"/>',
        '        <Path points="%s"/>' % box(half_w, pool_half),
        '        <Box2dFixture shapeType="polygon" collisionCategory="environment" collisionMask="object player"/>',
        "        <Trigger/>",
        '        <SpriteRenderer texture="playground" frame="2" size="%s %s" blendColor="0.25 0.5 1 0.55"'
        ' layerZ="11"/>' % (fmt(2 * half_w), fmt(2 * pool_half)),
        '        <SoundEvent sound="splash" playEvent="onEnter" soundType="environment" volume="0.7"/>',
        '        <ControlCamera focus="true" focusFactor="0.3" zoomRange="3 12"/>',
        "    </node>",
        '    <node name="poolCrate" ref="crate" position="19 14" rotation="0.3"/>',
        "",
        "    <!-- A box held in the air: crate9 lands on it, and it springs back to",
        "         its place. -->",
        '    <node name="hoverBox" position="6.5 7.5" layer="main">',
        '        <Box2dBody bodyType="dynamic" fixedRotation="true"/>',
        '        <Path points="%s"/>' % box(0.75, 0.75),
        '        <Box2dFixture shapeType="polygon" density="0.05" collisionCategory="object"',
        '                      collisionMask="environment object player"/>',
        '        <SpriteRenderer texture="playground" frame="0" size="1.5 1.5" blendColor="1 0.8 0.45 1"/>',
        '        <MoveTo forceFactor="2"/>',
        "    </node>",
        "",
        "    <!-- A platform going round a loop high on the right, with a crate riding",
        "         it: a dynamic body that gravity leaves alone (forces do nothing to",
        "         a kinematic one), damped so that it keeps an even pace, and rough",
        "         so that the crate rides along. The mover",
        "         reads the node's position, so the node takes the pose of every",
        "         tick (no tick interpolator). -->",
        '    <node name="platformTrack">',
        '        <Path points="%s" autoCenter="false"/>' % points(PLATFORM_LOOP),
        "    </node>",
        '    <node name="platform" position="%s %s" layer="main">' % (fmt(PLATFORM_LOOP[0][0]), fmt(PLATFORM_LOOP[0][1])),
        '        <Box2dBody bodyType="dynamic" gravityScale="0" linearDamping="5" fixedRotation="true"/>',
        '        <Path points="%s"/>' % box(1.5, 0.25),
        '        <Box2dFixture shapeType="polygon" density="1" friction="0.8" collisionCategory="environment"/>',
        '        <SpriteRenderer texture="playground" frame="3" size="3 0.5"/>',
        '        <MoveAlongPath pathNodeName="platformTrack" speed="20"/>',
        "    </node>",
        "    <!-- The rider: a light crate without the template's knocks, which",
        "         would clatter at every turn of the loop. -->",
        '    <node name="riderCrate" position="%s %s" layer="main">'
        % (fmt(PLATFORM_LOOP[0][0]), fmt(PLATFORM_LOOP[0][1] + 1.02)),
        '        <Box2dBody bodyType="dynamic"/>',
        '        <Path points="%s"/>' % box(0.75, 0.75),
        '        <Box2dFixture shapeType="polygon" density="0.2" friction="0.6" collisionCategory="object"',
        '                      collisionMask="environment object player"/>',
        '        <SpriteRenderer texture="playground" frame="0" size="1.5 1.5"/>',
        "        <TickInterpolator/>",
        "    </node>",
        "",
        "    <!-- In view from the start (even while the camera is close on the pool):",
        "         a chime one second after the level starts. -->",
        '    <node name="bell" position="0 12">',
        '        <CameraTriggered cameraFactor="4" eventDelayTimes="1 0"/>',
        '        <SoundEvent sound="chime" playEvent="onScreenEntered" soundType="environment" volume="0.6"/>',
        "    </node>",
        "",
        "    <!-- A cave's echo for the master reverb: off as the level loads; level",
        "         logic switches it on and off through \"switchOn\" and \"switchOff\". -->",
        '    <node name="caveEcho">',
        '        <ReverbMasterEffect dryLevel="1" wetLevel="1.2" room="0.6" decayTime="2.8" delay="0.03"',
        '                            diffusion="0.9" density="1"/>',
        "    </node>",
        "",
        "    <!-- The music, on a node high over the left hill: the introduction leads",
        "         in while the node comes into view, then the three loops follow in an",
        "         order their chain draws (never one twice in a row); when the view",
        "         leaves the node the ending follows the loop that plays. -->",
        '    <node name="music" position="-16 14">',
        "        <CameraTriggered/>",
        '        <MusicChunkTransitioned startEvent="onScreenEntered" stopEvent="onScreenLeft"',
        '                                loops="musicLoop1, musicLoop2, musicLoop3" loopLength="4"',
        '                                inTransition="musicIntro" outTransition="musicOutro"',
        '                                transitionsLength="2 1" volume="0.6" markovChain="loopOrder"/>',
        '        <MarkovChainComponent name="loopOrder" weights="%s"/>' % ", ".join(fmt(w) for w in LOOP_ORDER),
        "    </node>",
        "</objects>",
        "",
    ]
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    path = os.path.join(root, "data", "Skylume", "levels", "playground.objects.xml")
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
