#!/usr/bin/env python3
"""Writes the files of the game's registered levels and of their environments.

    python3 tools/data/make_levels.py [data-folder]

One table, LEVELS, lists every registered level in index order with its mode,
its environment list and so its landscape, as the game registers them
(games/Skylume/frame/DefaultGame.cpp). From it the script writes, for every
short name, "levels/<name>.resources.xml" (empty: the environments hold
the textures; every level has the file all the same), "levels/<name>.config.xml" (the camera "camera1", and "camera2"
for split-screen levels) and "levels/<name>.objects.xml" (a ground outline
under a static body, the caption on the interface layer, whose text the
game sets to the entered level's full name and index), and the files of the
environments that have content. Several modes share a short name
("mp_summit" serves Domination, King and Tag): one file serves them all,
since the loader reads level files by the short name alone.

Per-level values (camera frames, later "pedestalLevel" and "shardsInArea")
belong in level files: the first file of a load that defines an entry wins,
and the environments are read before the level.

Later additions to the levels extend this script rather than the XML it
writes. Left alone: "gameIntro" (hand-written), and "test_particles", whose
files come with the particle test level. The sample levels of the engine's
features (Test.playground, the Showcase group) have their own files.

Everything is computed from the table, so the output is the same bytes on
every run.
"""

import os
import sys

# ---------------------------------------------------------------- tables

# The environment lists, in the order the game hands them to its levels.
ENVIRONMENT_LISTS = {
    "menu": ["menu", "hud", "environment", "env.tutorial", "singlescreen"],
    "tutorial": ["buttons", "game", "singleplayer", "environment", "env.tutorial", "hud", "creatures",
                 "singlescreen"],
    "forestCampaign": ["buttons", "game", "singleplayer", "environment", "creatures", "env.forst", "hud",
                       "singlescreen"],
    "karstCampaign": ["buttons", "game", "singleplayer", "environment", "creatures", "env.karst", "hud",
                      "singlescreen"],
    "forestMultiplayer": ["game", "multiplayer", "multiRespawn", "environment", "creatures", "env.forst", "hud",
                          "singlescreen"],
    "karstMultiplayer": ["game", "multiplayer", "multiRespawn", "environment", "creatures", "env.karst", "hud",
                         "singlescreen"],
    "frostMultiplayer": ["game", "multiplayer", "multiRespawn", "environment", "creatures", "env.frost", "hud",
                         "singlescreen"],
    "forestPetrify": ["game", "multiplayer", "ruridur", "environment", "creatures", "env.forst", "hud",
                      "splitscreen"],
}

# Index order: (mode, short name, environment list).
LEVELS = [
    ("Menu", "gameIntro", "menu"),
    ("Campaign", "sp_tut_pedestal", "tutorial"),
    ("Campaign", "sp_forst_pedestalDark", "forestCampaign"),
    ("Campaign", "sp_forst_pedestal", "forestCampaign"),
    ("Campaign", "ThanksForPlaying", "forestCampaign"),
    ("Campaign", "sp_lakeside", "forestCampaign"),
    ("Campaign", "sp_carpDive", "karstCampaign"),
    ("Campaign", "hoeschn", "forestCampaign"),
    ("Campaign", "sp_karst_hole", "karstCampaign"),
    ("Campaign", "sp_karst_waterfalls", "karstCampaign"),
    ("Campaign", "sp_karst_subpeak", "karstCampaign"),
    ("Campaign", "sp_karst_gaiss", "karstCampaign"),
    ("Campaign", "sp_karst_gorge", "karstCampaign"),
    ("Campaign", "sp_karst_ascend", "karstCampaign"),
    ("Campaign", "sp_tut_age", "tutorial"),
    ("Campaign", "sp_tut_flight", "tutorial"),
    ("Campaign", "sp_tut_nature", "tutorial"),
    ("Campaign", "sp_forst_wind", "forestCampaign"),
    ("Campaign", "sp_forst_daw", "forestCampaign"),
    ("Campaign", "sp_forst_storm", "forestCampaign"),
    ("Campaign", "sp_forst_fog", "forestCampaign"),
    ("Ruridur", "mp_4stone", "forestPetrify"),
    ("Ruridur", "mp_eight", "forestPetrify"),
    ("Campaign", "test_flight", "forestCampaign"),
    ("Campaign", "test_particles", "forestCampaign"),
    ("Campaign", "test_pedestal", "forestCampaign"),
    ("Campaign", "dropGorge", "forestCampaign"),
    ("Campaign", "test_life", "forestCampaign"),
    ("Menu", "mainMenu", "menu"),
    ("Tag", "mp_doublepit", "karstMultiplayer"),
    ("Domination", "mp_summit", "frostMultiplayer"),
    ("King", "mp_summit", "frostMultiplayer"),
    ("Tag", "mp_summit", "frostMultiplayer"),
    ("Domination", "mp_tree", "forestMultiplayer"),
    ("Tag", "mp_tree", "forestMultiplayer"),
    ("Domination", "mp_valley", "karstMultiplayer"),
    ("King", "mp_valley", "karstMultiplayer"),
    ("Tag", "mp_valley", "karstMultiplayer"),
    ("Campaign", "pathFinding", "forestCampaign"),
    ("Campaign", "demo", "forestCampaign"),
    ("Campaign", "copyPasteKarst", "karstCampaign"),
    ("Campaign", "sp_karst_pedestal", "karstCampaign"),
    ("Campaign", "sp_karst_flowStone", "karstCampaign"),
]

# Files this script leaves to others.
LEFT_ALONE = {"gameIntro", "test_particles"}

# Landscape of each landscape environment: its texture (tools/data/make_images.py)
# and the colour of the ground in front of it.
LANDSCAPES = {
    "env.forst": ("landscapeForst", "landscapeForst.png", (0.24, 0.36, 0.16)),
    "env.karst": ("landscapeKarst", "landscapeKarst.png", (0.36, 0.35, 0.34)),
    "env.frost": ("landscapeFrost", "landscapeFrost.png", (0.78, 0.84, 0.93)),
    "env.tutorial": ("landscapeTutorial", "landscapeTutorial.png", (0.28, 0.20, 0.28)),
}

# The view every level starts with: 240 x 135 units at zoom 1, as the intro.
VIEW = (240, 135)

# Player views: one over the whole window, or two side by side.
SCREENS = {
    "singlescreen": [("camera1", "0 0 1 1")],
    "splitscreen": [("camera1", "0 0 0.5 1"), ("camera2", "0.5 0 0.5 1")],
}

# The player's bird, a hoopoe in parts (tools/data/make_images.py, "birdParts":
# 0 torso, 1 head, 2 neck, 3 leg, 4 to 7 the wing raised, spread, beaten
# down and folded). Bones: (name, position, sprite frame, layerZ, joint limits).
BIRD_SIZE = 12
BIRD_BONES = [
    ("wingBack", (-0.3, 0.9), 5, 1, (-1.2, 1.2)),
    ("legBack", (-0.8, -1.6), 3, 1, (-0.9, 0.6)),
    ("legFront", (0.6, -1.6), 3, 3, (-0.9, 0.6)),
    ("neck", (3.2, 0.8), 2, 3, (-0.5, 0.5)),
    ("head", (5.0, 2.0), 1, 4, (-0.7, 0.7)),
    ("wingFront", (0.0, 0.6), 5, 5, (-1.2, 1.2)),
]

# The bird's 26 states, each with its pose: the wing frame and the target
# angle (radians) of every bone's joint.
POSES = {
    "spread": (5, {"wingBack": 0.1, "wingFront": 0.0, "legBack": -0.6, "legFront": -0.5, "neck": 0.1, "head": 0.0}),
    "raised": (4, {"wingBack": 0.3, "wingFront": 0.2, "legBack": -0.6, "legFront": -0.5, "neck": 0.2, "head": 0.1}),
    "beaten": (6, {"wingBack": -0.2, "wingFront": -0.3, "legBack": -0.6, "legFront": -0.5, "neck": 0.0, "head": -0.1}),
    "folded": (7, {"wingBack": 0.0, "wingFront": 0.0, "legBack": -0.8, "legFront": -0.8, "neck": -0.3, "head": -0.4}),
    "stance": (7, {"wingBack": 0.0, "wingFront": 0.0, "legBack": 0.0, "legFront": 0.0, "neck": 0.3, "head": 0.2}),
    "limp": (5, {"wingBack": -0.8, "wingFront": -0.9, "legBack": 0.4, "legFront": 0.3, "neck": -0.4, "head": -0.6}),
}
BIRD_STATES = [
    ("alive", "spread"), ("activeFlight", "spread"), ("fly", "spread"), ("buildupFlap", "raised"),
    ("doTheFlap", "beaten"), ("finishFlap", "spread"), ("nosedive", "folded"), ("skydive", "folded"),
    ("dash", "folded"), ("buildupDash", "raised"), ("stunned", "limp"), ("idleAir", "spread"),
    ("idleGround", "stance"), ("springLocked", "stance"), ("burn", "limp"), ("underWater", "folded"),
    ("waterflap", "beaten"), ("buildupWaterflap", "raised"), ("waterDamage", "limp"), ("grab", "raised"),
    ("skygrab", "folded"), ("watergrab", "raised"), ("bigFishGrabbing", "beaten"), ("grabbed", "limp"),
    ("grabbedGrab", "raised"), ("dead", "limp"),
]

# ---------------------------------------------------------------- helpers


def fmt(v):
    text = ("%.3f" % v).rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def colour(rgb, alpha=1.0):
    return " ".join(fmt(c) for c in rgb + (alpha,))


def landscape_of(list_name):
    for environment in ENVIRONMENT_LISTS[list_name]:
        if environment in LANDSCAPES:
            return environment
    raise ValueError("no landscape in " + list_name)


def screen_of(list_name):
    for environment in ENVIRONMENT_LISTS[list_name]:
        if environment in SCREENS:
            return environment
    raise ValueError("no screen environment in " + list_name)


def seed_of(name):
    # A stable number per level name (not Python's salted hash).
    h = 2166136261
    for ch in name.encode("ascii"):
        h = ((h ^ ch) * 16777619) & 0xFFFFFFFF
    return h


def wave(seed, i):
    # A value in [0, 1) for step i of the level's ground.
    h = (seed ^ (i * 2654435761)) & 0xFFFFFFFF
    h = ((h ^ (h >> 15)) * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 3266489917) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65536.0


def ground_outline(name):
    """Counter-clockwise outline: the bottom edge, then the surface from right
    to left, rolling between 45 and 25 units below the view's centre."""
    if name == "test_flight":
        # A valley between two cliffs, open sky above.
        return [(-140, -75), (140, -75), (140, 20), (100, 20), (95, -40), (-95, -40), (-100, 10), (-140, 10)]
    if name == "test_pedestal":
        return PEDESTAL_GROUND
    seed = seed_of(name)
    half_width, bottom = 140, -75
    steps = 14
    points = [(-half_width, bottom), (half_width, bottom)]
    for i in range(steps, -1, -1):
        x = -half_width + 2 * half_width * i / steps
        y = -45 + 20 * wave(seed, i)
        points.append((x, y))
    return points


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    print("wrote %s" % path)


HEADER = '<?xml version="1.0" encoding="UTF-8"?>\n'

# ---------------------------------------------------------------- environments


def environment_files():
    """{environment: {suffix: text}} for the environments that have content."""
    files = {}
    files["environment"] = {
        "resources": HEADER + "<!-- Written by tools/data/make_levels.py. The sky every level shares. -->\n"
        "<resources>\n    <texture name=\"sky\" filename=\"sky.png\"/>\n</resources>\n",
        "objects": HEADER + "<!-- Written by tools/data/make_levels.py. The evening sky behind every level. -->\n"
        "<objects>\n    <node name=\"sky\" layer=\"backParallax10\">\n"
        "        <SpriteRenderer texture=\"sky\" size=\"250000 140625\"/>\n    </node>\n</objects>\n",
    }
    for environment, (texture, filename, _) in sorted(LANDSCAPES.items()):
        files[environment] = {
            "resources": HEADER + "<!-- Written by tools/data/make_levels.py. -->\n<resources>\n"
            "    <texture name=\"%s\" filename=\"%s\"/>\n</resources>\n" % (texture, filename),
            # On a layer at parallax 0.5 positions and sizes show at half
            # their world values: 300 x 112.5 on screen, its foot at the
            # view's bottom edge.
            "objects": HEADER + "<!-- Written by tools/data/make_levels.py. The landscape behind the "
            "level's ground. -->\n<objects>\n    <node name=\"landscape\" layer=\"backParallax05\" "
            "position=\"0 -23\">\n        <SpriteRenderer texture=\"%s\" size=\"600 225\"/>\n    </node>\n"
            "</objects>\n" % texture,
        }
    for environment, cameras in sorted(SCREENS.items()):
        lines = [HEADER, "<!-- Written by tools/data/make_levels.py. Where each player view lies in the window; "
                 "the levels give the views' frames. -->\n<config>\n"]
        for camera, viewport in cameras:
            lines.append("    <%s>\n        <viewPort value=\"%s\"/>\n    </%s>\n" % (camera, viewport, camera))
        lines.append("</config>\n")
        files[environment] = {"config": "".join(lines)}
    files["hud"] = {
        "templates": HEADER + "<!-- Written by tools/data/make_levels.py. -->\n<templates>\n"
        "    <!-- The level's caption at the top of the screen, on the interface layer (1920 x 1080\n"
        "         design units); the game writes the entered level's full name and index. -->\n"
        "    <node templateName=\"levelCaption\" layer=\"UI\" position=\"960 1030\">\n"
        "        <BitmapFontLabel font=\"defaultFont\" centered=\"true\" text=\"\"/>\n    </node>\n"
        "</templates>\n",
    }
    files["game"] = {
        "resources": HEADER + "<!-- Written by tools/data/make_levels.py. The player's bird: its parts and "
        "its animation bundle. -->\n<resources>\n"
        "    <texture name=\"birdParts\" filename=\"birdParts.png\" cols=\"4\" rows=\"2\"/>\n"
        "    <animation name=\"bird\" bundle=\"bird\"/>\n</resources>\n",
        "templates": player_template(),
    }
    # Shards, the beacon and the pedestal's ring, beside the bird.
    files["game"]["resources"] = files["game"]["resources"].replace("</resources>\n", GRAB_RESOURCES + "</resources>\n")
    files["game"]["templates"] = files["game"]["templates"].replace("</templates>\n", grab_templates() + "</templates>\n")
    return files


def player_template():
    """The player's bird: intent, input and state machine on the root with
    its body and animation controller; six jointed bones, each turned to the
    state's pose by its joint's motor, the wings also showing the state's
    wing frame."""
    lines = [HEADER, "<!-- Written by tools/data/make_levels.py. -->\n<templates>\n"]
    lines.append("    <!-- The player's bird. Until the flying movement carries it, it hangs where it\n"
                 "         starts (no gravity on its body). -->\n")
    lines.append("    <node templateName=\"player\" layer=\"main\">\n")
    lines.append("        <Pilot/>\n")
    lines.append("        <PlayerInput characterID=\"0\"/>\n")
    lines.append("        <BirdStateMachine/>\n")
    lines.append("        <Box2dBody bodyType=\"dynamic\" gravityScale=\"0\" fixedRotation=\"true\"/>\n")
    lines.append("        <Path points=\"2.2 0, 0 2.2, -2.2 0, 0 -2.2\"/>\n")
    lines.append("        <Box2dFixture name=\"torsoMain\" shapeType=\"circle\" density=\"1\" friction=\"0.4\"/>\n")
    lines.append("        <SpriteRenderer texture=\"birdParts\" frame=\"0\" size=\"%s %s\" layerZ=\"2\"/>\n"
                 % (BIRD_SIZE, BIRD_SIZE))
    lines.append("        <NodeAnimator targetType=\"Physics\"/>\n")
    lines.append("        <AnimationController bundleName=\"bird\"/>\n")
    for name, (x, y), frame, layer_z, (lower, upper) in BIRD_BONES:
        lines.append("        <node name=\"%s\" position=\"%s %s\">\n" % (name, fmt(x), fmt(y)))
        lines.append("            <Box2dBody bodyType=\"dynamic\" gravityScale=\"0\" angularDamping=\"4\"/>\n")
        lines.append("            <Path points=\"-0.3 -0.3, 0.3 -0.3, 0.3 0.3, -0.3 0.3\"/>\n")
        lines.append("            <Box2dFixture shapeType=\"polygon\" density=\"0.2\" sensor=\"true\"/>\n")
        lines.append("            <Box2dRevoluteJoint name=\"animation\" autoCreate=\"true\" anchorNode=\"pivot\" "
                     "motorEnabled=\"true\" maxMotorTorque=\"200\" limitEnabled=\"true\" lowerLimit=\"%s\" "
                     "upperLimit=\"%s\"/>\n" % (fmt(lower), fmt(upper)))
        lines.append("            <SpriteRenderer texture=\"birdParts\" frame=\"%d\" size=\"%s %s\" layerZ=\"%d\"/>\n"
                     % (frame, BIRD_SIZE, BIRD_SIZE, layer_z))
        if name.startswith("wing"):
            lines.append("            <NodeAnimator targetType=\"Sprite\"/>\n")
        lines.append("            <NodeAnimator targetType=\"Physics\"/>\n")
        lines.append("            <node name=\"pivot\"/>\n")
        lines.append("        </node>\n")
    lines.append("    </node>\n</templates>\n")
    return "".join(lines)


def bird_bundle():
    """The animation bundle "bird": for every state, the target angle of each
    bone's joint and the wings' frame (the members are named
    "bird.<bone>.any.<state>.<type>")."""
    lines = [HEADER, "<!-- Written by tools/data/make_levels.py. The player's bird by bone and state: each\n"
             "     bone's joint turns to the state's pose (radians), the wings show the state's frame\n"
             "     of \"birdParts\" (4 raised, 5 spread, 6 beaten down, 7 folded). -->\n<animations>\n"]
    for state, pose in BIRD_STATES:
        frame, angles = POSES[pose]
        lines.append("    <!-- %s: %s -->\n" % (state, pose))
        for name, _, _, _, (lower, upper) in BIRD_BONES:
            lines.append("    <animation nodeName=\"%s\" state=\"%s\" type=\"Physics\">\n" % (name, state))
            for index in (0, 6):
                lines.append("        <keyframe index=\"%d\" target=\"%s\" limits=\"%s %s\" limitEnabled=\"true\" "
                             "maxMotorTorque=\"200\"/>\n" % (index, fmt(angles[name]), fmt(lower), fmt(upper)))
            lines.append("    </animation>\n")
            if name.startswith("wing"):
                lines.append("    <animation nodeName=\"%s\" state=\"%s\" type=\"Sprite\">\n" % (name, state))
                lines.append("        <keyframe index=\"0\" frame=\"%d\"/>\n" % frame)
                lines.append("        <keyframe index=\"1\" frame=\"%d\"/>\n" % frame)
                lines.append("    </animation>\n")
    lines.append("</animations>\n")
    return "".join(lines)


# ---------------------------------------------------------------- shards, beacon, pedestal

# "shardParts" (tools/data/make_images.py): 0 shard, 1 ring triangle's outline,
# 2 lit triangle, 3 pedestal, 4 torch, 5 the torch's stone, 6 the "full" sign.
GRAB_RESOURCES = (
    "    <texture name=\"shardParts\" filename=\"shardParts.png\" cols=\"4\" rows=\"2\"/>\n"
    "    <animation name=\"progressTriangle\" bundle=\"progressTriangle\"/>\n"
)

# The slope of test_pedestal: from the high left down to a floor with the
# pedestal, then up again to the right.
PEDESTAL_GROUND = [(-140, -75), (140, -75), (140, -10), (70, -40), (-10, -40), (-120, 15), (-140, 15)]
PEDESTAL_AT = (8, -34)


def grab_templates():
    """Templates of the environment "game": a shard, the beacon with its
    stone, and one triangle of the pedestal's ring."""
    return (
        "    <!-- A shard: a crystal that slides (little friction), grabbable, announcing its\n"
        "         grab and release as \"onAttach\" and \"onDetach\" for the Shard. -->\n"
        "    <node templateName=\"shard\" layer=\"main\">\n"
        "        <Box2dBody bodyType=\"dynamic\" angularDamping=\"1\"/>\n"
        "        <Path points=\"0 -3, 1.5 0, 0 3, -1.5 0\"/>\n"
        "        <Box2dFixture shapeType=\"polygon\" density=\"1\" friction=\"0.05\" restitution=\"0.1\"/>\n"
        "        <Grabable attachEvent=\"onAttach\" detachEvent=\"onDetach\"/>\n"
        "        <Shard/>\n"
        "        <SpriteRenderer texture=\"shardParts\" frame=\"0\" size=\"6 6\" layerZ=\"3\"/>\n"
        "    </node>\n"
        "    <!-- The beacon: a torch with its glow, which a bird snatches; it hangs on the\n"
        "         node \"torchSpawnStone\" from the level's start. -->\n"
        "    <node templateName=\"beacon\" layer=\"main\">\n"
        "        <Box2dBody bodyType=\"dynamic\" angularDamping=\"2\"/>\n"
        "        <Path points=\"-0.6 -3, 0.6 -3, 0.6 3, -0.6 3\"/>\n"
        "        <Box2dFixture name=\"baseFixture\" shapeType=\"polygon\" density=\"1\" friction=\"0.5\"/>\n"
        "        <Beacon attachEvent=\"onAttach\" detachEvent=\"onDetach\"/>\n"
        "        <SpriteRenderer texture=\"shardParts\" frame=\"4\" size=\"8 8\" layerZ=\"3\"/>\n"
        "        <node name=\"glow1\" position=\"0 1.5\">\n"
        "            <SpriteRenderer texture=\"shardParts\" frame=\"6\" size=\"7 7\" layerZ=\"2\" "
        "blendColor=\"1 0.8 0.4 0.45\"/>\n"
        "        </node>\n"
        "    </node>\n"
        "    <!-- The beacon's stone: a static rock whose one-time grabber holds the beacon\n"
        "         at its \"grabAnchor\" until a bird takes it. -->\n"
        "    <node templateName=\"beaconStone\" layer=\"main\">\n"
        "        <Box2dBody bodyType=\"static\"/>\n"
        "        <Path points=\"3 0, 0 2, -3 0, 0 -2\"/>\n"
        "        <Box2dFixture shapeType=\"polygon\" friction=\"0.8\"/>\n"
        "        <Box2dRevoluteJoint name=\"grabberJoint\"/>\n"
        "        <Grabber staticOneTimeGrabber=\"true\"/>\n"
        "        <SpriteRenderer texture=\"shardParts\" frame=\"5\" size=\"8 8\" layerZ=\"2\"/>\n"
        "        <node name=\"grabAnchor\" position=\"0 -2\"/>\n"
        "    </node>\n"
        "    <!-- One triangle of the pedestal's ring: its outline, and on \"animation\" the lit\n"
        "         triangle, empty until its shard comes home (bundle \"progressTriangle\"). -->\n"
        "    <node templateName=\"progressTriangle\" layer=\"main\">\n"
        "        <SpriteRenderer texture=\"shardParts\" frame=\"1\" size=\"4 4\" layerZ=\"4\"/>\n"
        "        <node name=\"animation\">\n"
        "            <SpriteRenderer texture=\"shardParts\" frame=\"7\" size=\"4 4\" layerZ=\"5\"/>\n"
        "            <AnimationStateMachine useDynamicStates=\"true\" allStates=\"empty, full, merge, charge, final\" "
        "defaultState=\"empty\"/>\n"
        "            <NodeAnimator targetType=\"Transformation\"/>\n"
        "            <NodeAnimator targetType=\"Sprite\"/>\n"
        "            <AnimationController bundleName=\"progressTriangle\"/>\n"
        "        </node>\n"
        "    </node>\n"
    )


def triangle_bundle():
    """The ring triangle's animations by state: empty shows nothing over the
    outline, full a pulsing glow, merge a spin, charge a flicker, final the lit
    triangle at rest."""
    return HEADER + (
        "<!-- Written by tools/data/make_levels.py. The pedestal ring's triangle (\"progressTriangle\")\n"
        "     by state; 30 frames per second; frames of \"shardParts\" (2 lit, 7 empty). -->\n"
        "<animations>\n"
        "    <animation state=\"empty\" type=\"Sprite\">\n"
        "        <keyframe index=\"0\" frame=\"7\"/>\n"
        "        <keyframe index=\"1\" frame=\"7\"/>\n"
        "    </animation>\n"
        "    <animation state=\"full\" type=\"Sprite\">\n"
        "        <keyframe index=\"0\" frame=\"2\"/>\n"
        "        <keyframe index=\"1\" frame=\"2\"/>\n"
        "    </animation>\n"
        "    <animation state=\"full\" type=\"Transformation\" loopAt=\"0\">\n"
        "        <keyframe index=\"0\" scale=\"1 1\"/>\n"
        "        <keyframe index=\"20\" scale=\"1.25 1.25\"/>\n"
        "        <keyframe index=\"40\" scale=\"1 1\"/>\n"
        "    </animation>\n"
        "    <animation state=\"merge\" type=\"Transformation\" loopAt=\"0\">\n"
        "        <keyframe index=\"0\" rotation=\"0\"/>\n"
        "        <keyframe index=\"30\" rotation=\"3.1416\"/>\n"
        "        <keyframe index=\"60\" rotation=\"6.2832\"/>\n"
        "    </animation>\n"
        "    <animation state=\"charge\" type=\"Sprite\" loopAt=\"0\">\n"
        "        <keyframe index=\"0\" frame=\"2\" useKeyColor=\"true\" blendColor=\"1 1 1 1\"/>\n"
        "        <keyframe index=\"3\" frame=\"2\" useKeyColor=\"true\" blendColor=\"1 1 1 0.3\"/>\n"
        "        <keyframe index=\"6\" frame=\"2\" useKeyColor=\"true\" blendColor=\"1 1 1 1\"/>\n"
        "    </animation>\n"
        "    <animation state=\"final\" type=\"Sprite\">\n"
        "        <keyframe index=\"0\" frame=\"2\"/>\n"
        "        <keyframe index=\"1\" frame=\"2\"/>\n"
        "    </animation>\n"
        "    <animation state=\"final\" type=\"Transformation\">\n"
        "        <keyframe index=\"0\" scale=\"1.3 1.3\"/>\n"
        "    </animation>\n"
        "</animations>\n"
    )


def surface_y(name, x):
    """The ground's height at x: the surface runs from right to left after
    the two bottom corners."""
    surface = ground_outline(name)[2:]
    for (x1, y1), (x0, y0) in zip(surface, surface[1:]):
        if x0 <= x <= x1 and x1 > x0:
            return y0 + (y1 - y0) * (x - x0) / (x1 - x0)
    return surface[-1][1]


def pedestal_objects(name, shards_in_area):
    """A pedestal on the ground with its ring above, shown once the level
    runs; the ring has as many triangles as the configured shardsInArea."""
    x, y = PEDESTAL_AT if name == "test_pedestal" else (30, surface_y(name, 30) + 6)
    lines = ["    <!-- The pedestal: a shard let go or sliding into its area is docked at its centre\n"
             "         and lights one triangle of the ring (%s shards). A timer shows the ring once\n"
             "         the level runs (the triangles are built switched off). -->\n" % shards_in_area,
             "    <node name=\"pedestal\" layer=\"main\" position=\"%s %s\">\n" % (fmt(x), fmt(y)),
             "        <Box2dBody bodyType=\"static\"/>\n",
             "        <Path points=\"7 0, 0 7, -7 0, 0 -7\"/>\n",
             "        <Box2dFixture shapeType=\"circle\" sensor=\"true\"/>\n",
             "        <Trigger/>\n",
             "        <ShardDropZone enabled=\"true\" timeToFinish=\"2\"/>\n",
             "        <Timer duration=\"0.1\" autostart=\"true\" alarmEventName=\"showPedestalRing\"/>\n",
             "        <SpriteRenderer texture=\"shardParts\" frame=\"3\" size=\"12 12\" layerZ=\"1\"/>\n",
             "        <node name=\"dropMarker\" position=\"0 14\">\n",
             "            <node name=\"progressCircle\">\n",
             "                <ShardProgressCircle radius=\"8\"/>\n",
             "                <Activator activationEvent=\"showPedestalRing\" autoDeactivation=\"false\"/>\n",
             "            </node>\n",
             "        </node>\n",
             "    </node>\n"]
    return "".join(lines)


def level_shard_objects(name):
    """The level's own grab objects, by level."""
    lines = []
    if name == "test_pedestal":
        lines.append(pedestal_objects(name, 3))
        lines.append("    <!-- Three shards at different heights on the slope: they slide in one after\n"
                     "         another. -->\n")
        for i, x in enumerate((-30, -65, -100)):
            lines.append("    <node name=\"shard%d\" ref=\"shard\" position=\"%s %s\" rotation=\"-0.46\"/>\n"
                         % (i + 1, fmt(x), fmt(surface_y(name, x) + 3.5)))
        lines.append("    <!-- The sign that comes up when the pedestal is full. -->\n")
        lines.append("    <node name=\"fullSign\" layer=\"main\" position=\"%s %s\">\n"
                     % (fmt(PEDESTAL_AT[0]), fmt(PEDESTAL_AT[1] + 42)))
        lines.append("        <SpriteRenderer texture=\"shardParts\" frame=\"6\" size=\"16 16\" layerZ=\"6\"/>\n")
        lines.append("        <ShowSprite showEventName=\"pedestalFull\"/>\n")
        lines.append("    </node>\n")
        lines.append("    <!-- The beacon on its stone beside the pedestal. -->\n")
        lines.append("    <node name=\"torchSpawnStone\" ref=\"beaconStone\" position=\"60 10\"/>\n")
        lines.append("    <node name=\"beacon\" ref=\"beacon\" position=\"60 4\"/>\n")
    elif name == "sp_tut_pedestal":
        lines.append(pedestal_objects(name, 3))
    elif name in ("sp_tut_flight", "sp_tut_age", "sp_tut_nature"):
        lines.append("    <!-- This area's shard, to be carried home to the pedestal once birds fly. -->\n")
        lines.append("    <node name=\"shard\" ref=\"shard\" position=\"40 %s\"/>\n" % fmt(surface_y(name, 40) + 3.5))
    return "".join(lines)


# Configuration entries of single levels, after the views.
LEVEL_CONFIG_EXTRA = {
    "test_pedestal": "    <shardsInArea value=\"3\"/>\n",
}


# ---------------------------------------------------------------- levels


def level_config(name, list_name):
    screen = screen_of(list_name)
    # A view keeps the width of its size and takes its height from its
    # share of the window: two views side by side each show half the
    # width, 120 x 135 units, through zoom 2.
    zoom = len(SCREENS[screen])
    lines = [HEADER, "<!-- Written by tools/data/make_levels.py. The level's views: %s x %s units each. -->\n"
             % (fmt(VIEW[0] / zoom), fmt(VIEW[1])), "<config>\n"]
    for camera, _ in SCREENS[screen]:
        lines.append("    <%s>\n" % camera)
        lines.append("        <position value=\"0 0\"/>\n")
        lines.append("        <size value=\"%s %s\"/>\n" % (fmt(VIEW[0]), fmt(VIEW[1])))
        lines.append("        <rotation value=\"0\"/>\n")
        lines.append("        <worldFrame value=\"-60 -20 120 40\"/>\n")
        lines.append("        <zoomRange value=\"%s %s\"/>\n" % (zoom, zoom))
        lines.append("    </%s>\n" % camera)
    lines.append(LEVEL_CONFIG_EXTRA.get(name, ""))
    lines.append("</config>\n")
    return "".join(lines)


def level_objects(name, modes, list_name):
    landscape = landscape_of(list_name)
    ground = LANDSCAPES[landscape][2]
    points = ", ".join("%s %s" % (fmt(x), fmt(y)) for x, y in ground_outline(name))
    lines = [HEADER, "<!-- Written by tools/data/make_levels.py. \"%s\" (%s), over the landscape of \"%s\". -->\n"
             % (name, ", ".join(modes), landscape), "<objects>\n"]
    lines.append("    <!-- The ground: one outline, cut into convex pieces by the engine. -->\n")
    lines.append("    <node name=\"ground\" layer=\"main\">\n")
    lines.append("        <Box2dBody bodyType=\"static\"/>\n")
    lines.append("        <Path points=\"%s\"/>\n" % points)
    lines.append("        <Box2dFixture shapeType=\"polygon\" friction=\"0.8\" collisionCategory=\"environment\"/>\n")
    lines.append("        <FilledPathRenderer blendColor=\"%s\"/>\n" % colour(ground))
    lines.append("    </node>\n")
    lines.append("    <node name=\"levelCaption\" ref=\"levelCaption\"/>\n")
    if name == "test_flight":
        lines.append("    <!-- The player's bird at its start, above the valley. -->\n")
        lines.append("    <node name=\"hoopoe\" ref=\"player\" position=\"-60 0\"/>\n")
    lines.append(level_shard_objects(name))
    if name == "ThanksForPlaying":
        lines.append("    <!-- The end of the campaign: its text from the language file. -->\n")
        lines.append("    <node name=\"thanks\" layer=\"UI\" position=\"960 600\">\n")
        lines.append("        <LocalizedLabel font=\"defaultFont\" centered=\"true\" text=\"thanksForPlaying\"/>\n")
        lines.append("    </node>\n")
    lines.append("</objects>\n")
    return "".join(lines)


LEVEL_RESOURCES = (
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    "<!-- Written by tools/data/make_levels.py. The level's textures come with its\n"
    "     environments; every level has this file all the same. -->\n"
    "<resources>\n"
    "</resources>\n"
)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "data")
    project = os.path.join(os.path.normpath(data), "Skylume")

    used = set()
    for _, _, list_name in LEVELS:
        used.update(ENVIRONMENT_LISTS[list_name])
    for environment, kinds in sorted(environment_files().items()):
        assert environment in used, environment
        for suffix, text in sorted(kinds.items()):
            write(os.path.join(project, "environments", "%s.%s.xml" % (environment, suffix)), text)

    write(os.path.join(project, "animations", "bird.xml"), bird_bundle())
    write(os.path.join(project, "animations", "progressTriangle.xml"), triangle_bundle())

    # One pair of files per short name, named after every mode that uses it.
    names = []
    modes = {}
    lists = {}
    for mode, name, list_name in LEVELS:
        if name not in modes:
            names.append(name)
            modes[name] = []
            lists[name] = list_name
        assert lists[name] == list_name, name
        modes[name].append(mode)
    for name in names:
        if name in LEFT_ALONE:
            continue
        write(os.path.join(project, "levels", name + ".resources.xml"), LEVEL_RESOURCES)
        write(os.path.join(project, "levels", name + ".config.xml"), level_config(name, lists[name]))
        write(os.path.join(project, "levels", name + ".objects.xml"), level_objects(name, modes[name], lists[name]))


if __name__ == "__main__":
    main()
