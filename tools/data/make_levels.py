#!/usr/bin/env python3
"""Writes the files of the game's registered levels and of their environments.

    python3 tools/data/make_levels.py [data-folder]

One table, LEVELS, lists every registered level in index order with its mode,
its environment list and so its landscape, as the game registers them
(games/Skylume/frame/DefaultGame.cpp). From it the script writes, for every
short name, "levels/<name>.resources.xml" (empty: the environments hold
the textures; every level has the file all the same), "levels/<name>.config.xml" (the camera "camera1", and "camera2"
for split-screen levels) and "levels/<name>.objects.xml" (a ground outline
under a static body), and the files of the environments that have content. Several modes share a short name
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

import math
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

# Torque per radian with which the bird's body turns toward its heading.
BIRD_TURN_TORQUE = 600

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
    if name == "sp_forst_wind":
        return WIND_COURSE_GROUND
    if name == "sp_karst_waterfalls":
        return KARST_BASIN
    if name == "sp_karst_gaiss":
        return GAISS_GROUND
    if name == "sp_karst_hole":
        return KARST_HOLE_GROUND
    if name == "sp_lakeside":
        return LAKESIDE_BASIN
    if name == "sp_carpDive":
        return CARP_POOL_GROUND
    if name == "sp_karst_subpeak":
        return SUBPEAK_HOLLOW
    seed = seed_of(name)
    half_width, bottom = 140, -75
    steps = 14
    if name in FRONT_END_LEVELS:
        # Wider than the front end's widest view (480 units at zoom 0.5),
        # at the same pace of steps.
        half_width, steps = 260, 26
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
        # At parallax 0.999 the sky stays with the camera, a thousandth of its
        # size: 500 x 281 units, wider than any level's widest view (the front
        # end's 480 x 270 at zoom 0.5).
        "<objects>\n    <node name=\"sky\" layer=\"backParallax10\">\n"
        "        <SpriteRenderer texture=\"sky\" size=\"500000 281250\"/>\n    </node>\n</objects>\n",
    }
    for environment, (texture, filename, _) in sorted(LANDSCAPES.items()):
        files[environment] = {
            "resources": HEADER + "<!-- Written by tools/data/make_levels.py. -->\n<resources>\n"
            "    <texture name=\"%s\" filename=\"%s\"/>\n</resources>\n" % (texture, filename),
            # On a layer at parallax 0.55 positions and sizes show at 0.45
            # of their world values. The ranges (the image's top middle,
            # 600 x 225) carry on to both sides and their foot on down:
            # 810 x 202 units on screen, as far as any level's camera sees.
            "objects": HEADER + "<!-- Written by tools/data/make_levels.py. The landscape behind the "
            "level's ground. -->\n<objects>\n    <node name=\"landscape\" layer=\"backParallax05\" "
            "position=\"0 -135.5\">\n        <SpriteRenderer texture=\"%s\" size=\"1800 450\"/>\n    </node>\n"
            "</objects>\n" % texture,
        }
    for environment, cameras in sorted(SCREENS.items()):
        lines = [HEADER, "<!-- Written by tools/data/make_levels.py. Where each player view lies in the window; "
                 "the levels give the views' frames. -->\n<config>\n"]
        for camera, viewport in cameras:
            lines.append("    <%s>\n        <viewPort value=\"%s\"/>\n    </%s>\n" % (camera, viewport, camera))
        lines.append("</config>\n")
        files[environment] = {"config": "".join(lines)}
    for environment, templates in view_scale_templates().items():
        files[environment]["templates"] = templates
    files["game"] = {
        "resources": HEADER + "<!-- Written by tools/data/make_levels.py. The player's bird: its parts and "
        "its animation bundle. -->\n<resources>\n"
        "    <texture name=\"birdParts\" filename=\"birdParts.png\" cols=\"4\" rows=\"2\"/>\n"
        "    <animation name=\"bird\" bundle=\"bird\"/>\n"
        "    <texture name=\"contrail\" filename=\"ribbon.png\"/>\n"
        "    <!-- What rocks are made of and the glow over a way out (tools/data/make_images.py). -->\n"
        "    <texture name=\"rockFace\" filename=\"rockFace.png\"/>\n"
        "    <texture name=\"exitGlow\" filename=\"exitGlow.png\"/>\n"
        "    <!-- The strength with which the bird's body turns toward where it flies:\n"
        "         its root animator plays it once, the flight then sets the target. -->\n"
        "    <animation name=\"birdTurn\" type=\"Physics\">\n"
        "        <keyframe index=\"0\" target=\"0\" maxMotorTorque=\"%s\"/>\n"
        "    </animation>\n" % fmt(BIRD_TURN_TORQUE) + LIFE_RESOURCES + "</resources>\n",
        "templates": player_template(),
    }
    files.update(menu_environment())
    # The loading screen and the win's fireworks, in every playable level.
    files["game"]["objects"] = game_objects()
    files["game"]["templates"] = files["game"]["templates"].replace("</templates>\n", fireworks_template()
                                                                    + "</templates>\n")
    files["game"]["resources"] = files["game"]["resources"].replace(
        "</resources>\n", "    <sound name=\"fireworks\" filename=\"fireworks.wav\"/>\n</resources>\n")
    files["singleplayer"] = singleplayer_environment()
    files["multiplayer"] = multiplayer_environment()
    # The Ruridur round's rising "+3 s" for each petrified bird.
    files["game"]["templates"] = files["game"]["templates"].replace(
        "</templates>\n", "    <node templateName=\"timeBonus\" layer=\"main\" scale=\"0.08 0.08\">\n"
        "        <BitmapFontLabel font=\"defaultFont\" centered=\"true\" text=\"+3 s\" layerZ=\"15\"/>\n"
        "    </node>\n</templates>\n")
    # Shards, the beacon and the pedestal's ring, beside the bird.
    files["game"]["resources"] = files["game"]["resources"].replace("</resources>\n", GRAB_RESOURCES + BEACON_RESOURCES
                                                                        + "</resources>\n")
    files["game"]["templates"] = files["game"]["templates"].replace("</templates>\n", grab_templates() + "</templates>\n")
    files["game"]["templates"] = files["game"]["templates"].replace("</templates>\n",
                                                                    cresset_template() + "</templates>\n")
    # Wind followers: streaks and leaves that ride the wind field.
    files["game"]["resources"] = files["game"]["resources"].replace("</resources>\n", WIND_RESOURCES + "</resources>\n")
    files["game"]["templates"] = files["game"]["templates"].replace("</templates>\n", wind_templates() + "</templates>\n")
    # Lightning bolts and the water's splashes and trails.
    files["game"]["templates"] = files["game"]["templates"].replace("</templates>\n", hazard_templates() + "</templates>\n")
    add_daytime(files.setdefault("singleplayer", {}))
    # The creatures the player meets first.
    files["game"]["resources"] = files["game"]["resources"].replace("</resources>\n",
                                                                    CREATURE_RESOURCES + "</resources>\n")
    files["game"]["templates"] = files["game"]["templates"].replace("</templates>\n",
                                                                    creature_templates() + "</templates>\n")
    # Crows that shy away from fire.
    files["game"]["templates"] = files["game"]["templates"].replace("</templates>\n",
                                                                    edge_creature_templates() + "</templates>\n")
    # The flying creatures' characters: daws, swallows, magpies and the hawk.
    files["game"]["resources"] = files["game"]["resources"].replace("</resources>\n",
                                                                    CHARACTER_RESOURCES + "</resources>\n")
    files["game"]["templates"] = files["game"]["templates"].replace("</templates>\n",
                                                                    character_templates() + "</templates>\n")
    # The ground creatures: the ram and the old owl.
    files["game"]["templates"] = files["game"]["templates"].replace("</templates>\n",
                                                                    mammal_templates() + "</templates>\n")
    files["game"]["resources"] = files["game"]["resources"].replace("</resources>\n", MAMMAL_RESOURCES + "</resources>\n")
    # The fox that steals shards, and its skin.
    files["game"]["templates"] = files["game"]["templates"].replace("</templates>\n",
                                                                    fox_template() + "</templates>\n")
    files["game"]["resources"] = files["game"]["resources"].replace("</resources>\n", FOX_RESOURCES + "</resources>\n")
    # The bird's two wind loops.
    files["game"]["resources"] = files["game"]["resources"].replace("</resources>\n", WIND_SOUND_RESOURCES + "</resources>\n")
    return files


# The rush of the bird's flight and the howl of the wind around it, seamless
# loops (tools/data/make_sounds.py).
WIND_SOUND_RESOURCES = (
    "    <sound name=\"windLoopFlight\" filename=\"windLoopFlight.wav\" loop=\"true\"/>\n"
    "    <sound name=\"windLoopAmbient\" filename=\"windLoopAmbient.wav\" loop=\"true\"/>\n"
)


# The crash and burn effects' images and the bird's sounds (written by
# make_images.py and make_sounds.py).
LIFE_RESOURCES = (
    "    <texture name=\"birdFeather\" filename=\"spark.png\"/>\n"
    "    <texture name=\"birdDust\" filename=\"puffs.png\" cols=\"2\" rows=\"2\"/>\n"
    "    <sound name=\"birdCollideStone1\" filename=\"knock1.wav\"/>\n"
    "    <sound name=\"birdCollideStone2\" filename=\"knock2.wav\"/>\n"
    "    <sound name=\"birdCollideStone3\" filename=\"knock3.wav\"/>\n"
    "    <sound name=\"birdBurn\" filename=\"birdBurn.wav\"/>\n"
    "    <sound name=\"respawn\" filename=\"respawn.wav\"/>\n"
    "    <texture name=\"hearts\" filename=\"hearts.png\" cols=\"2\" rows=\"1\"/>\n"
    "    <texture name=\"vignette\" filename=\"vignette.png\"/>\n"
    "    <texture name=\"indicator\" filename=\"indicator.png\"/>\n"
    "    <sound name=\"pickupChime\" filename=\"pickupChime.wav\"/>\n"
)


def dying_overlay(bird):
    """The ring of hearts around a hurt bird and the dark vignette behind it,
    in the middle of the screen where the camera puts the bird (the
    vignette's clear middle is a quarter of it: closed in to scale 1.8 it
    still covers the screen, without an edge); the death
    director scales it by 6 and shows it only during a hit or a death. It
    starts hidden: the rings of birds a level does not hold stay so."""
    return ("    <node name=\"dyingOverlay_%s\" layer=\"UI\" position=\"960 540\" active=\"false\">\n"
            "        <SpriteRenderer texture=\"vignette\" size=\"1320 744\" blendColor=\"0 0 0 0.8\" layerZ=\"0\"/>\n"
            "        <ProgressCircle texture=\"hearts\" size=\"28 28\" notches=\"3\" activeNotches=\"3\" "
            "layerZ=\"1\"/>\n"
            "    </node>\n" % bird)


def player_template():
    """The player's bird: intent, input and state machine on the root with
    its body and animation controller; six jointed bones, each turned to the
    state's pose by its joint's motor, the wings also showing the state's
    wing frame."""
    lines = [HEADER, "<!-- Written by tools/data/make_levels.py. -->\n<templates>\n"]
    lines.append("    <!-- The player's bird. Idling in the air it hangs on a fifth of gravity and\n"
                 "         drifts with the wind. -->\n")
    lines.append("    <node templateName=\"player\" layer=\"main\">\n")
    lines.append("        <Pilot/>\n")
    lines.append("        <PlayerInput characterID=\"0\"/>\n")
    lines.append("        <BirdStateMachine/>\n")
    lines.append("        <Box2dBody bodyType=\"dynamic\" angularDamping=\"3\" usePostSolveEvent=\"true\"/>\n")
    lines.append("        <Path points=\"2.2 0, 0 2.2, -2.2 0, 0 -2.2\"/>\n")
    lines.append("        <Box2dFixture name=\"torsoMain\" shapeType=\"circle\" density=\"1\" friction=\"0.4\" "
                 "collisionCategory=\"player\" collisionMask=\"%s\"/>\n" % BIRD_MASK)
    # The sprites named "plumage" wear the player's colour (PlayableCharacter).
    lines.append("        <SpriteRenderer name=\"plumage\" texture=\"birdParts\" frame=\"0\" size=\"%s %s\" "
                 "layerZ=\"2\"/>\n" % (BIRD_SIZE, BIRD_SIZE))
    lines.append("        <NodeAnimator targetType=\"Physics\" animationName=\"birdTurn\"/>\n")
    # The body turns to face where the bird flies, half a turn when it flies
    # back: the turn mirrors the rig across its length (in y), so the bird
    # flies back upright, beak first.
    lines.append("        <AnimationController bundleName=\"bird\" flipX=\"false\"/>\n")
    lines.extend(flight_components())
    lines.extend(dash_lines())
    lines.extend(grabber_lines())
    for name, (x, y), frame, layer_z, (lower, upper) in BIRD_BONES:
        lines.append("        <node name=\"%s\" position=\"%s %s\">\n" % (name, fmt(x), fmt(y)))
        lines.append("            <Box2dBody bodyType=\"dynamic\" gravityScale=\"0\" angularDamping=\"4\"/>\n")
        lines.append("            <Path points=\"-0.3 -0.3, 0.3 -0.3, 0.3 0.3, -0.3 0.3\"/>\n")
        # Of the category "sensor", not the default (the environment's): a
        # creature's sight to a bird would end at its bones as at rock.
        lines.append("            <Box2dFixture shapeType=\"polygon\" density=\"0.2\" sensor=\"true\" "
                     "collisionCategory=\"sensor\"/>\n")
        lines.append("            <Box2dRevoluteJoint name=\"animation\" autoCreate=\"true\" anchorNode=\"pivot\" "
                     "motorEnabled=\"true\" maxMotorTorque=\"200\" limitEnabled=\"true\" lowerLimit=\"%s\" "
                     "upperLimit=\"%s\"/>\n" % (fmt(lower), fmt(upper)))
        plumage = "" if name.startswith("leg") else "name=\"plumage\" "
        lines.append("            <SpriteRenderer %stexture=\"birdParts\" frame=\"%d\" size=\"%s %s\" layerZ=\"%d\"/>\n"
                     % (plumage, frame, BIRD_SIZE, BIRD_SIZE, layer_z))
        if name.startswith("wing"):
            lines.append("            <NodeAnimator targetType=\"Sprite\"/>\n")
        lines.append("            <NodeAnimator targetType=\"Physics\"/>\n")
        lines.append("            <node name=\"pivot\"/>\n")
        if name.startswith("leg"):
            lines.extend(foot("foot" + name[3:]))
        if name.startswith("wing"):
            lines.extend(contrail())
        lines.append("        </node>\n")
    lines.extend(player_grab_lines())
    lines.extend(player_grabable_lines())
    lines.extend(player_life_lines())
    lines.append("    </node>\n</templates>\n")
    return "".join(lines)


def foot(name):
    """A foot at the end of a leg: a light sensor on its own joint, one of the
    body parts that meet only the environment while the bird is stunned."""
    return [
        "            <node name=\"%s\" position=\"0.3 -0.6\">\n" % name,
        "                <Box2dBody bodyType=\"dynamic\" gravityScale=\"0\" angularDamping=\"4\"/>\n",
        "                <Path points=\"-0.3 -0.15, 0.3 -0.15, 0.3 0.15, -0.3 0.15\"/>\n",
        "                <Box2dFixture shapeType=\"polygon\" density=\"0.02\" sensor=\"true\" "
        "collisionCategory=\"sensor\"/>\n",
        "                <Box2dRevoluteJoint name=\"ankle\" autoCreate=\"true\" anchorNode=\"pivot\" "
        "limitEnabled=\"true\" lowerLimit=\"-0.2\" upperLimit=\"0.2\"/>\n",
        "                <node name=\"pivot\"/>\n",
        "            </node>\n",
    ]


def player_grab_lines():
    """The beacon sucker beside the bird's grab (grabber_lines): the free
    beacon is drawn in from 14 units and taken at 9. A bird holding the
    beacon's handle in its feet, 3 below its centre, has the chain's hook
    swinging 4 to 9 below it: letting go of the handle takes the beacon."""
    return [
        "        <!-- The free beacon is drawn in while grab is held. -->\n",
        "        <BeaconSucker suckForce=\"40\" suckTimeout=\"1\" startSuckingDistance=\"14\" attachDistance=\"9\"/>\n",
    ]


def player_grabable_lines():
    """The bird can be carried off: a raptor's target grabber hears its
    grab and release as "onAttach" and "onDetach"."""
    return [
        "        <!-- A raptor may seize the bird. -->\n",
        "        <Grabable attachEvent=\"onAttach\" detachEvent=\"onDetach\"/>\n",
    ]


def flight_components():
    """The bird's flight on its root: the flying and fold movement, the
    animator of its rig, the wind and water it feels, and its two wing
    beats (tools/data/make_sounds.py)."""
    return [
        "        <BirdFlyingMovement/>\n",
        "        <BirdFoldMovement/>\n",
        "        <BirdAnimator/>\n",
        "        <CarriedByWind/>\n",
        "        <WindSound/>\n",
        "        <Buoyancy/>\n",
        "        <SoundEvent name=\"flap\" sound=\"flap\" volume=\"0.5\"/>\n",
        "        <SoundEvent name=\"flapStrong\" sound=\"flapStrong\"/>\n",
    ]


def dash_lines():
    """The bird's dash on its root: the movement (a dash ends on a brake that
    keeps a fifth of the speed: above 1 the brake would throw the bird back),
    the sensor ring round the torso that finds what the strike hits, the aim
    triangle shown while the bird aims, the glow of the charge and the
    contrail behind the strike."""
    return [
        "        <!-- The dash: w, or the pad's button 15. -->\n",
        "        <BirdDashMovement dashDamping=\"0.8\"/>\n",
        "        <Box2dFixture name=\"dashTriggerFixture\" pathName=\"dashTriggerShape\" shapeType=\"circle\" "
        "density=\"0\" collisionCategory=\"player\" collisionMask=\"player creature\"/>\n",
        "        <Trigger name=\"dashTrigger\" useSpecificFixture=\"dashTriggerFixture\"/>\n",
        "        <node name=\"dashTriggerShape\">\n",
        "            <Path points=\"3 0, 0 3, -3 0, 0 -3\"/>\n",
        "        </node>\n",
        "        <node name=\"dashTriangle\" position=\"8 0\" rotation=\"-1.571\" layer=\"main\">\n",
        "            <SpriteRenderer name=\"dashTriangleSprite\" texture=\"shardParts\" frame=\"2\" size=\"5 5\" "
        "blendColor=\"1 0.9 0.4 0.9\" layerZ=\"6\"/>\n",
        "            <EventPropertyCallback component=\"SpriteRenderer\" componentName=\"dashTriangleSprite\" "
        "property=\"show\" event=\"enterBuildupDash\" eventLevel=\"root\"/>\n",
        "            <EventPropertyCallback component=\"SpriteRenderer\" componentName=\"dashTriangleSprite\" "
        "property=\"hide\" event=\"exitBuildupDash\" eventLevel=\"root\"/>\n",
        "        </node>\n",
        "        <node name=\"chargeDashGlow\" layer=\"main\">\n",
        "            <ParticleSystem activeIsEnable=\"true\" emissionRate=\"60\" lifetime=\"0.2\" speed=\"0\" "
        "scale=\"5 5\" color=\"1 0.85 0.4 0.5\" needsCamera=\"false\"/>\n",
        "            <ParticleRenderer texture=\"birdFeather\"/>\n",
        "            <Activator activationEvent=\"enterBuildupDash\" deactivationEvent=\"exitBuildupDash\" "
        "rootEvents=\"true\" callOnComponentTypes=\"ParticleSystem\"/>\n",
        "        </node>\n",
        "        <node name=\"dashContrail\" position=\"-2 0\" layer=\"main\">\n",
        "            <ParticleSystem activeIsEnable=\"true\" keepOrder=\"true\" emissionRate=\"80\" lifetime=\"0.5\" "
        "speed=\"0\" scale=\"2 2\" color=\"1 1 1 0.8\" needsCamera=\"false\"/>\n",
        "            <RibbonParticleRenderer texture=\"contrail\"/>\n",
        "            <Activator activationEvent=\"exitBuildupDash\" deactivationEvent=\"exitDash\" "
        "rootEvents=\"true\" callOnComponentTypes=\"ParticleSystem\"/>\n",
        "        </node>\n",
    ]


def contrail():
    """A wing's contrail: a ribbon trailing from the wing tip, in the player's
    colour, unseen at rest and full at speed (the animator sets its alpha),
    fading in at the tip and out along its tail."""
    return [
        "            <node name=\"contrail\" position=\"-1.5 1\" layer=\"main\">\n",
        "                <ParticleSystem keepOrder=\"true\" emissionRate=\"40\" lifetime=\"0.6\" speed=\"0\" "
        "scale=\"0.8 0.8\" color=\"1 1 1 0\"/>\n",
        "                <FadeInOutAffector fadeInDuration=\"0.05\" fadeOutDuration=\"0.45\"/>\n",
        "                <RibbonParticleRenderer texture=\"contrail\"/>\n",
        "            </node>\n",
    ]


# How far the bird reaches with its grab held (its reach starts at half).
BIRD_REACH = 8


def grabber_lines():
    """The bird's grab on its root: the reach, a massless sensor circle seen by
    the trigger "grabberTrigger" (of its own category, so that areas waiting
    for the player do not see it); the joint that holds the load at
    "grabAnchor" between the feet."""
    r = fmt(BIRD_REACH)
    return [
        "        <!-- The grab: while the grab button is held the reach grows from half to full\n"
        "             and the nearest loose thing (a shard first) is held at the feet. -->\n",
        "        <Box2dFixture name=\"grabberRadius\" shapeType=\"circle\" pathName=\"grabberReach\" sensor=\"true\" "
        "density=\"0\" collisionCategory=\"sensor\"/>\n",
        "        <Trigger name=\"grabberTrigger\" useSpecificFixture=\"grabberRadius\"/>\n",
        "        <Box2dRevoluteJoint name=\"grabberJoint\"/>\n",
        "        <Grabber/>\n",
        "        <node name=\"grabberReach\">\n",
        "            <Path points=\"%s 0, 0 %s, -%s 0, 0 -%s\"/>\n" % (r, r, r, r),
        "        </node>\n",
        "        <node name=\"grabAnchor\" position=\"0 -3\"/>\n",
    ]


# What the bird's torso collides with while it is not burning.
BIRD_MASK = "player environment beacon creature water"


def burst(name, texture, attributes, renderer_attributes=""):
    """A child node with a particle system (switched on by code) and its renderer."""
    return ("        <node name=\"%s\">\n"
            "            <ParticleSystem %s/>\n"
            "            <MovementAffector/>\n"
            "            <ParticleRenderer texture=\"%s\"%s/>\n"
            "        </node>\n" % (name, attributes, texture, renderer_attributes))


def player_life_lines():
    """The player's identity and life on the bird's root: the character, the
    ground probe and crash, health, stuns, the respawn, the off-screen
    indicator and the camera test raising "onScreen"/"offScreen"; the crash,
    burn and dynamic effects; the respawn sprites."""
    lines = ["        <!-- Identity and life. The camera test tells the character when the bird\n"
             "             leaves and re-enters the view. -->\n",
             "        <PlayableCharacter characterID=\"0\" characterName=\"Hoopoe\" characterRace=\"hoopoe\"/>\n",
             "        <BirdCollision/>\n",
             "        <Health healthMax=\"3\"/>\n",
             "        <Stunnable hitImpulse=\"40\" timeToRecover=\"1\" angularDamping=\"3\" linearDamping=\"3\" "
             "angularImpulse=\"15\" invincibleDuration=\"2.5\"/>\n",
             "        <!-- Hits and deaths staged on the ring \"dyingOverlay_\" + the bird's name. -->\n",
             "        <DeathDirector/>\n",
             "        <!-- Fire reaches the bird through its Burnable: it dies by fire. -->\n",
             "        <Burnable/>\n",
             "        <!-- The way back: announced by a chime, then a glow in the player's colour. -->\n",
             "        <Respawn indicatingDuration=\"0.5\" respawnGlowDuration=\"0.5\" respawnGlowMaxSize=\"50\"/>\n",
             "        <SoundEvent name=\"respawn\" sound=\"respawn\"/>\n",
             "        <SpriteRenderer name=\"respawnGlow\" texture=\"birdFeather\" size=\"1 1\" visible=\"false\" "
             "layerZ=\"8\"/>\n",
             "        <PlayerLogger/>\n",
             "        <!-- Under water too long, the same ring closes in and a heart is lost. -->\n",
             "        <Drownable/>\n",
             "        <!-- The indicator stands 8 units inside the view's edge: the drop fits. The bird\n",
             "             is off the view once no part of it is drawn there (its box, not its centre). -->\n",
             "        <IndicatePosition indicatorNodeName=\"indicator\" screenMargin=\"8\"/>\n",
             "        <CameraTriggered checkBoundingBox=\"true\" onScreenEvent=\"onScreen\" offScreenEvent=\"offScreen\"/>\n",
             "        <SpriteRenderer name=\"respawnBackgroundSprite\" texture=\"birdDust\" frame=\"0\" size=\"16 16\" "
             "visible=\"false\" layerZ=\"0\"/>\n",
             "        <SpriteRenderer name=\"respawnSprite\" texture=\"birdFeather\" size=\"10 10\" visible=\"false\" "
             "layerZ=\"9\"/>\n"]
    lines.append("        <!-- Feathers in the player's colour and dust when the bird hits something hard. -->\n")
    lines.append(burst("crashFeather", "birdFeather",
                       "burst=\"true\" duration=\"0.3\" emissionRate=\"60\" lifetime=\"1.2\" angleRange=\"70\" "
                       "speed=\"10\" speedRange=\"4\" force=\"0 -6\" scale=\"0.8 0.8\" needsCamera=\"false\""))
    lines.append(burst("crashDust", "birdDust",
                       "burst=\"true\" duration=\"0.3\" emissionRate=\"40\" lifetime=\"1.5\" angle=\"90\" "
                       "angleRange=\"80\" speed=\"4\" speedRange=\"2\" scale=\"2 2\" color=\"0.75 0.7 0.6 0.6\" "
                       "needsCamera=\"false\"", " rotate=\"true\""))
    lines.append("        <!-- The burn: flames, smoke and a flickering glow while the bird burns. -->\n")
    lines.append(burst("fireEffect", "birdFeather",
                       "enabled=\"false\" emissionRate=\"30\" lifetime=\"0.6\" angle=\"90\" angleRange=\"30\" "
                       "speed=\"6\" color=\"1 0.55 0.15 1\" needsCamera=\"false\""))
    lines.append(burst("smokeEffect", "birdDust",
                       "enabled=\"false\" emissionRate=\"12\" lifetime=\"1.6\" angle=\"90\" angleRange=\"20\" "
                       "speed=\"5\" scale=\"2.5 2.5\" color=\"0.25 0.25 0.25 0.6\" needsCamera=\"false\"",
                       " rotate=\"true\""))
    lines.append(burst("flickeringGlow", "birdFeather",
                       "enabled=\"false\" emissionRate=\"20\" lifetime=\"0.2\" speed=\"0\" scale=\"4 4\" "
                       "color=\"1 0.8 0.4 0.5\" needsCamera=\"false\""))
    lines.append("        <!-- A burst where the bird comes back, tinted in the player's colour. -->\n")
    lines.append(burst("respawnEffect", "birdFeather",
                       "enabled=\"false\" burst=\"true\" duration=\"0.3\" emissionRate=\"80\" lifetime=\"0.8\" "
                       "angleRange=\"180\" speed=\"9\" scale=\"0.8 0.8\" needsCamera=\"false\""))
    lines.append("        <!-- Effects that modes switch by name (off until then). -->\n")
    lines.append("        <node name=\"dynamicEffects\">\n")
    lines.append(burst("sparkle", "birdFeather",
                       "emissionRate=\"10\" lifetime=\"0.8\" angleRange=\"180\" speed=\"2\" scale=\"0.5 0.5\" "
                       "needsCamera=\"false\"").replace("        <", "            <").replace("\n            </node",
                                                                                          "\n            </node"))
    lines.append("        </node>\n")
    lines.append("        <!-- The off-screen indicator, on the interface layer in the view's pixels: a drop\n"
                 "             at the view's edge pointing at the bird (tinted in a match), the bird's head\n"
                 "             upright on its \"pivot\" inside the drop, and the match's countdown over\n"
                 "             it; hidden while the bird is in view. -->\n")
    lines.append("        <node name=\"indicator\" useParentTransform=\"false\" layer=\"UI\" active=\"false\">\n")
    lines.append("            <SpriteRenderer name=\"arrow\" texture=\"indicator\" size=\"64 96\" "
                 "blendColor=\"1 0.9 0.5 1\" layerZ=\"10\"/>\n")
    lines.append("            <node name=\"pivot\" position=\"0 -14\"/>\n")
    lines.append("            <node name=\"content\" useParentTransform=\"false\">\n")
    lines.append("                <SpriteRenderer name=\"head\" texture=\"birdParts\" frame=\"1\" size=\"40 40\" "
                 "layerZ=\"11\"/>\n")
    # The digits over the head: beside it they would leave the screen on some edge.
    lines.append("                <node name=\"outsideCountdown\" scale=\"0.9 0.9\">\n")
    lines.append("                    <BitmapFontLabel font=\"defaultFont\" centered=\"true\" text=\" \" "
                 "layerZ=\"12\"/>\n")
    lines.append("                </node>\n")
    lines.append("            </node>\n")
    lines.append("        </node>\n")
    return lines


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


# ---------------------------------------------------------------- front end

# The modes whose levels are arenas for the birds the player menu chose.
ARENA_MODES = {"Tag", "Domination", "King", "Ruridur"}

# The front-end levels written here ("gameIntro" is hand-written).
FRONT_END_LEVELS = {"mainMenu"}

# The birds' colours by character id, as the session keeps them.
BIRD_COLOURS = [(255, 186, 0), (0, 190, 63), (15, 145, 255), (203, 0, 48), (194, 244, 252)]
# Their names in a match, by character id.
BIRD_NAMES = ["Saffron", "Fern", "Azure", "Ember", "Frost"]


def knob_widget(lines, indent, options, ring_colour="0.55 0.6 0.7 1", box=500):
    """The inside of a knob widget's root node (1920 x 1080 design units,
    a box of box x box): the pointer with the knob, its ring, its centred
    label (optional) and its options, each (id, texture, frame, size, colour,
    caption or None, caption lines), at their places on the ring, where the
    knob lays them out again when it fades in: the box's half height, less
    the option's size, less the padding.

    The ring spans the box and the pointer turns a marker along its rim (its
    node drawn twice the size the knob gives it), so the inside stays free
    for the options, their captions and the label. A caption stands between
    its option and the middle: under the top option, over the others."""
    import math
    pad = " " * indent
    half = box / 2.0
    padding = options.get("padding", 20)
    lines.append(pad + "<Sizer size=\"%s %s\"/>\n" % (fmt(box), fmt(box)))
    lines.append(pad + "<node name=\"knob\" scale=\"2 2\">\n")
    lines.append(pad + "    <SpriteRenderer texture=\"menu\" frame=\"6\" size=\"1 1\" layerZ=\"4\"/>\n")
    lines.append(pad + "    <Knob playerID=\"0\" padding=\"%s\" %s/>\n" % (fmt(padding), options["knob"]))
    lines.append(pad + "</node>\n")
    lines.append(pad + "<node name=\"ring\" scale=\"%s %s\">\n" % (fmt(half), fmt(half)))
    lines.append(pad + "    <SpriteRenderer texture=\"menu\" frame=\"5\" size=\"2 2\" layerZ=\"2\" blendColor=\"%s\"/>\n"
                 % ring_colour)
    lines.append(pad + "</node>\n")
    if "label" in options:
        text = " text=\"%s\"" % options["label"] if options["label"] else ""
        lines.append(pad + "<node name=\"label\">\n")
        lines.append(pad + "    <LocalizedLabel font=\"defaultFont\" centered=\"true\" layerZ=\"6\"%s/>\n" % text)
        lines.append(pad + "</node>\n")
    count = len(options["options"])
    for notch, (name, texture, frame, size, colour, caption, caption_lines) in enumerate(options["options"]):
        angle = -2 * math.pi * notch / count
        r = half - size - padding
        x, y = -r * math.sin(angle), r * math.cos(angle)
        lines.append(pad + "<node name=\"%s\" position=\"%s %s\">\n" % (name, fmt(round(x, 2)), fmt(round(y, 2))))
        lines.append(pad + "    <SpriteRenderer texture=\"%s\" frame=\"%d\" size=\"%s %s\" layerZ=\"8\" blendColor=\"%s\"/>\n"
                     % (texture, frame, size, size, colour))
        lines.append(pad + "    <KnobOption id=\"%d\"/>\n" % notch)
        lines.append(pad + "</node>\n")
        if caption:
            # Beside the option, not in it: the option's box alone sets its
            # place on the ring.
            side = -1 if math.cos(angle) > 0.5 else 1
            cy = y + side * (size / 2.0 + 10 + 18.5 * caption_lines)
            lines.append(pad + "<node name=\"%sCaption\" position=\"%s %s\">\n"
                         % (name, fmt(round(x, 2)), fmt(round(cy, 2))))
            lines.append(pad + "    <LocalizedLabel font=\"defaultFont\" centered=\"true\" layerZ=\"8\" text=\"%s\"/>\n"
                         % caption)
            lines.append(pad + "</node>\n")


def menu_environment():
    """The environment "menu": the menu sheet, the bezel, the birds' parts,
    the intro's music and the menu sounds; the templates of the pop-up, the
    main menu's knob, the multiplayer mode knob and the player's bird knob."""
    resources = [HEADER, "<!-- Written by tools/data/make_levels.py. What the front end shows and plays. -->\n",
                 "<resources>\n",
                 "    <texture name=\"menu\" filename=\"menu.png\" cols=\"4\" rows=\"2\"/>\n",
                 "    <texture name=\"bezel\" filename=\"bezel.png\"/>\n",
                 "    <texture name=\"birdParts\" filename=\"birdParts.png\" cols=\"4\" rows=\"2\"/>\n",
                 "    <!-- The five birds, each in its colour (tools/data/make_images.py): the player\n"
                 "         menu's choices. -->\n",
                 "    <texture name=\"matchPortraits\" filename=\"matchPortraits.png\" cols=\"5\" rows=\"1\"/>\n",
                 "    <!-- The calm loop (tools/data/make_music.py) under the whole front end. -->\n",
                 "    <sound name=\"introMusic\" filename=\"musicCalm.ogg\" loop=\"true\"/>\n"]
    for player in range(5):
        resources.append("    <sound name=\"menu_select_%d\" filename=\"menu_select_%d.wav\"/>\n" % (player, player))
        resources.append("    <sound name=\"menu_NA_%d\" filename=\"menu_NA_%d.wav\"/>\n" % (player, player))
    resources.append("</resources>\n")

    lines = [HEADER, "<!-- Written by tools/data/make_levels.py. The front end's widgets, on the interface\n"
             "     layer (1920 x 1080 design units). -->\n<templates>\n"]
    lines.append("    <!-- A text in a bezel in the middle of the screen. -->\n")
    lines.append("    <node templateName=\"PopUp\" layer=\"UI\" position=\"960 540\">\n")
    lines.append("        <Bezel texture=\"bezel\" margin=\"8 8\" padding=\"10 10\" layerZ=\"13\"/>\n")
    lines.append("        <LocalizedLabel font=\"defaultFont\" centered=\"true\" layerZ=\"14\" text=\"\"/>\n")
    lines.append("    </node>\n")
    lines.append("    <!-- Campaign up (and at rest), multiplayer down, under the title. The front-end\n"
                 "         levels hold one; going back to the main menu after a pick makes it anew from\n"
                 "         here. -->\n")
    lines.append("    <node templateName=\"mainMenuKnob\" layer=\"UI\" position=\"960 440\">\n")
    knob_widget(lines, 8, {"knob": "closeOnSelected=\"true\"", "padding": 9,
                           "options": [("campaign", "menu", 0, 100, "1 0.85 0.4 1", "Campaign", 1),
                                       ("multiplayer", "menu", 2, 100, "0.6 0.8 1 1", "Multiplayer", 1)]},
                box=640)
    lines.append("    </node>\n")
    lines.append("    <!-- The multiplayer modes: the mode menu adds one option and its caption for each\n"
                 "         mode of the game (its rules name its picture and place), the knob lays\n"
                 "         them out round the ring. The label in the middle and a long caption take\n"
                 "         two lines (the language table breaks them). -->\n")
    lines.append("    <node templateName=\"multiplayerModeKnob\" layer=\"UI\" position=\"960 440\">\n")
    knob_widget(lines, 8, {"knob": "closeOnSelected=\"true\"", "label": "Choose a game", "padding": 9,
                           "options": []},
                box=640)
    lines.append("    </node>\n")
    lines.append("    <node templateName=\"multiplayerModeOption\">\n")
    lines.append("        <SpriteRenderer texture=\"menu\" frame=\"0\" size=\"100 100\" layerZ=\"8\"/>\n")
    lines.append("        <KnobOption/>\n")
    lines.append("    </node>\n")
    lines.append("    <node templateName=\"multiplayerModeCaption\">\n")
    lines.append("        <LocalizedLabel font=\"defaultFont\" centered=\"true\" layerZ=\"8\"/>\n")
    lines.append("    </node>\n")
    lines.append("    <!-- A player's bird: the five birds round the ring, each its own portrait in its\n"
                 "         colour (the knob's options take its grey and white, no tint); the pick\n"
                 "         stays until the back button withdraws it. The menu places it. -->\n")
    lines.append("    <node templateName=\"playerSelectKnob\" layer=\"UI\" scale=\"0.8 0.8\">\n")
    lines.append("        <Snap direction=\"0.25 0.25\"/>\n")
    birds = [("bird%d" % i, "matchPortraits", i, 110, "1 1 1 1", None, 0) for i in range(5)]
    # The knob lays the birds out by its world box (scaled) but places them in
    # its own units: 620 x 0.8 / 2 - 110 x 0.8 - 20 = 140, clear of the label.
    # The menu writes the label: "Player %d" translated, with the number.
    knob_widget(lines, 8, {"knob": "selectionStays=\"true\"", "label": "", "options": birds}, box=620)
    lines.append("    </node>\n")
    lines.append("</templates>\n")
    return {"menu": {"resources": "".join(resources), "templates": "".join(lines)}}


def front_end_objects():
    """The nodes every front-end level holds: the two logos, the press-start
    prompt, the loading screen, the white of the dive, the main menu's knob,
    the reminder to connect pads and the two help panels."""
    lines = []
    lines.append("    <!-- The studio's emblem and name, where the camera starts; the title below it. -->\n")
    lines.append("    <node name=\"logoTarnwick\" layer=\"main\" position=\"0 600\">\n")
    lines.append("        <node name=\"emblem\" rotation=\"0.785\">\n")
    lines.append("            <RectRenderer size=\"10 10\" blendColor=\"0.95 0.8 0.45 1\"/>\n")
    lines.append("            <RectRenderer size=\"5 5\" layerZ=\"1\" blendColor=\"0.3 0.2 0.35 1\"/>\n")
    lines.append("        </node>\n")
    lines.append("        <node name=\"name\" position=\"0 -13\" scale=\"0.3 0.3\">\n")
    lines.append("            <BitmapFontLabel font=\"defaultFont\" centered=\"true\" text=\"TARNWICK\"/>\n")
    lines.append("        </node>\n")
    lines.append("    </node>\n")
    lines.append("    <node name=\"logoSkylume\" layer=\"main\" position=\"0 20\" scale=\"0.6 0.6\">\n")
    lines.append("        <LocalizedLabel font=\"defaultFont\" centered=\"true\" text=\"Skylume\"/>\n")
    lines.append("    </node>\n")
    lines.append("    <node name=\"labelPressStart\" layer=\"UI\" position=\"960 200\" active=\"false\">\n")
    lines.append("        <LocalizedLabel font=\"defaultFont\" centered=\"true\" blendColor=\"1 1 1 0\" "
                 "text=\"Press Start or Return\"/>\n")
    lines.append("    </node>\n")
    lines.append("    <node name=\"white\" layer=\"UI\" position=\"960 540\">\n")
    lines.append("        <RectRenderer size=\"1920 1080\" layerZ=\"15\" blendColor=\"1 1 1 0\"/>\n")
    lines.append("    </node>\n")
    lines.append("    <node name=\"loadingScreen\" layer=\"UI\" position=\"960 540\" active=\"false\">\n")
    lines.append("        <RectRenderer size=\"1920 1080\" layerZ=\"13\" blendColor=\"0 0 0 0\"/>\n")
    lines.append("    </node>\n")
    lines.append("    <node name=\"loadingLabel\" layer=\"UI\" position=\"960 120\" active=\"false\">\n")
    lines.append("        <LocalizedLabel font=\"defaultFont\" centered=\"true\" layerZ=\"14\" text=\"Loading\"/>\n")
    lines.append("    </node>\n")
    lines.append("    <!-- Campaign up (and at rest), multiplayer down (the environment's template). -->\n")
    lines.append("    <node name=\"mainMenuKnob\" ref=\"mainMenuKnob\" active=\"false\"/>\n")
    lines.append("    <node name=\"connectGamepadsReminder\" layer=\"UI\" position=\"960 1000\" active=\"false\">\n")
    lines.append("        <LocalizedLabel font=\"defaultFont\" centered=\"true\" layerZ=\"10\" "
                 "text=\"connectGamepadsReminder\"/>\n")
    lines.append("    </node>\n")
    for index, x in ((1, 480), (2, 1440)):
        lines.append("    <!-- Three pages on the controls, shown in turn by the player menu. -->\n")
        lines.append("    <node name=\"helppanel%d\" layer=\"UI\" position=\"%d 540\" active=\"false\">\n" % (index, x))
        lines.append("        <LocalizedLabel name=\"panel0\" font=\"defaultFont\" centered=\"true\" layerZ=\"10\" "
                     "text=\"helpPage1\"/>\n")
        lines.append("        <SpriteRenderer name=\"panel1\" texture=\"birdParts\" frame=\"5\" size=\"160 160\" "
                     "layerZ=\"10\" blendColor=\"1 1 1 0\"/>\n")
        lines.append("        <SpriteRenderer name=\"panel2\" texture=\"birdParts\" frame=\"7\" size=\"160 160\" "
                     "layerZ=\"10\" blendColor=\"1 1 1 0\"/>\n")
        lines.append("    </node>\n")
    return "".join(lines)


def arena_names():
    """The short names of the levels that are multiplayer arenas."""
    return {name for mode, name, _ in LEVELS if mode in ARENA_MODES}


def arena_objects(name, modes):
    """A multiplayer arena's five birds, "player1" to "player5" (characters 0
    to 4), each at its start node "player<n>startPosition" (n = player id +
    1); the petrify levels also number their start nodes from 0 (player ids
    there) and hold the petrifier's start."""
    lines = ["    <!-- The five birds and their start nodes, spread above the ground. -->\n"]
    xs = [-48, -24, 0, 24, 48]
    # Numbered from 1 by player id + 1, and in the petrify levels from 0 too:
    # each name once, 24 units apart.
    numbers = list(range(0 if "Ruridur" in modes else 1, 6))
    for n in numbers:
        lines.append("    <node name=\"player%dstartPosition\" position=\"%d 10\"/>\n" % (n, 24 * n - 72))
    if "Ruridur" in modes:
        lines.append("    <node name=\"petrifierStartPosition\" position=\"0 30\"/>\n")
    lines.append("    <!-- What the view follows: the round moves it to the birds' centre, and a bird\n"
                 "         comes back beside it. A body without fixtures, touching nothing; it starts\n"
                 "         between the first two starts, so a round of two does not open zoomed out. -->\n"
                 "    <node name=\"cameraCenter\" position=\"-36 10\">\n"
                 "        <Box2dBody bodyType=\"kinematic\"/>\n"
                 "        <MoveTo forceFactor=\"4\"/>\n"
                 "    </node>\n")
    if "Ruridur" not in modes:
        lines.append("    <!-- Two cressets that flare up 5 to 15 s after the start and again 10 to 20 s\n"
                     "         after going out; each goes out once it has set a bird alight. -->\n")
        lines.extend(cressets(name, (-36, 36), every=["<IntervalIgnite timeTillIgnitionRange=\"5 15\" "
                                                      "timeTillReignitionRange=\"10 20\"/>"]))
    for n, x in enumerate(xs, start=1):
        petrifier = "Ruridur" in modes and n - 1 == PETRIFIER_CHARACTER
        # The petrifier waits above the team's start area (the gool).
        at = "0 30" if petrifier else "%d 10" % x
        lines.append("    <node name=\"player%d\" ref=\"player\" position=\"%s\">\n" % (n, at))
        lines.append("        <PlayerInput characterID=\"%d\"/>\n" % (n - 1))
        # Each bird in its colour and with its name, as the match display shows it.
        lines.append("        <PlayableCharacter characterID=\"%d\" characterName=\"%s\" color=\"%s 1\"/>\n"
                     % (n - 1, BIRD_NAMES[n - 1], " ".join(fmt(c / 255.0) for c in BIRD_COLOURS[n - 1])))
        if "Ruridur" in modes:
            lines.extend(petrify_bird_lines(petrifier))
        lines.append("    </node>\n")
    return "".join(lines)


# ---------------------------------------------------------------- petrify rounds

# Character 4, the Icebird, hunts the others in the petrify arenas.
PETRIFIER_CHARACTER = 4


def petrify_bird_lines(petrifier):
    """What the petrify component reaches on a bird: its touch ("dashRadius"
    on "dashRadiusPath", a sensor a little wider than the torso, under the
    trigger "ruridurTrigger"), the ice crystal it freezes into (its outline
    becomes the sensor's while frozen), the flames of a burnt petrifier and
    the crack of the thaw. The camera test comes with the template."""
    return [
        "        <Ruridur isPetrifier=\"%s\"/>\n" % ("true" if petrifier else "false"),
        "        <Box2dFixture name=\"dashRadius\" shapeType=\"circle\" sensor=\"true\" pathName=\"dashRadiusPath\" "
        "collisionCategory=\"player\" collisionMask=\"player\"/>\n",
        "        <Trigger name=\"ruridurTrigger\" useSpecificFixture=\"dashRadius\"/>\n",
        "        <SoundEvent name=\"depetrify\" sound=\"birdCollideStone2\" pitch=\"1.8\" playEvent=\"onRevive\"/>\n",
        # A shard's hit thaws a frozen bird and burns the petrifier: the torso meets shards here.
        "        <Box2dFixture name=\"torsoMain\" collisionMask=\"%s shard\"/>\n" % BIRD_MASK,
        "        <ShardCollision/>\n",
        "        <node name=\"dashRadiusPath\">\n",
        "            <Path points=\"2.6 0, 0 2.6, -2.6 0, 0 -2.6\"/>\n",
        "        </node>\n",
        "        <node name=\"dynamicEffects\">\n",
        "            <node name=\"iceEffect\">\n",
        "                <node name=\"freezeCrystal\">\n",
        "                    <Path points=\"0 -3.6, 3 0, 0 3.6, -3 0\"/>\n",
        "                    <SpriteRenderer texture=\"shardParts\" frame=\"0\" size=\"9 9\" layerZ=\"8\" "
        "blendColor=\"0.7 0.9 1 0.75\"/>\n",
        "                </node>\n",
        "            </node>\n",
        "            <node name=\"fireEffect\">\n",
        "                <ParticleSystem emissionRate=\"30\" lifetime=\"0.6\" angle=\"90\" angleRange=\"30\" speed=\"6\" "
        "color=\"1 0.55 0.15 1\" needsCamera=\"false\"/>\n",
        "                <MovementAffector/>\n",
        "                <ParticleRenderer texture=\"birdFeather\"/>\n",
        "            </node>\n",
        "        </node>\n",
    ]


# Where the flail may hang in the petrify arenas: (x, height above the ground).
FLAIL_HOOKS = [(-70, 45), (0, 55), (70, 45)]


def petrify_objects(name):
    """The petrify arenas' own objects: the team's start area, whose gool burns
    and pushes back the petrifier; two shards that thaw frozen birds and burn
    the petrifier; the flail and its three hooks. Shards and the flail go back
    to their places 10 s after they are dropped."""
    lines = ["    <!-- The team's start area: a bird entering or staying in it is told so\n"
             "         (\"onGoolEnter\", \"onGoolStay\"), leaving it \"onGoolLeave\"; only the\n"
             "         petrifier listens. -->\n",
             "    <node name=\"startArea\" layer=\"main\" position=\"-24 10\">\n",
             "        <Box2dBody bodyType=\"static\"/>\n",
             "        <Path points=\"-56 -9, 56 -9, 56 9, -56 9\"/>\n",
             "        <Box2dFixture shapeType=\"polygon\" sensor=\"true\" collisionCategory=\"player\" "
             "collisionMask=\"player\"/>\n",
             "        <Trigger name=\"goolTrigger\" sendStayEvent=\"true\"/>\n",
             "        <TriggerNotifier triggerName=\"goolTrigger\" notifyEnter=\"onGoolEnter\" notifyStay=\"onGoolStay\" "
             "notifyLeave=\"onGoolLeave\"/>\n",
             "        <FilledPathRenderer blendColor=\"0.45 0.8 0.35 0.2\"/>\n",
             "    </node>\n",
             "    <!-- Two shards lying on the ground. -->\n"]
    for i, x in enumerate((-100, 100)):
        lines.append("    <node name=\"shard%d\" ref=\"shard\" position=\"%s %s\">\n"
                     % (i + 1, fmt(x), fmt(surface_y(name, x) + 3.5)))
        lines.append("        <ResetPosition/>\n")
        lines.append("    </node>\n")
    lines.append("    <!-- The flail's hooks. -->\n")
    for i, (x, height) in enumerate(FLAIL_HOOKS):
        lines.append("    <node name=\"flailHook%d\" layer=\"main\" position=\"%s %s\">\n"
                     % (i + 1, fmt(x), fmt(surface_y(name, x) + height)))
        lines.append("        <Box2dBody bodyType=\"static\"/>\n")
        lines.append("        <FlailHook/>\n")
        lines.append("        <SpriteRenderer texture=\"shardParts\" frame=\"5\" size=\"3 3\" layerZ=\"2\"/>\n")
        lines.append("    </node>\n")
    lines.extend([
        "    <!-- The flail: hung at a random hook once the round starts, it sticks to the first\n"
        "         free bird that bumps into it (not to the petrifier, nor to a frozen bird),\n"
        "         weighs it down for 10 s, vanishes and hangs up elsewhere 5 to 10 s later. -->\n",
        "    <node name=\"flail\" layer=\"main\" position=\"0 %s\" active=\"false\">\n" % fmt(surface_y(name, 0) + 40),
        "        <Box2dBody bodyType=\"dynamic\" angularDamping=\"1\"/>\n",
        "        <Path points=\"1.6 0, 0 1.6, -1.6 0, 0 -1.6\"/>\n",
        "        <Box2dFixture shapeType=\"circle\" density=\"3\" friction=\"0.3\" useBeginContactEvent=\"true\" "
        "collisionCategory=\"player\" collisionMask=\"environment player\" collisionGroup=\"players\"/>\n",
        "        <Box2dRevoluteJoint/>\n",
        "        <Grabable attachEvent=\"onAttach\" detachEvent=\"onDetach\"/>\n",
        "        <ResetPosition/>\n",
        "        <AttachOnCollision timeOut=\"1\" attachConditionComponent=\"Ruridur\" "
        "attachConditionProperty=\"isRuridurable\"/>\n",
        "        <FlailController/>\n",
        "        <SpriteRenderer texture=\"shardParts\" frame=\"4\" size=\"5 5\" layerZ=\"3\" "
        "blendColor=\"0.55 0.5 0.5 1\"/>\n",
        "    </node>\n",
    ])
    return "".join(lines)


# ---------------------------------------------------------------- wind followers

# "windStreak" and "windLeaf" (tools/data/make_images.py).
WIND_RESOURCES = (
    "    <texture name=\"windStreak\" filename=\"windStreak.png\"/>\n"
    "    <texture name=\"windLeaf\" filename=\"windLeaf.png\" cols=\"2\" rows=\"2\"/>\n"
)


def wind_templates():
    """Templates of the environment "game": the wind followers that managers
    spawn, a streak that rides into view and a leaf emitter."""
    return (
        "    <!-- A streak of wind: a thin line without a body that appears outside the view\n"
        "         where the wind blows into it, rides across, fades after 3 to 8 s and\n"
        "         comes back elsewhere. -->\n"
        "    <node templateName=\"windStreak\" layer=\"main\">\n"
        "        <ForceGridWindMovement onlySpawnOutside=\"true\" speed=\"40\" speedRange=\"20\" "
        "accelerationFactor=\"2\"/>\n"
        "        <SpriteRenderer texture=\"windStreak\" size=\"14 1\" blendColor=\"1 1 1 0.55\" layerZ=\"8\"/>\n"
        "    </node>\n"
        "    <!-- A few leaves whirled along by the wind, dimmer where it is weak. -->\n"
        "    <node templateName=\"swirlLeaf\" layer=\"main\">\n"
        "        <ForceGridWindMovement mapForceToAlpha=\"true\" forceLimits=\"0 4\" speed=\"10\" "
        "speedRange=\"8\" accelerationFactor=\"1\" jumpTime=\"2\" jumpTimeRange=\"3\" "
        "innerBufferRange=\"0 0\" outerBuffer=\"0\" sideBuffer=\"0\"/>\n"
        "        <ParticleSystem emissionRate=\"5\" lifetime=\"1.6\" lifetimeRange=\"0.6\" angleRange=\"180\" "
        "speed=\"2\" scale=\"1.6 1.6\" angularVelocity=\"90\" angularVelocityRange=\"240\" "
        "color=\"0.7 0.85 0.3 0.95\" needsCamera=\"false\"/>\n"
        "        <MovementAffector/>\n"
        "        <ParticleRenderer texture=\"windLeaf\" rotate=\"true\"/>\n"
        "    </node>\n"
        "    <!-- A streak that gathers over a gust before it blows: it starts inside the\n"
        "         gust's area and jumps back there ever sooner as the blow nears. -->\n"
        "    <node templateName=\"gustStreak\" layer=\"main\">\n"
        "        <ForceGridWindMovement speed=\"20\" speedRange=\"10\" accelerationFactor=\"2\" "
        "fadeInDuration=\"0.2\" fadeOutDuration=\"0.2\"/>\n"
        "        <SpriteRenderer texture=\"windStreak\" size=\"8 0.8\" blendColor=\"0.85 0.95 1 0.7\" layerZ=\"8\"/>\n"
        "    </node>\n"
    )


def wind_riders():
    """What the wind moves in "test_flight": balloons, streaks in the side
    wind and leaves up the updraft while it is in view."""
    lines = ["    <!-- Balloons: light bodies that hardly fall, carried by the wind. -->\n"]
    # A round balloon 5 units across: an octagon.
    octagon = "2.31 0.957, 0.957 2.31, -0.957 2.31, -2.31 0.957, -2.31 -0.957, -0.957 -2.31, 0.957 -2.31, 2.31 -0.957"
    for index, (x, y) in enumerate(((45, 40), (80, 50), (60, 12), (-62, -28), (-45, -20)), start=1):
        lines.extend([
            "    <node name=\"balloon%d\" layer=\"main\" position=\"%s %s\">\n" % (index, fmt(x), fmt(y)),
            "        <Box2dBody bodyType=\"dynamic\" gravityScale=\"0.02\" linearDamping=\"1\" "
            "angularDamping=\"1\"/>\n",
            "        <Path points=\"%s\"/>\n" % octagon,
            "        <Box2dFixture shapeType=\"polygon\" density=\"0.15\" friction=\"0.3\" restitution=\"0.4\" "
            "collisionCategory=\"object\"/>\n",
            "        <CarriedByWind/>\n",
            "        <FilledPathRenderer blendColor=\"0.9 0.3 0.25 0.9\"/>\n",
            "    </node>\n"])
    lines.extend([
        "    <!-- Streaks that ride into view wherever the wind blows toward it. -->\n",
        "    <node name=\"windStreaks\">\n",
        "        <Spawner templateName=\"windStreak\" amount=\"30\"/>\n",
        "        <WindFollowerManager/>\n",
        "    </node>\n",
        "    <!-- Leaves over the updraft, whirling only while the updraft is in view. -->\n",
        "    <node name=\"leafSwirl\" layer=\"main\" position=\"-55 5\">\n",
        "        <Path points=\"-35 -43, 35 -43, 35 43, -35 43\"/>\n",
        "        <Spawner templateName=\"swirlLeaf\" amount=\"12\"/>\n",
        "        <WindFollowerManager onlySpawnInside=\"true\" needsCamera=\"true\" requiredForce=\"0.3 30\"/>\n",
        "    </node>\n"])
    return lines


# ---------------------------------------------------------------- campaign frame


def game_objects():
    """The loading screen over every playable level: black over the whole
    interface layer, which the level fades out as it starts and in before it
    leaves."""
    return (HEADER + "<!-- Written by tools/data/make_levels.py. What every playable level shows. -->\n<objects>\n"
            "    <!-- Black over everything; the level fades it out as it starts. -->\n"
            "    <node name=\"loadingScreen\" layer=\"UI\" position=\"960 540\">\n"
            "        <RectRenderer size=\"1920 1080\" layerZ=\"15\" blendColor=\"0 0 0 1\"/>\n"
            "    </node>\n"
            "    <!-- The rings of hearts the death director shows around a hurt bird: the\n"
            "         campaign's bird and each player's bird of a match. -->\n"
            + "".join(dying_overlay(bird) for bird in ["hoopoe"] + ["player%d" % n for n in range(1, 6)])
            + "</objects>\n")


def fireworks_template():
    """The win's fireworks: a few bursts of sparks round one point, each
    falling and fading; their envelope's target and end take the winner's
    colour."""
    lines = ["    <!-- The win's fireworks: bursts of sparks that flare white, take the winner's\n"
             "         colour (the envelope's \"targetColor\" and \"endColor\") and fade as they fall. -->\n",
             "    <node templateName=\"winFireworks\" layer=\"main\">\n"]
    # Sparks of 5 units, some 30 a burst, flying 40 to 70 units out: they
    # read at an arena's widest view, where a unit is a few pixels.
    for i, ((x, y), speed) in enumerate((((0, 0), 45), ((-6, 4), 34), ((5, -3), 25)), start=1):
        lines.append("        <node name=\"burst%d\" position=\"%d %d\">\n" % (i, x, y))
        lines.append("            <ParticleSystem burst=\"true\" duration=\"0.2\" emissionRate=\"150\" lifetime=\"1.6\" "
                     "angleRange=\"180\" speed=\"%d\" speedRange=\"8\" force=\"0 -14\" scale=\"5 5\" "
                     "needsCamera=\"false\"/>\n" % speed)
        lines.append("            <MovementAffector/>\n")
        lines.append("            <ColorEnvelopeAffector2 startColor=\"1 1 1 1\" attackColor=\"1 1 1 1\" "
                     "targetColor=\"1 0.8 0.35 1\" endColor=\"1 0.8 0.35 0\" adsrIntervals=\"0.05 0.2 0.45 0.3\"/>\n")
        lines.append("            <ParticleRenderer texture=\"birdFeather\"/>\n")
        lines.append("        </node>\n")
    lines.append("    </node>\n")
    return "".join(lines)


# The campaign's change of area: the merge of the pedestal's ring (about 3 s)
# and the wait before the next level.
AREA_CHANGE_EFFECTS = [("mergeDelay", 0.5), ("mergeDuration", 2.5), ("mergeZoomDuration", 1.0),
                       ("mergeZoomFactor", 3.0), ("mergeScale", 0.2), ("loadLevelDelay", 0.5)]
# The tutorial's sun: a charge of about 4 s, then an explosion of about 3 s.
AREA_CHANGE_EFFECTS += [("chargeDuration", 4.0), ("chargeSunStartDelay", 1.0), ("chargeDaytimeStartDelay", 4.0),
                        ("chargeLinesStartDelay", 2.0), ("chargeCameraMaxShake", 1.5), ("postChargePause", 0.5),
                        ("explFadeToWhiteDuration", 0.4), ("explPostWhitePause", 0.2), ("explosionDuration", 1.5),
                        ("explFadeToBlackDuration", 0.5)]


def singleplayer_environment():
    """The campaign's head-up display (three hearts, three shard icons, the
    area's emblem with its dark sun), the debug label, the cage the bird sits
    in while the ring merges, the post-processing of the white flash and the
    merge timings."""
    resources = (HEADER + "<!-- Written by tools/data/make_levels.py. The campaign's display icons "
                 "(tools/data/make_images.py). -->\n<resources>\n"
                 "    <texture name=\"hudHearts\" filename=\"hudHearts.png\" cols=\"2\" rows=\"1\"/>\n"
                 "    <texture name=\"hudShards\" filename=\"hudShards.png\" cols=\"2\" rows=\"1\"/>\n"
                 "</resources>\n")
    lines = [HEADER, "<!-- Written by tools/data/make_levels.py. The campaign's display on the interface layer\n"
             "     (1920 x 1080 design units) and what the merge of a full pedestal uses. -->\n<objects>\n"]
    lines.append("    <node name=\"HUDContainer\" layer=\"UI\">\n")
    lines.append("        <node name=\"HUD\">\n")
    lines.append("            <!-- Hearts: frame 1 full, 0 lost. -->\n")
    for i in range(3):
        lines.append("            <node name=\"heart%d\" position=\"%d 1010\">\n" % (i, 70 + 80 * i))
        lines.append("                <SpriteRenderer texture=\"hudHearts\" frame=\"1\" size=\"70 70\" layerZ=\"10\"/>\n")
        lines.append("            </node>\n")
    lines.append("            <!-- The level's shards: frame 0 returned, 1 still out there. -->\n")
    for i in range(3):
        lines.append("            <node name=\"shard%d\" position=\"%d 920\" active=\"false\">\n" % (i, 70 + 80 * i))
        lines.append("                <SpriteRenderer texture=\"hudShards\" frame=\"1\" size=\"70 70\" layerZ=\"10\"/>\n")
        lines.append("            </node>\n")
    lines.append("            <!-- The area's emblem: a sun whose dark core shrinks as shards come home. -->\n")
    lines.append("            <node name=\"emblem\" position=\"1830 990\">\n")
    lines.append("                <SpriteRenderer texture=\"shardParts\" frame=\"6\" size=\"130 130\" layerZ=\"10\"/>\n")
    lines.append("                <node name=\"darkSun\">\n")
    lines.append("                    <SpriteRenderer texture=\"shardParts\" frame=\"6\" size=\"100 100\" layerZ=\"11\" "
                 "blendColor=\"0.12 0.08 0.2 1\"/>\n")
    lines.append("                </node>\n")
    lines.append("            </node>\n")
    lines.append("        </node>\n")
    lines.append("        <node name=\"HUDDebugLabel\" position=\"960 60\" scale=\"0.5 0.5\">\n")
    lines.append("            <BitmapFontLabel font=\"defaultFont\" centered=\"true\" text=\" \"/>\n")
    lines.append("        </node>\n")
    lines.append("    </node>\n")
    lines.append("    <!-- Holds the bird while the ring merges (switched on by the merge). -->\n")
    lines.append("    <node name=\"playerCage\" layer=\"main\" scale=\"0.5 0.5\"/>\n")
    # "postprocessing" with the Exposure that the merge's white flash raises
    # is added with the hour of day (add_daytime).
    lines.append("</objects>\n")
    config = [HEADER, "<!-- Written by tools/data/make_levels.py. The merge of a full pedestal and the change of\n"
              "     area after it (seconds and factors). -->\n<config>\n    <areaChangeEffects>\n"]
    for key, value in AREA_CHANGE_EFFECTS:
        config.append("        <%s value=\"%s\"/>\n" % (key, fmt(value)))
    config.append("    </areaChangeEffects>\n</config>\n")
    return {"resources": resources, "objects": "".join(lines), "config": "".join(config)}


def match_block(n):
    """The display block "player<n>HUD" of a match: a dark plate with the
    bird's portrait on the left hides the bars' left halves, so that a bar
    whose node stands at x shows x units beyond the plate's edge (x = 100
    is a full bar). Upper row: the respawn wait (black back, coloured front);
    lower row: the mode's score."""
    lines = ["        <node name=\"player%dHUD\" ref=\"viewScale\" position=\"30 %d\" active=\"false\">\n" % (n, -55 * n)]
    lines.append("            <node name=\"plate\" position=\"0 0\">\n"
                 "                <SpriteRenderer texture=\"matchBar\" size=\"200 44\" blendColor=\"0.1 0.1 0.14 1\" "
                 "layerZ=\"6\"/>\n"
                 "                <node name=\"portrait\" position=\"70 0\">\n"
                 "                    <SpriteRenderer texture=\"matchPortraits\" frame=\"%d\" size=\"40 40\" "
                 "layerZ=\"7\"/>\n"
                 "                </node>\n"
                 "            </node>\n" % (n - 1))
    for part, y, z in (("upperBack", 9, 2), ("upper", 9, 3), ("lowerBack", -9, 2), ("lower", -9, 3)):
        lines.append("            <node name=\"%s\" position=\"0 %d\">\n"
                     "                <SpriteRenderer name=\"backgroundSprite\" texture=\"matchBar\" size=\"200 14\" "
                     "layerZ=\"%d\"/>\n"
                     "            </node>\n" % (part, y, z))
    lines.append("        </node>\n")
    return "".join(lines)


def view_scale_templates():
    """The template "viewScale" of each view layout: the scale of the
    interface nodes that carry texts and icons. A view draws the 1920 x 1080
    design space into its own viewport, so each of two side-by-side views
    squeezes it to half its width; there these nodes are drawn twice as wide,
    and keep their proportions."""
    out = {}
    for environment, scale in (("singlescreen", "1 1"), ("splitscreen", "2 1")):
        out[environment] = (HEADER + "<!-- Written by tools/data/make_levels.py. The interface's proportions in this "
                            "layout of views. -->\n<templates>\n"
                            "    <node templateName=\"viewScale\" scale=\"%s\"/>\n</templates>\n" % scale)
    return out


def multiplayer_environment():
    """What every match shows on the interface layer (1920 x 1080 design
    units): the players' blocks in "HUDContainer" (the level shows one per
    bird in play and orders them by rank), the sudden-death sign, the 3-2-1
    digits of a win, the hint panel with the mode's rules, the end panel
    with the winner's portrait and the ranks, and the timer that tells the
    level its loading fade is over."""
    resources = (HEADER + "<!-- Written by tools/data/make_levels.py. The match display's images "
                 "(tools/data/make_images.py). -->\n<resources>\n"
                 "    <texture name=\"matchBar\" filename=\"matchBar.png\"/>\n"
                 "    <texture name=\"matchRanks\" filename=\"matchRanks.png\" cols=\"5\" rows=\"1\"/>\n"
                 "    <texture name=\"matchPortraits\" filename=\"matchPortraits.png\" cols=\"5\" rows=\"1\"/>\n"
                 "</resources>\n")
    lines = [HEADER, "<!-- Written by tools/data/make_levels.py. The match display on the interface layer. -->\n"
             "<objects>\n"]
    lines.append("    <!-- The blocks, top left; the level places them at x 30 and y -55 per rank. -->\n")
    lines.append("    <node name=\"HUDContainer\" layer=\"UI\" position=\"80 1040\">\n")
    for n in range(1, 6):
        lines.append(match_block(n))
    lines.append("        <!-- An unseen upright from above the screen to below the fifth block: the\n"
                 "             win's \"3\", \"2\", \"1\" stop half the container's height below it, so\n"
                 "             they stand clear under the blocks. -->\n"
                 "        <node name=\"countdownPlace\">\n"
                 "            <SpriteRenderer texture=\"matchBar\" size=\"1 600\" visible=\"false\"/>\n"
                 "        </node>\n")
    lines.append("        <!-- Slides in at 300 s and blinks red. -->\n")
    lines.append("        <node name=\"suddenDeathSign\" ref=\"viewScale\" position=\"-600 0\">\n"
                 "            <SpriteRenderer texture=\"matchBar\" size=\"220 44\" visible=\"false\" layerZ=\"8\"/>\n"
                 "            <node name=\"text\" scale=\"0.45 0.45\">\n"
                 "                <BitmapFontLabel font=\"defaultFont\" centered=\"true\" text=\"SUDDEN DEATH\" "
                 "blendColor=\"0.1 0.05 0.05 1\" layerZ=\"9\"/>\n"
                 "            </node>\n"
                 "        </node>\n")
    lines.append("        <!-- The Ruridur round's minute with its time: started by the round itself, hidden\n"
                 "             by the modes that run no clock; at the top of the view, in its middle. -->\n"
                 "        <node name=\"timer\" ref=\"viewScale\" position=\"880 -10\">\n"
                 "            <Timer duration=\"60\" alarmEventName=\"roundOver\"/>\n"
                 "            <TimeLabel font=\"defaultFont\" centered=\"true\" layerZ=\"8\"/>\n"
                 "        </node>\n")
    lines.append("    </node>\n")
    lines.append("    <!-- The win's countdown: each digit rises from below the screen in turn. -->\n")
    for digit in (3, 2, 1):
        lines.append("    <node name=\"winCountDown%d\" layer=\"UI\" position=\"960 -100\" scale=\"3 3\" "
                     "active=\"false\">\n"
                     "        <BitmapFontLabel font=\"defaultFont\" centered=\"true\" text=\"%d\" layerZ=\"12\"/>\n"
                     "    </node>\n" % (digit, digit))
    lines.append("    <node name=\"countdown\" layer=\"UI\" position=\"960 900\">\n"
                 "        <SpriteRenderer texture=\"matchBar\" size=\"24 24\" visible=\"false\" layerZ=\"12\"/>\n"
                 "    </node>\n")
    lines.append("    <!-- The mode's rules, shown at its first round once the loading screen has faded;\n"
                 "         the help text (up to 12 lines of up to 55 characters, centred) stays clear of\n"
                 "         the title, and the panel fits in half the window's width. Over the end panel\n"
                 "         and the digits (layerZ has 16 steps, 0 to 15). -->\n")
    lines.append("    <node name=\"hintPanel\" ref=\"viewScale\" layer=\"UI\" position=\"960 540\" active=\"false\">\n"
                 "        <SpriteRenderer texture=\"matchBar\" size=\"920 660\" blendColor=\"0.08 0.08 0.12 0.92\" "
                 "layerZ=\"13\"/>\n"
                 "        <node name=\"title\" position=\"0 262\" scale=\"1.4 1.4\">\n"
                 "            <BitmapFontLabel font=\"defaultFont\" centered=\"true\" text=\" \" layerZ=\"14\"/>\n"
                 "        </node>\n"
                 "        <node name=\"helpText\" position=\"0 -40\" scale=\"0.9 0.9\">\n"
                 "            <BitmapFontLabel font=\"defaultFont\" centered=\"true\" text=\" \" layerZ=\"14\"/>\n"
                 "        </node>\n"
                 "    </node>\n")
    lines.append("    <!-- After a win: the winner's portrait, then each rank's badge, bird and title. -->\n")
    lines.append("    <node name=\"endPanel\" ref=\"viewScale\" layer=\"UI\" position=\"960 540\" active=\"false\">\n"
                 "        <SpriteRenderer texture=\"matchBar\" size=\"900 640\" blendColor=\"0.08 0.08 0.12 0\" "
                 "layerZ=\"10\"/>\n"
                 "        <node name=\"portrait\" position=\"0 200\">\n"
                 "            <SpriteRenderer name=\"winnerPortraits\" texture=\"matchPortraits\" size=\"160 160\" "
                 "blendColor=\"1 1 1 0\" layerZ=\"11\"/>\n"
                 "        </node>\n")
    for k in range(5):
        y = 60 - 60 * k
        lines.append("        <node name=\"rank%d\" position=\"0 %d\">\n" % (k, y))
        lines.append("            <node name=\"badge\" position=\"-300 0\">\n"
                     "                <SpriteRenderer name=\"number%d\" texture=\"matchRanks\" frame=\"%d\" "
                     "size=\"48 48\" visible=\"false\" layerZ=\"11\"/>\n"
                     "            </node>\n" % (k, k))
        lines.append("            <node name=\"name\" position=\"-120 0\" scale=\"0.8 0.8\">\n"
                     "                <BitmapFontLabel name=\"endstatsTitle%d\" font=\"defaultFont\" centered=\"true\" "
                     "text=\" \" visible=\"false\" layerZ=\"11\"/>\n"
                     "            </node>\n" % k)
        lines.append("            <node name=\"title\" position=\"180 0\" scale=\"0.75 0.75\">\n"
                     "                <BitmapFontLabel name=\"endstatsLabel%d\" font=\"defaultFont\" centered=\"true\" "
                     "text=\" \" visible=\"false\" layerZ=\"11\"/>\n"
                     "            </node>\n" % k)
        lines.append("        </node>\n")
    lines.append("        <!-- The Ruridur round's verdict and how to go on. -->\n"
                 "        <node name=\"winnerTextPanel\" position=\"0 290\" scale=\"1 1\">\n"
                 "            <BitmapFontLabel font=\"defaultFont\" centered=\"true\" text=\" \" layerZ=\"11\"/>\n"
                 "        </node>\n"
                 "        <node name=\"continueTextPanel\" position=\"0 -280\" scale=\"0.8 0.8\">\n"
                 "            <BitmapFontLabel font=\"defaultFont\" centered=\"true\" text=\" \" layerZ=\"11\"/>\n"
                 "        </node>\n")
    lines.append("    </node>\n")
    lines.append("    <!-- Tells the level that the loading screen has faded (it fades over 0.5 s from\n"
                 "         the level's start, a frame after this timer starts). -->\n")
    lines.append("    <node name=\"loadingFadedTimer\">\n"
                 "        <Timer duration=\"0.55\" autostart=\"true\" alarmEventName=\"LoadingFaded\"/>\n"
                 "    </node>\n")
    lines.append("</objects>\n")
    return {"resources": resources, "objects": "".join(lines)}


def campaign_birds():
    """The campaign levels that hold the player's bird "hoopoe"."""
    return {name for mode, name, _ in LEVELS
            if mode == "Campaign" and name not in ("test_particles", "test_pedestal")}


# The campaign's levels in the order of the mode's list.
def campaign_list():
    return [name for mode, name, _ in LEVELS if mode == "Campaign"]


# The campaign's test pages: reached by their index and from one another,
# never on the way through the campaign.
TEST_PAGES = ("test_flight", "test_particles", "test_pedestal", "test_life")


def next_campaign_level(name):
    """The level a stub's way on leads into: the next of the campaign's list,
    past the tutorial's areas, which are entered from their pedestal, and
    past the test pages. A test page leads into the next test page; the last
    one leads back into the campaign."""
    names = campaign_list()
    at = names.index(name)
    if name in TEST_PAGES:
        pages = [page for page in names[at + 1:] if page in TEST_PAGES]
        if pages:
            return pages[0]
    for following in names[at + 1:] + names[:at]:
        if following not in TUTORIAL_AREA and following not in TEST_PAGES:
            return following
    return name


# The tutorial area: the pedestal level's exits and arrival places, by
# level: (exit name, exit position, arrival node, arrival position, the
# arrival's offset point x).
TUTORIAL_AREA = {
    "sp_tut_flight": ("exitToFlight", (-128, 0), "fromFlight", (-105, 0), 10),
    "sp_tut_age": ("exitToAge", (-40, 62), "fromAge", (-40, 40), 10),
    "sp_tut_nature": ("exitToNature", (128, 0), "fromNature", (105, 0), -10),
}
TUTORIAL_PEDESTAL = "sp_tut_pedestal"
# Levels filled by earlier work: the script adds only an exit to them.
TEST_LEVELS = {"test_flight", "test_particles", "test_pedestal", "test_life", "sp_forst_wind", "pathFinding",
               "sp_karst_waterfalls", "sp_karst_gaiss", "sp_lakeside", "sp_karst_hole", "sp_carpDive",
               "sp_karst_subpeak"}


def arrival_node(name, position, offset_x):
    """A place a bird arrives at from another level; its "verticalOffsetPoint"
    gives the side it comes out on (left of the node: it faces left)."""
    return ["    <node name=\"%s\" position=\"%s %s\">\n" % (name, fmt(position[0]), fmt(position[1])),
            "        <node name=\"verticalOffsetPoint\" position=\"%s 0\"/>\n" % fmt(offset_x),
            "    </node>\n"]


# A way out of a level: a soft glow of pale light over its area.
EXIT_LOOK = {"colour_rgba": "1 0.95 0.75 0.6", "texture": "exitGlow", "layer_z": 0}


def exit_with_camera(name, position, half, load_line):
    """A level exit whose camera halts at its outer edge (the side away from
    the level's middle) while a bird is inside, so the bird flies out of view."""
    lines = area(name, position, half, [load_line, "<LoadLevelCamera/>"], **EXIT_LOOK)
    edge = half[0] if position[0] >= 0 else -half[0]
    lines.insert(len(lines) - 1, "        <node name=\"cameraBorder\" position=\"%s 0\"/>\n" % fmt(edge))
    return lines


def campaign_bird(x, y):
    return ["    <!-- The player's bird at its start. -->\n",
            "    <node name=\"player1startPosition\" position=\"%s %s\"/>\n" % (fmt(x), fmt(y)),
            "    <node name=\"hoopoe\" ref=\"player\" position=\"%s %s\"/>\n" % (fmt(x), fmt(y))]


def campaign_objects(name):
    """The campaign's own objects of a level: the bird at its start, the
    tutorial area's exits and arrivals, or a stub area (a start, a short
    course of rocks and an exit into the next campaign level)."""
    lines = []
    if name in TEST_LEVELS:
        if name == "test_particles":
            return ""
        following = next_campaign_level(name)
        lines.append("    <!-- The way on, high on the right, into \"%s\". -->\n" % following)
        lines.extend(area("exitToNext", (132, 45), (6, 12),
                          ["<LoadLevel levelName=\"%s\" targetTriggerName=\"arrival\"/>" % following],
                          **EXIT_LOOK))
        return "".join(lines)
    if name == TUTORIAL_PEDESTAL:
        # Beside the pedestal, with open sky above it.
        lines.extend(campaign_bird(50, 15))
        lines.append("    <!-- The ways into the three areas of the tutorial, and where a bird comes back. -->\n")
        for level, (exit_name, exit_at, arrival, arrival_at, offset_x) in sorted(TUTORIAL_AREA.items()):
            half = (30, 5) if exit_at[1] > 40 else (6, 25)
            load = "<LoadLevel levelName=\"%s\" targetTriggerName=\"arrival\"/>" % level
            if exit_at[1] > 40:
                # The way up has no side edge for the camera to halt at.
                lines.extend(area(exit_name, exit_at, half, [load], **EXIT_LOOK))
            else:
                lines.extend(exit_with_camera(exit_name, exit_at, half, load))
            lines.extend(arrival_node(arrival, arrival_at, offset_x))
        return "".join(lines)
    if name in TUTORIAL_AREA:
        lines.extend(campaign_bird(-100, 10))
        lines.extend(arrival_node("arrival", (-100, 0), 10))
        lines.append("    <!-- The way home to the pedestal. -->\n")
        lines.extend(exit_with_camera("exitHome", (128, 0), (6, 25),
                                      "<LoadLevel levelName=\"%s\" targetTriggerName=\"%s\"/>"
                                      % (TUTORIAL_PEDESTAL, TUTORIAL_AREA[name][2])))
        return "".join(lines)
    following = next_campaign_level(name)
    lines.extend(campaign_bird(-100, 10))
    lines.extend(arrival_node("arrival", (-100, 0), 10))
    # The raptors' gorges have their own rocks.
    course = () if name in RAPTOR_LEVELS else (-40, 10, 60)
    if course:
        lines.append("    <!-- A short course: three rocks to fly round. -->\n")
    seed = seed_of(name)
    for i, x in enumerate(course):
        y = surface_y(name, x) + 18 + 20 * wave(seed, 40 + i)
        lines.append("    <node name=\"rock%d\" layer=\"main\" position=\"%s %s\">\n" % (i + 1, fmt(x), fmt(y)))
        lines.append("        <Box2dBody bodyType=\"static\"/>\n")
        lines.append("        <Path points=\"-6 -4, 6 -4, 7 3, -5 5\"/>\n")
        lines.append("        <Box2dFixture shapeType=\"polygon\" friction=\"0.8\" collisionCategory=\"environment\" "
                     "collisionGroup=\"environment\"/>\n")
        lines.append(ROCK_RENDERER)
        lines.append("    </node>\n")
    lines.extend(stub_area_objects(name))
    lines.append("    <!-- The way on, into \"%s\". -->\n" % following)
    lines.extend(area("exitToNext", (128, 0), (6, 25),
                      ["<LoadLevel levelName=\"%s\" targetTriggerName=\"arrival\"/>" % following],
                      **EXIT_LOOK))
    return "".join(lines)
# A rock's outline filled with weathered rock (make_images.py, "rockFace"), a
# tile every 16 units.
ROCK_RENDERER = ("        <TexturedPathRenderer texture=\"rockFace\" material=\"texturedRepeat\" scale=\"16 16\"/>\n")


# The campaign's smaller areas, each made of what the game has beside its
# course of rocks: a pedestal with the area's own three shards, whose full
# ring steps on to the next level, or the beacon's fire carried from its
# brazier to the cressets that keep the bird's way back.
STUB_AREAS = {
    "sp_forst_pedestalDark": "pedestal",
    "sp_forst_pedestal": "pedestal",
    "sp_karst_pedestal": "pedestal",
    "sp_forst_fog": "fire",
    "copyPasteKarst": "fire",
    "sp_karst_flowStone": "fire",
}


def stub_area_objects(name):
    kind = STUB_AREAS.get(name)
    lines = []
    if kind == "pedestal":
        lines.append(pedestal_objects(name, 3))
        lines.append("    <!-- The area's three shards, lying about the course. -->\n")
        for i, x in enumerate((-75, -15, 85), start=1):
            lines.append("    <node name=\"shard%d\" ref=\"shard\" position=\"%s %s\"/>\n"
                         % (i, fmt(x), fmt(surface_y(name, x) + 3.5)))
    elif kind == "fire":
        stone_y = surface_y(name, -75) + 28
        lines.append("    <!-- The beacon on its stone over the start, a brazier to light it and two\n"
                     "         cressets to carry its fire to: each lit one is the bird's way back. -->\n")
        lines.append("    <node name=\"torchSpawnStone\" ref=\"beaconStone\" position=\"-75 %s\"/>\n" % fmt(stone_y))
        lines.append("    <node name=\"beacon\" ref=\"beacon\" position=\"-75 %s\">\n" % fmt(stone_y - 6))
        lines.append("        <Burnable burningDuration=\"20\"/>\n")
        lines.append("        <EventPropertyCallback component=\"Torch\" property=\"ignite\" event=\"onIgnition\"/>\n")
        lines.append("        <EventPropertyCallback component=\"Torch\" property=\"extinguish\" "
                     "event=\"onExtinction\"/>\n")
        lines.append("    </node>\n")
        lines.append(brazier(-15, surface_y(name, -15)))
        lines.extend(cressets(name, (35, 95)))
    return lines


def gust(name, position, half, force, pause, blow, streaks):
    """A gust over a box: a sensor that touches nothing, the gust, and its
    warning: streaks gathering inside the box before each blow."""
    x, y = position
    w, h = half
    box = "%s %s, %s %s, %s %s, %s %s" % (fmt(-w), fmt(-h), fmt(w), fmt(-h), fmt(w), fmt(h), fmt(-w), fmt(h))
    return [
        "    <node name=\"%s\" layer=\"main\" position=\"%s %s\">\n" % (name, fmt(x), fmt(y)),
        "        <Box2dBody bodyType=\"static\"/>\n",
        "        <Path points=\"%s\"/>\n" % box,
        "        <Box2dFixture shapeType=\"polygon\" sensor=\"true\" collisionCategory=\"object\" "
        "collisionMask=\"environment\"/>\n",
        "        <LocalWindGust blowForce=\"%s %s\" blowPause=\"%s %s\" blowDuration=\"%s %s\"/>\n"
        % (fmt(force[0]), fmt(force[1]), fmt(pause[0]), fmt(pause[1]), fmt(blow[0]), fmt(blow[1])),
        "        <node name=\"windGustWarning\">\n",
        "            <Path points=\"%s\"/>\n" % box,
        "            <Spawner templateName=\"gustStreak\" amount=\"%d\"/>\n" % streaks,
        "            <WindFollowerManager onlySpawnInside=\"true\"/>\n",
        "        </node>\n",
        "    </node>\n"]


def twister(name, position, radius, swirl=True):
    """A twister: a round trigger for birds and objects, the twister and a
    swirl of streaks round its centre. Damped hard and turned less than by
    default, a caught body circles within the trigger instead of spiralling
    out of it."""
    x, y = position
    ring = ", ".join("%s %s" % (fmt(round(radius * math.cos(a * math.pi / 4), 3)),
                                fmt(round(radius * math.sin(a * math.pi / 4), 3))) for a in range(8))
    lines = [
        "    <node name=\"%s\" layer=\"main\" position=\"%s %s\">\n" % (name, fmt(x), fmt(y)),
        "        <Box2dBody bodyType=\"static\"/>\n",
        "        <Path points=\"%s\"/>\n" % ring,
        "        <Box2dFixture shapeType=\"polygon\" collisionCategory=\"environment\" "
        "collisionMask=\"player object\"/>\n",
        "        <Trigger/>\n",
        "        <Twister damping=\"4\" twistAngleRange=\"20 35\"/>\n"]
    if swirl:
        lines.extend([
            "        <node name=\"swirl\">\n",
            "            <ParticleSystem shape=\"Circle\" size=\"%s %s\" emissionRate=\"30\" lifetime=\"0.8\" "
            "angleRange=\"180\" speed=\"6\" angularVelocity=\"360\" scale=\"0.6 0.6\" "
            "color=\"0.85 0.9 0.95 0.6\"/>\n" % (fmt(2 * radius), fmt(2 * radius)),
            "            <MovementAffector/>\n",
            "            <ParticleRenderer texture=\"windStreak\" rotate=\"true\"/>\n",
            "        </node>\n"])
    lines.append("    </node>\n")
    return lines


# The wind course: a gap in the middle, where the gust blows up.
WIND_COURSE_GROUND = [(-140, -75), (140, -75), (140, -35), (20, -35), (12, -70), (-12, -70), (-20, -35),
                      (-140, -35)]

WIND_COURSE_RESOURCES = (
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    "<!-- Written by tools/data/make_levels.py. The wind course's breeze:\n"
    "     forcegrids/sp_forst_wind.bfg (tools/data/make_forcegrids.py), 160 x 80 points for\n"
    "     the camera's world frame at the force grid's cell size 2. -->\n"
    "<resources>\n"
    "    <forcegrid name=\"forestBreeze\" cells=\"160 80\"/>\n"
    "</resources>\n"
)


def wind_course():
    """"sp_forst_wind": a breeze blowing east along the course, a gust lifting
    through the gap every few seconds, a kite boosting the breeze behind it
    and a twister before the far end."""
    lines = ["    <!-- The breeze (forcegrids/sp_forst_wind.bfg, tools/data/make_forcegrids.py). -->\n",
             "    <node name=\"forceGrid\">\n",
             "        <ForceGrid cellSize=\"2\" resourceName=\"forestBreeze\"/>\n",
             "    </node>\n",
             "    <!-- Over the gap a gust lifts every 3 to 5 s for 1 to 1.5 s; streaks gather first. -->\n"]
    lines.extend(gust("gapGust", (0, -25), (12, 40), (0, 40), (3, 5), (1, 1.5), 10))
    lines.extend([
        "    <!-- A kite on the breeze: it turns into the wind and leaves a stronger wind behind. -->\n",
        "    <node name=\"kite\" layer=\"main\" position=\"-90 25\">\n",
        "        <Box2dBody bodyType=\"dynamic\" gravityScale=\"0\" linearDamping=\"1.5\" "
        "angularDamping=\"1\"/>\n",
        "        <Path points=\"0 -5, 3.5 0, 0 5, -3.5 0\"/>\n",
        "        <Box2dFixture shapeType=\"polygon\" density=\"0.1\" collisionCategory=\"object\" "
        "collisionMask=\"environment\"/>\n",
        "        <CarriedByWind/>\n",
        "        <WindBooster targetForce=\"10\" sustainDuration=\"1.5\" decayDuration=\"1.5\"/>\n",
        "        <FilledPathRenderer blendColor=\"0.95 0.8 0.2 0.95\"/>\n",
        "    </node>\n",
        "    <!-- A twister before the far end: it whirls a bird round and flings it out. -->\n"])
    lines.extend(twister("twister", (95, 15), 7))
    return lines


def wind_hazard_trials():
    """A gust and a twister in "test_flight", right of the start, for quick trials."""
    lines = ["    <!-- A gust on the valley floor and a twister beside the pond, for trials. -->\n"]
    lines.extend(gust("trialGust", (0, -25), (8, 12), (0, 30), (3, 5), (1, 1.5), 6))
    # Without the swirl: the course's leaves keep their particles' draws.
    lines.extend(twister("trialTwister", (70, -15), 6, swirl=False))
    return lines


# ---------------------------------------------------------------- shards, beacon, pedestal

# "shardParts" (tools/data/make_images.py): 0 shard, 1 ring triangle's outline,
# 2 lit triangle, 3 pedestal, 4 torch, 5 the torch's stone, 6 the "full" sign.
GRAB_RESOURCES = (
    "    <texture name=\"shardParts\" filename=\"shardParts.png\" cols=\"4\" rows=\"2\"/>\n"
    "    <animation name=\"progressTriangle\" bundle=\"progressTriangle\"/>\n"
)

# The beacon's chain (make_images.py) and its snatch and drop (make_sounds.py).
BEACON_RESOURCES = (
    "    <texture name=\"beaconLink\" filename=\"beaconLink.png\"/>\n"
    "    <texture name=\"torchChainEnd\" filename=\"torchChainEnd.png\"/>\n"
    "    <sound name=\"beaconSnatch\" filename=\"beaconSnatch.wav\"/>\n"
    "    <sound name=\"beaconDrop\" filename=\"beaconDrop.wav\"/>\n"
    "    <sound name=\"beaconCharge\" filename=\"beaconCharge.wav\"/>\n"
    "    <sound name=\"beaconBurnStart\" filename=\"beaconBurnStart.wav\"/>\n"
    "    <sound name=\"beaconBurnLoop\" filename=\"beaconBurnLoop.wav\" loop=\"true\"/>\n"
    "    <sound name=\"beacon_impact4\" filename=\"beacon_impact4.wav\"/>\n"
)


CREATURE_RESOURCES = (
    "    <sound name=\"alarmCall\" filename=\"chime.wav\"/>\n"
    "    <sound name=\"raptorCry\" filename=\"raptorCry.wav\"/>\n"
    "    <!-- The fish: minnow, perch and carp, two tail frames each (make_images.py). -->\n"
    "    <texture name=\"fish\" filename=\"fish.png\" cols=\"2\" rows=\"3\"/>\n"
    "    <!-- The lake's bed and stones (make_images.py). -->\n"
    "    <texture name=\"lakeBed\" filename=\"lakeBed.png\"/>\n"
    "    <texture name=\"lakeStone\" filename=\"lakeStone.png\"/>\n"
    "    <!-- The raptors' plumage on the bird rig's frame layout, and the eagles' eyrie. -->\n"
    "    <texture name=\"eagleParts\" filename=\"eagleParts.png\" cols=\"4\" rows=\"2\"/>\n"
    "    <texture name=\"falconParts\" filename=\"falconParts.png\" cols=\"4\" rows=\"2\"/>\n"
    "    <texture name=\"eyrie\" filename=\"eyrie.png\"/>\n"
)


def creature_bird(name, comment, tint, behaviour, children=""):
    """A flying creature: the player's bird rig without input and player life,
    in its own tint, colliding as a creature, with the behaviour given."""
    rig = player_template()
    rig = rig[rig.index("    <node templateName=\"player\""):rig.rindex("    </node>\n</templates>")]
    rig = rig.replace("templateName=\"player\"", "templateName=\"%s\"" % name)
    rig = rig.replace("        <PlayerInput characterID=\"0\"/>\n", "")
    # The state machine's landing reads the collision component; a creature
    # keeps it without the ground probe, so it never lands and keeps flying.
    rig = rig.replace("".join(player_life_lines()), "        <BirdCollision groundCollisionDistance=\"0\"/>\n")
    # The player's own reach: the dash ring and the grab sensor are of the
    # player's category, so a creature carrying them would be its own intruder.
    for own in (dash_lines(), grabber_lines(), player_grab_lines(), player_grabable_lines()):
        rig = rig.replace("".join(own), "")
    rig = rig.replace("collisionCategory=\"player\" collisionMask=\"%s\"" % BIRD_MASK,
                      "collisionCategory=\"creature\" collisionMask=\"environment\"")
    rig = rig.replace("texture=\"birdParts\"", "texture=\"birdParts\" blendColor=\"%s\"" % tint)
    rig = "".join(line for line in rig.splitlines(True) if "<!--" not in line and "-->" not in line)
    lines = ["    <!-- %s -->\n" % comment, rig]
    lines.extend("        %s\n" % c for c in behaviour)
    lines.append(children)
    lines.append("    </node>\n")
    return "".join(lines)


# A nest bird's mark above its head, shown from "enterAlarm" to "exitAlarm"
# of the creature (the root of the mark's tree); hidden from the start of
# routine, since a spawned node comes with every component switched on.
ALARM_MARK = (
    "        <node name=\"alarmMark\" position=\"0 5\">\n"
    "            <SpriteRenderer texture=\"shardParts\" frame=\"6\" size=\"4 4\" layerZ=\"6\" "
    "blendColor=\"1 0.35 0.2 1\" active=\"false\"/>\n"
    "            <Blink/>\n"
    "            <EventPropertyCallback component=\"Blink\" property=\"show\" event=\"enterAlarm\" "
    "eventLevel=\"root\"/>\n"
    "            <EventPropertyCallback component=\"Blink\" property=\"hide\" event=\"exitAlarm\" "
    "eventLevel=\"root\"/>\n"
    "            <EventPropertyCallback component=\"Blink\" property=\"hide\" event=\"enterRoutine\" "
    "eventLevel=\"root\"/>\n"
    "        </node>\n"
)


def creature_templates():
    """The nest bird, which lives in a housing and calls when it is alarmed,
    and the grey tail bird, which keeps near the player's bird."""
    return (creature_bird("nestBird", "A nest bird: flies home to its housing, settles within 4 units, and on an\n"
                          "         intruder calls out and shows its mark.", "0.55 0.8 1 1",
                          ["<Pathfinder/>", "<CreatureBrain/>", "<Dweller/>", "<Firefighter/>", "<FlyToPosition idleDistance=\"4\"/>",
                           "<SoundEvent name=\"alarmCall\" sound=\"alarmCall\" playEvent=\"enterAlarm\"/>"], ALARM_MARK)
            + creature_bird("tailBird", "The tail bird: keeps about 8 units from the player's bird, at seven tenths of\n"
                            "         its thrust so that it does not overshoot.", "0.55 0.55 0.55 1",
                            ["<Pathfinder/>", "<FlyToPosition waitingDistance=\"8\" speedFactor=\"0.7\"/>", "<CatchTarget target=\"hoopoe\"/>"])
            + raptor_templates()
            + fish_templates()
            + kingfisher_template())


# A raptor's reach (the radius of its grab sensor) and its talons below it.
RAPTOR_REACH = 5


def raptor_grabber():
    """A raptor's grab: a sensor circle that sees only the players' birds, and
    the joint that holds the catch at the talons."""
    r = fmt(RAPTOR_REACH)
    components = ["<Box2dFixture name=\"grabberRadius\" shapeType=\"circle\" pathName=\"grabberReach\" "
                  "sensor=\"true\" density=\"0\" collisionCategory=\"creature\" collisionMask=\"player\"/>",
                  "<Trigger name=\"grabberTrigger\" useSpecificFixture=\"grabberRadius\"/>",
                  "<Box2dRevoluteJoint name=\"grabberJoint\"/>",
                  "<Grabber/>"]
    children = ("        <node name=\"grabberReach\">\n"
                "            <Path points=\"%s 0, 0 %s, -%s 0, 0 -%s\"/>\n"
                "        </node>\n"
                "        <node name=\"grabAnchor\" position=\"0 -3\"/>\n" % (r, r, r, r))
    return components, children


def raptor(name, comment, texture, flight, grabber, rider, extra):
    """A grabbing bird of a housing: it leaves home with a cry when its housing
    has an intruder, chases it, seizes it and flies home with it; it lets go
    after a while, when the catch pulls too hard or when it catches fire."""
    grab, grab_children = raptor_grabber()
    behaviour = (["<Pathfinder/>", "<CreatureBrain/>", "<Dweller/>", "<FlyToPosition idleDistance=\"4\"/>",
                  "<CatchTarget/>", "<TargetGrabber %s/>" % grabber]
                 + grab
                 + ["<RiderGrabber %s/>" % rider, "<Flap/>"]
                 + extra
                 + ["<SoundEvent name=\"raptorCry\" sound=\"raptorCry\" playEvent=\"enterAlarm\"/>"]
                 + [line.strip() for line in dummy_burn_lines()[:2]])
    children = grab_children + "".join(dummy_burn_lines()[2:])
    text = creature_bird(name, comment, "1 1 1 1", behaviour, children)
    # Its own plumage (make_images.py), drawn untinted.
    text = text.replace("texture=\"birdParts\" blendColor=\"1 1 1 1\"", "texture=\"%s\"" % texture)
    return text.replace("<BirdFlyingMovement/>", "<BirdFlyingMovement %s/>" % flight, 1)


def raptor_templates():
    """The eagle of the karst gorge and the falcon of the drop gorge."""
    return (raptor("eagle", "The eagle: slow and strong; it holds its catch 6 s, unless five quick flaps\n"
                   "         tear it free, and tumbles knocked out after a timed release.", "eagleParts",
                   "maxVelocity=\"60\" timeToFullspeed=\"4\" impulse=\"90\" maxGlideVelocity=\"45\"",
                   "grabIntruder=\"true\" startDelayRange=\"0.5 1.5\" alarmedMaxVelocityFactor=\"1.3\"",
                   "autoReleaseTime=\"6\" releaseForce=\"%s\"" % fmt(RAPTOR_RELEASE_FORCE), [])
            + raptor("falcon", "The falcon: small and fast; it folds and drops onto prey steeply below it and\n"
                     "         dives with its catch, which it holds 3 s.", "falconParts",
                     "maxVelocity=\"95\" timeToFullspeed=\"2\" impulse=\"70\" maxGlideVelocity=\"75\"",
                     "grabIntruder=\"true\" startDelayRange=\"0.2 0.6\" alarmedMaxVelocityFactor=\"1.3\"",
                     "autoReleaseTime=\"3\" releaseForce=\"%s\"" % fmt(RAPTOR_RELEASE_FORCE),
                     ["<Drop/>", "<FoldOnAccomplished/>"]))


# The pull on a raptor's talons above which the catch tears free: a carried
# bird pulls up to about 2200, a flap of it (its holder jolted by the flap)
# about 3300.
RAPTOR_RELEASE_FORCE = 2800


def kingfisher_template():
    """The kingfisher: the bird rig in blue and orange, a dweller of its perch
    over the water that dives for the fish swimming under it, grabs one with
    its own grab (which sees fish) and flies it home."""
    return creature_bird("kingfisher", "A kingfisher: sits on its perch; when fish swim under it, dives for one,\n"
                         "         carries it home and drops it near the perch; a fishless dive of 3 s or\n"
                         "         leaving the water sends it home.", "0.25 0.55 0.95 1",
                         ["<CreatureBrain/>", "<Dweller housingName=\"kingfisherPerch\"/>",
                          "<FlyToPosition idleDistance=\"3\"/>", "<Pathfinder/>", "<CatchTarget/>",
                          "<TargetGrabber/>", "<Kingfisher/>"],
                         # Its grab reaches half as far as the player's: it counts a fish as
                         # reached, and presses grab, only once it is that close.
                         "".join(grabber_lines()).replace(
                             "<Path points=\"%s 0, 0 %s, -%s 0, 0 -%s\"/>" % ((fmt(BIRD_REACH),) * 4),
                             "<Path points=\"%s 0, 0 %s, -%s 0, 0 -%s\"/>" % ((fmt(BIRD_REACH / 2.0),) * 4))
                         + "        <node name=\"breast\" position=\"0 -1\">\n"
                           "            <RectRenderer size=\"2.4 1.6\" blendColor=\"0.95 0.5 0.15 1\" layerZ=\"3\"/>\n"
                           "        </node>\n").replace(
        # It dives: the water volumes see it, its buoyancy and its give-up time run.
        "collisionCategory=\"creature\" collisionMask=\"environment\"",
        "collisionCategory=\"creature\" collisionMask=\"environment water\"")


def fish_body(name, comment, size, row):
    """What every fish is: a small dynamic body of category "fish" that reports
    its contacts, floats toward its depth, has a brain, turns toward its
    velocity and can be grabbed; a grab and a release become "onFishGrabbed"
    and "onFishReleased" on the fish (a kingfisher needs "onAttach" and
    "onDetach" of the same grabable)."""
    w, h = size[0] / 2.0, size[1] / 2.0
    return ["    <!-- %s -->\n" % comment,
            "    <node templateName=\"%s\" layer=\"main\">\n" % name,
            "        <Box2dBody bodyType=\"dynamic\" angularDamping=\"2\"/>\n",
            "        <Path points=\"%s 0, 0 %s, %s 0, 0 %s\"/>\n" % (fmt(w), fmt(h), fmt(-w), fmt(-h)),
            "        <Box2dFixture shapeType=\"polygon\" density=\"1\" friction=\"0.3\" collisionCategory=\"fish\" "
            "collisionMask=\"environment player object water sensor creature\"/>\n",
            "        <Box2dContactListener/>\n",
            "        <Buoyancy maxBuoyancyDepth=\"12\" maxBuoyancyForce=\"11.5\" massIndependentForce=\"true\" "
            "diveDamping=\"1.5\" diveGravityScale=\"1\"/>\n",
            "        <CreatureBrain/>\n",
            "        <Grabable attachEvent=\"onAttach\" detachEvent=\"onDetach\"/>\n",
            "        <EventDemux listenToEvents=\"onAttach\" sendEvent=\"onFishGrabbed\"/>\n",
            "        <EventDemux listenToEvents=\"onDetach\" sendEvent=\"onFishReleased\"/>\n",
            ] + fish_sprite(row, size[0])


def fish_sprite(row, length):
    """A fish's picture: its row of the sheet "fish" (tools/data/make_images.py),
    the tail beating between the row's two frames."""
    return ["        <SpriteRenderer texture=\"fish\" frame=\"%d\" size=\"%s %s\" layerZ=\"2\"/>\n"
            % (2 * row, fmt(length * 1.45), fmt(length * 0.725)),
            "        <SpriteAnimator frameRate=\"3\" loop=\"true\" autoStart=\"true\" frames=\"%d,%d\"/>\n"
            % (2 * row, 2 * row + 1)]


def fish_templates():
    """The minnow steers itself; the perch follows its pilot within 30 units
    either side of where it starts."""
    minnow = fish_body("minnow", "A minnow: swims in bursts, dives when grabbed, zig-zags up from the bottom.",
                       (3, 1.4), 0)
    # Grabbed, it has to haul the floating bird down to the bed (its pull
    # beats the bird's lift from the force of about 650 on), and its climb
    # from the bed is short enough to end under water: the lake is 40 deep.
    minnow.extend(["        <Swim diveSpeed=\"1200\" zigZagTurnAroundPause=\"0.3 0.5\" zigZagYRange=\"0.6 1\"/>\n",
                   "        <OrientToVelocity autoFlip=\"true\"/>\n",
                   "    </node>\n"])
    perch = fish_body("perch", "A perch: roams back and forth within its stretch of water.", (4.5, 2.2), 1)
    perch.extend(["        <Pilot/>\n",
                  "        <FishMovement horizontalLimits=\"30 30\"/>\n",
                  "        <SwimBackAndForth/>\n",
                  "        <OrientToVelocity autoFlip=\"true\" flipThreshold=\"0.5\"/>\n",
                  "    </node>\n"])
    return "".join(minnow + perch) + carp_template()


def carp_template():
    """The big carp: a pilot-driven fish that roams like the perch, and when a
    bird grabs it, dives away in slanting legs flown by its own path finder,
    dragging the bird under. Its components in this order, which decides the
    order of its brain's transitions; its fixture is unnamed, so its contacts
    reach "onBeginContact" of the node itself."""
    return "".join([
        "    <!-- A big carp: roams its pool; grabbed, it dives away in slanting legs and drags\n"
        "         the bird under; let go, it rises back to its rounds. -->\n",
        "    <node templateName=\"carp\" layer=\"main\">\n",
        "        <Box2dBody bodyType=\"dynamic\" angularDamping=\"2\"/>\n",
        "        <Path points=\"4 0, 0 2, -4 0, 0 -2\"/>\n",
        "        <Pilot/>\n",
        "        <FishMovement horizontalLimits=\"40 40\" speed=\"40\" verticalFactor=\"1 0.3\"/>\n",
        "        <SwimBackAndForth/>\n",
        "        <DiveOnGrabbed/>\n",
        "        <FlyToPosition/>\n",
        "        <Pathfinder/>\n",
        "        <Buoyancy maxBuoyancyDepth=\"12\" maxBuoyancyForce=\"10.5\" massIndependentForce=\"true\" "
        "diveDamping=\"1.5\" diveGravityScale=\"1\"/>\n",
        "        <CreatureBrain/>\n",
        "        <Box2dContactListener/>\n",
        "        <OrientToVelocity autoFlip=\"true\" flipThreshold=\"0.5\"/>\n",
        "        <Box2dFixture shapeType=\"polygon\" density=\"6\" friction=\"0.3\" collisionCategory=\"fish\" "
        "collisionMask=\"environment player object water sensor creature\"/>\n",
        "        <Grabable attachEvent=\"onAttach\" detachEvent=\"onDetach\"/>\n",
        "        <EventDemux listenToEvents=\"onAttach\" sendEvent=\"onFishGrabbed\"/>\n",
        "        <EventDemux listenToEvents=\"onDetach\" sendEvent=\"onFishReleased\"/>\n",
        ] + fish_sprite(2, 8) + ["    </node>\n"])


# Where the crows of "test_life" nest: the point they fly to.
CROW_NEST_AT = (68, 12)


def edge_creature_templates():
    """The crow, a small dark bird that keeps to its nest and away from fire."""
    crow = creature_bird("crow", "A crow: circles its nest; while the beacon burns it keeps\n"
                         "         30 units off, and a burning torch that touches it drives it off for 3 s. Its\n"
                         "         contact listener raises the node-wide \"onCollision\" its fear hears.",
                         "0.2 0.2 0.24 1",
                         ["<CreatureBrain/>",
                          "<FlyToPosition target=\"%s %s\" usePathFinder=\"false\"/>"
                          % (fmt(CROW_NEST_AT[0]), fmt(CROW_NEST_AT[1])),
                          "<Fireshy/>", "<Burnable burningDuration=\"4\"/>", "<Box2dContactListener/>"])
    crow = crow.replace("size=\"12 12\"", "size=\"8 8\"")
    return crow


def crushable_rock(name, at, half, shards, top=1.0):
    """A static rock that reports its contacts after the solver and breaks
    under a ram's hard charge; the shards placed inside it are held there
    until it breaks, spread evenly across its width. Its top is `top` times
    as wide as its foot (a pile narrows upwards)."""
    x, y = at
    lines = ["    <node name=\"%s\" layer=\"main\" position=\"%s %s\">\n" % (name, fmt(x), fmt(y)),
             "        <Box2dBody bodyType=\"static\" usePostSolveEvent=\"true\"/>\n",
             "        <Path points=\"%s %s, %s %s, %s %s, %s %s\"/>\n"
             % (fmt(-half), fmt(-half), fmt(half), fmt(-half), fmt(half * top), fmt(half), fmt(-half * top), fmt(half)),
             "        <Box2dFixture shapeType=\"polygon\" friction=\"0.8\" collisionCategory=\"environment\"/>\n",
             "        <Crushable/>\n",
             ROCK_RENDERER.replace("/>", " layerZ=\"3\"/>"),
             "    </node>\n"]
    step = 2.0 * half / (len(shards) + 1)
    for index, shard in enumerate(shards, start=1):
        lines.append("    <node name=\"%s\" ref=\"shard\" position=\"%s %s\"/>\n" % (shard, fmt(x - half + index * step), fmt(y)))
    return lines


def edge_creature_objects(name):
    """In "test_life": three crows round their nest tree, and a crushable rock
    holding two shards beside a ram in its pen."""
    x, y = CROW_NEST_AT
    lines = ["    <!-- The crows' tree: a trunk and the nest they fly round. -->\n",
             "    <node name=\"crowTree\" layer=\"main\" position=\"%s %s\">\n" % (fmt(x), fmt((y + surface_y(name, x)) / 2)),
             "        <RectRenderer size=\"3 %s\" blendColor=\"0.4 0.28 0.18 1\" layerZ=\"0\"/>\n"
             % fmt(y - surface_y(name, x)),
             "    </node>\n",
             "    <node name=\"crowNest\" layer=\"main\" position=\"%s %s\">\n" % (fmt(x), fmt(y)),
             "        <RectRenderer size=\"8 3\" blendColor=\"0.35 0.25 0.12 1\" layerZ=\"0\"/>\n",
             "    </node>\n",
             "    <!-- Three crows round the nest. -->\n"]
    for index, (dx, dy) in enumerate(((-8, 6), (8, 6), (0, 12)), start=1):
        lines.append("    <node name=\"crow%d\" ref=\"crow\" position=\"%s %s\"/>\n" % (index, fmt(x + dx), fmt(y + dy)))
    lines.append("    <!-- A crushable rock with two shards locked inside: a hard butt of the ram\n"
                 "         breaks it and the shards burst out the way the ram ran. -->\n")
    lines.extend(crushable_rock("crushableRock", (60, surface_y(name, 60) + 4), 4, ("rockShard1", "rockShard2")))
    lines.append("    <!-- The ram in its pen between the rock wall and the rock: a bird low beyond\n"
                 "         the rock makes it charge, and its charge breaks the rock. -->\n")
    lines.append("    <node name=\"ram\" ref=\"ram\" position=\"47 %s\"/>\n" % fmt(surface_y(name, 47) + 1.7))
    return lines


# The slope of test_pedestal: from the high left down to a floor with the
# pedestal, then up again to the right.
PEDESTAL_GROUND = [(-140, -75), (140, -75), (140, -10), (70, -40), (-10, -40), (-120, 15), (-140, 15)]
PEDESTAL_AT = (8, -34)


def torch_effects():
    """A torch's four effects, off until its fire starts them: a first burst
    of sparks, smoke, a warm glow and the flames."""
    lines = [burst("startUpEffect", "birdFeather",
                   "enabled=\"false\" emissionRate=\"40\" lifetime=\"0.5\" angle=\"90\" angleRange=\"60\" "
                   "speed=\"8\" scale=\"0.6 0.6\" color=\"1 0.85 0.4 1\" needsCamera=\"false\""),
             burst("smokeEffect", "birdDust",
                   "enabled=\"false\" emissionRate=\"10\" lifetime=\"2\" angle=\"90\" angleRange=\"20\" "
                   "speed=\"5\" scale=\"3 3\" color=\"0.3 0.3 0.3 0.5\" needsCamera=\"false\"", " rotate=\"true\""),
             burst("glowEffect", "birdDust",
                   "enabled=\"false\" emissionRate=\"15\" lifetime=\"0.3\" speed=\"0\" scale=\"6 6\" "
                   "color=\"1 0.7 0.3 0.35\" needsCamera=\"false\""),
             burst("fireEffect", "birdFeather",
                   "enabled=\"false\" emissionRate=\"45\" lifetime=\"0.7\" angle=\"90\" angleRange=\"25\" "
                   "speed=\"7\" scale=\"1.2 1.2\" color=\"1 0.5 0.12 1\" needsCamera=\"false\"")]
    return "".join(lines)


def grab_templates():
    """Templates of the environment "game": a shard, the beacon with its
    stone, and one triangle of the pedestal's ring."""
    return (
        "    <!-- A shard: a crystal that slides (little friction), grabbable, announcing its\n"
        "         grab and release as \"onAttach\" and \"onDetach\" for the Shard. -->\n"
        "    <node templateName=\"shard\" layer=\"main\">\n"
        "        <Box2dBody bodyType=\"dynamic\" angularDamping=\"1\"/>\n"
        "        <Path points=\"0 -3, 1.5 0, 0 3, -1.5 0\"/>\n"
        "        <Box2dFixture shapeType=\"polygon\" density=\"1\" friction=\"0.05\" restitution=\"0.1\" "
        "collisionCategory=\"shard\"/>\n"
        "        <Grabable attachEvent=\"onAttach\" detachEvent=\"onDetach\"/>\n"
        "        <Shard/>\n"
        "        <SpriteRenderer texture=\"shardParts\" frame=\"0\" size=\"6 6\" layerZ=\"3\"/>\n"
        "        <!-- A bird holds it by its tip. -->\n"
        "        <node name=\"grabbedAnchor\" position=\"0 3\"/>\n"
        "    </node>\n"
        "    <!-- A link of the beacon's chain: the beacon makes ten of them at its start, the\n"
        "         last one (\"hook\") being the handle birds and the stone hold. -->\n"
        "    <node templateName=\"beaconLink\" layer=\"main\">\n"
        "        <Box2dBody bodyType=\"dynamic\" angularDamping=\"1\" linearDamping=\"0.2\"/>\n"
        "        <Path points=\"-0.2 -0.3, 0.2 -0.3, 0.2 0.3, -0.2 0.3\"/>\n"
        "        <Box2dFixture shapeType=\"polygon\" density=\"4\" friction=\"0.3\" collisionCategory=\"beacon\" "
        "collisionMask=\"environment player creature sensor\" collisionGroup=\"beacon\"/>\n"
        "        <Box2dRevoluteJoint/>\n"
        "        <SpriteRenderer texture=\"beaconLink\" size=\"0.5 0.85\" layerZ=\"2\"/>\n"
        "    </node>\n"
        "    <!-- The beacon: a torch on a chain of five links (ten while it burns), which a\n"
        "         bird snatches by its handle \"ripOff\" and carries by the chain's \"hook\"; it\n"
        "         hangs on the node \"torchSpawnStone\" from the level's start. Its fire trigger\n"
        "         sets alight what stays in it; the listener's one event for all its fixtures\n"
        "         is the one the beacon hears for hard hits (each named fixture's own\n"
        "         \"onCollision\" comes with it). Held, only its chain is made light: the torch\n"
        "         keeps its weight, so that a bird flying off with its handle pulls it from\n"
        "         the stone. -->\n"
        "    <node templateName=\"beacon\" layer=\"main\">\n"
        "        <Box2dBody bodyType=\"dynamic\" angularDamping=\"2\"/>\n"
        "        <Path points=\"-0.6 -3, 0.6 -3, 0.6 3, -0.6 3\"/>\n"
        "        <Box2dFixture name=\"baseFixture\" shapeType=\"polygon\" density=\"1\" friction=\"0.5\" "
        "collisionCategory=\"beacon\" collisionMask=\"environment player creature sensor\" collisionGroup=\"beacon\"/>\n"
        "        <Box2dFixture name=\"fireFixture\" shapeType=\"circle\" pathName=\"fireOutline\" sensor=\"true\" "
        "collisionCategory=\"beacon\" collisionGroup=\"beacon\"/>\n"
        "        <Box2dContactListener eventForAllFixtures=\"beacon.baseFixture\"/>\n"
        "        <Beacon jointNode=\"beacon.hook\" densityFactor=\"1\" attachEvent=\"onAttach\" "
        "detachEvent=\"onDetach\"/>\n"
        "        <Grabable name=\"ripOff\"/>\n"
        "        <Burnable/>\n"
        "        <Trigger name=\"fireTrigger\" useSpecificFixture=\"fireFixture\" sendStayEvent=\"true\"/>\n"
        "        <Torch burnedBlendColor=\"1 0.75 0.55 1\"/>\n"
        "        <BeaconSound/>\n"
        "        <CarriedByWind/>\n"
        "        <SpriteRenderer texture=\"shardParts\" frame=\"4\" size=\"8 8\" layerZ=\"3\"/>\n"
        "        <node name=\"fireOutline\">\n"
        "            <Path points=\"4 0, 0 4, -4 0, 0 -4\"/>\n"
        "        </node>\n"
        "        <node name=\"glow1\" position=\"0 1.5\">\n"
        "            <SpriteRenderer texture=\"birdDust\" frame=\"0\" size=\"20 20\" layerZ=\"1\" "
        "blendColor=\"1 0.8 0.4 0.45\"/>\n"
        "        </node>\n"
        "        <node name=\"glow2\" position=\"0 1.5\">\n"
        "            <SpriteRenderer texture=\"birdFeather\" size=\"12 12\" layerZ=\"2\" "
        "blendColor=\"1 0.9 0.6 0.6\"/>\n"
        "        </node>\n"
        + torch_effects() +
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
    """A pedestal on the ground. Its attraction area "attractTo" (shards only)
    pulls a shard in and carries the ring, shown once the level runs, with as
    many triangles as the configured shardsInArea; the wider "cameraControl"
    shows it and the two light columns of "dropMarker" while a bird is near;
    a faint disc ("overlay") shows that it is enabled."""
    x, y = PEDESTAL_AT if name == "test_pedestal" else (30, surface_y(name, 30) + 6)
    camera_radius = 60 if name == "test_pedestal" else 40
    columns = "".join(
        "    " + line + "\n" for column_x in (-5, 5) for line in burst(
            "column%s" % ("Left" if column_x < 0 else "Right"), "birdDust",
            "emissionRate=\"12\" lifetime=\"1.6\" angle=\"90\" angleRange=\"4\" speed=\"9\" "
            "scale=\"2 2\" color=\"0.75 0.9 1 0.45\" needsCamera=\"false\"").rstrip("\n").split("\n")
        ).replace("<node name=\"columnLeft\">", "<node name=\"columnLeft\" position=\"-5 0\">"
                  ).replace("<node name=\"columnRight\">", "<node name=\"columnRight\" position=\"5 0\">")
    lines = ["    <!-- The pedestal: a shard let go in its attraction area is drawn in, slides into\n"
             "         the next free triangle of the ring and lights it (%s shards). A timer shows\n"
             "         the ring once the level runs (the triangles are built switched off). -->\n"
             % shards_in_area,
             "    <node name=\"pedestal\" layer=\"main\" position=\"%s %s\">\n" % (fmt(x), fmt(y)),
             "        <ShardDropZone enabled=\"true\" timeToFinish=\"2\" daytimeDelta=\"1\" "
             "daytimeFadeDuration=\"5\"/>\n",
             # In the campaign the camera watches the pedestal while a shard is on it.
             "        <ControlCamera focus=\"true\"/>\n" if name == TUTORIAL_PEDESTAL else "",
             "        <Timer duration=\"0.1\" autostart=\"true\" alarmEventName=\"showPedestalRing\"/>\n",
             "        <SpriteRenderer texture=\"shardParts\" frame=\"3\" size=\"12 12\" layerZ=\"1\"/>\n",
             "        <node name=\"attractTo\">\n",
             "            <Box2dBody bodyType=\"static\"/>\n",
             "            <Path points=\"11 0, 0 11, -11 0, 0 -11\"/>\n",
             "            <Box2dFixture shapeType=\"circle\" sensor=\"true\" collisionCategory=\"sensor\" "
             "collisionMask=\"shard\"/>\n",
             "            <Trigger/>\n",
             # The ring lies inside the area, so a docking shard stays in it.
             "            <node name=\"progressCircle\" position=\"0 3\">\n",
             "                <ShardProgressCircle radius=\"6\"/>\n",
             "                <Activator activationEvent=\"showPedestalRing\" autoDeactivation=\"false\"/>\n",
             "            </node>\n",
             "        </node>\n",
             "        <node name=\"cameraControl\">\n",
             "            <Box2dBody bodyType=\"static\"/>\n",
             "            <Path points=\"%d 0, 0 %d, -%d 0, 0 -%d\"/>\n" % ((camera_radius,) * 4),
             "            <Box2dFixture shapeType=\"circle\" sensor=\"true\" collisionCategory=\"sensor\" "
             "collisionMask=\"player\"/>\n",
             "            <Trigger/>\n",
             "        </node>\n",
             "        <!-- Two columns of light rising beside the pedestal while a bird is near. -->\n",
             "        <node name=\"dropMarker\">\n",
             columns,
             "        </node>\n",
             "        <node name=\"overlay\">\n",
             "            <SpriteRenderer texture=\"birdDust\" frame=\"0\" size=\"80 80\" layerZ=\"0\" "
             "blendColor=\"0.7 0.85 1 0.2\"/>\n",
             "        </node>\n",
             "    </node>\n"]
    return "".join(lines)


def brazier(x, ground):
    """A brazier standing on the ground: a torch lit by its definition whose
    fire sets alight what a bird carries through it."""
    return ("    <!-- A brazier: a torch that burns from the start and lights what stays in its fire. -->\n"
            "    <node name=\"brazier\" layer=\"main\" position=\"%s %s\">\n" % (fmt(x), fmt(ground + 3))
            + "        <Box2dBody bodyType=\"static\"/>\n"
            "        <Path points=\"-1.5 -3, 1.5 -3, 1 1, -1 1\"/>\n"
            "        <Box2dFixture shapeType=\"polygon\" friction=\"0.6\" collisionCategory=\"environment\"/>\n"
            "        <Box2dFixture name=\"fireFixture\" shapeType=\"circle\" pathName=\"fireOutline\" "
            "sensor=\"true\" collisionCategory=\"environment\"/>\n"
            "        <Trigger name=\"fireTrigger\" useSpecificFixture=\"fireFixture\" sendStayEvent=\"true\"/>\n"
            "        <Torch isBurning=\"true\" burnedBlendColor=\"1 0.7 0.5 1\"/>\n"
            "        <SpriteRenderer texture=\"shardParts\" frame=\"5\" size=\"7 7\" layerZ=\"2\"/>\n"
            "        <node name=\"fireOutline\" position=\"0 3\">\n"
            "            <Path points=\"3.5 0, 0 3.5, -3.5 0, 0 -3.5\"/>\n"
            "        </node>\n"
            + torch_effects() +
            "    </node>\n")


# The grab yard of test_pedestal on the floor right of the pedestal: the
# small crate with a shard behind it, crates of two more sizes, a stone
# ball and a log; the player's bird above them.
YARD_FLOOR = -40
YARD_SMALL_CRATE_X = 30


def crate(name, x, half, density="1", extra=""):
    h = fmt(half)
    return ("    <node name=\"%s\" layer=\"main\" position=\"%s %s\"%s>\n"
            "        <Box2dBody bodyType=\"dynamic\" angularDamping=\"0.5\"/>\n"
            "        <Path points=\"-%s -%s, %s -%s, %s %s, -%s %s\"/>\n"
            "        <Box2dFixture shapeType=\"polygon\" density=\"%s\" friction=\"0.6\"/>\n"
            "        <Grabable/>\n"
            "        <RectRenderer size=\"%s %s\" blendColor=\"0.62 0.45 0.26 1\" layerZ=\"2\"/>\n"
            "    </node>\n" % (name, fmt(x), fmt(YARD_FLOOR + half), extra, h, h, h, h, h, h, h, h, density,
                              fmt(2 * half), fmt(2 * half)))


def grab_yard():
    """The yard where a bird tries its grab, and the claw crane: a trolley
    driven to and fro along a rail, its claw hanging below it; passing the
    first gate the claw grabs the crate below it (on its joint and on a rope
    from the trolley), passing the second it lets go."""
    floor = YARD_FLOOR
    x0 = YARD_SMALL_CRATE_X
    lines = ["    <!-- The grab yard: hold the grab button (d) beside these. The shard behind the\n"
             "         small crate is taken before the crate. -->\n",
             crate("smallCrate", x0, 0.5),
             "    <node name=\"yardShard\" ref=\"shard\" position=\"%s %s\" rotation=\"1.5708\"/>\n"
             % (fmt(x0 + 3.6), fmt(floor + 1.5)),
             crate("mediumCrate", x0 + 9, 1.25),
             crate("bigCrate", x0 + 15, 2),
             "    <node name=\"stoneBall\" layer=\"main\" position=\"%s %s\">\n" % (fmt(x0 - 6), fmt(floor + 1.5)),
             "        <Box2dBody bodyType=\"dynamic\" angularDamping=\"0.5\"/>\n",
             "        <Path points=\"1.5 0, 0 1.5, -1.5 0, 0 -1.5\"/>\n",
             "        <Box2dFixture shapeType=\"circle\" density=\"3\" friction=\"0.6\"/>\n",
             "        <Grabable/>\n",
             "        <SpriteRenderer texture=\"shardParts\" frame=\"5\" size=\"3.5 3.5\" layerZ=\"2\"/>\n",
             "    </node>\n",
             "    <node name=\"log\" layer=\"main\" position=\"%s %s\">\n" % (fmt(x0 - 12), fmt(floor + 0.6)),
             "        <Box2dBody bodyType=\"dynamic\" angularDamping=\"0.5\"/>\n",
             "        <Path points=\"-3 -0.6, 3 -0.6, 3 0.6, -3 0.6\"/>\n",
             "        <Box2dFixture shapeType=\"polygon\" density=\"0.8\" friction=\"0.8\"/>\n",
             "        <Grabable/>\n",
             "        <RectRenderer size=\"6 1.2\" blendColor=\"0.45 0.3 0.18 1\" layerZ=\"2\"/>\n",
             "    </node>\n",
             "    <!-- The player's bird above the yard. -->\n",
             "    <node name=\"player1startPosition\" position=\"%s %s\"/>\n" % (fmt(x0 + 4), fmt(floor + 14)),
             "    <node name=\"hoopoe\" ref=\"player\" position=\"%s %s\"/>\n" % (fmt(x0 + 4), fmt(floor + 14))]
    lines.extend(claw_crane())
    return lines


CRANE_RAIL_Y = -31
CRANE_FROM_X, CRANE_TO_X = 50, 68
CRANE_GRAB_X, CRANE_DROP_X = 55, 64


def claw_crane():
    floor = YARD_FLOOR
    lines = ["    <!-- The claw crane's rail: the trolley is driven from end to end. -->\n",
             "    <node name=\"craneRail\" position=\"0 0\">\n",
             "        <Path points=\"%s %s, %s %s\"/>\n" % (fmt(CRANE_FROM_X), fmt(CRANE_RAIL_Y), fmt(CRANE_TO_X),
                                                        fmt(CRANE_RAIL_Y)),
             "    </node>\n",
             "    <!-- The trolley: it reaches 9 units around (its grabber's sensor) and holds what\n"
             "         it takes with the claw's joint and a rope from the claw's pivot. The claw\n"
             "         passing the gates starts and ends its grab. -->\n",
             "    <node name=\"crane\" layer=\"main\" position=\"%s %s\">\n" % (fmt(CRANE_FROM_X + 1.5), fmt(CRANE_RAIL_Y)),
             "        <Box2dBody bodyType=\"dynamic\" gravityScale=\"0\" fixedRotation=\"true\" linearDamping=\"3\"/>\n",
             "        <Path points=\"-2 -0.5, 2 -0.5, 2 0.5, -2 0.5\"/>\n",
             "        <Box2dFixture shapeType=\"polygon\" density=\"20\" collisionCategory=\"object\" "
             "collisionMask=\"sensor\"/>\n",
             "        <Box2dFixture name=\"grabberRadius\" shapeType=\"circle\" pathName=\"reach\" sensor=\"true\" "
             "density=\"0\" collisionCategory=\"sensor\"/>\n",
             "        <Trigger name=\"grabberTrigger\" useSpecificFixture=\"grabberRadius\"/>\n",
             "        <Grabber grabJointNodes=\"claw\" expansionTime=\"0.5\"/>\n",
             "        <EventPropertyCallback component=\"Grabber\" property=\"startGrabbing\" event=\"claw.enterGrab\"/>\n",
             "        <EventPropertyCallback component=\"Grabber\" property=\"releaseTarget\" "
             "event=\"claw.onGrabReleased\"/>\n",
             "        <EventPropertyCallback component=\"Grabber\" property=\"stopGrabbing\" "
             "event=\"claw.onGrabReleased\"/>\n",
             "        <MoveAlongPath pathNodeName=\"craneRail\" speed=\"10\"/>\n",
             "        <RectRenderer size=\"4 1\" blendColor=\"0.3 0.32 0.36 1\" layerZ=\"3\"/>\n",
             "        <node name=\"reach\">\n",
             "            <Path points=\"9 0, 0 9, -9 0, 0 -9\"/>\n",
             "        </node>\n",
             "        <node name=\"claw\" position=\"0 -3\">\n",
             "            <Box2dBody bodyType=\"dynamic\" angularDamping=\"8\"/>\n",
             "            <Path points=\"-0.8 -0.5, 0.8 -0.5, 0.8 0.5, -0.8 0.5\"/>\n",
             "            <Box2dFixture shapeType=\"polygon\" density=\"1\" collisionCategory=\"object\" "
             "collisionMask=\"sensor\"/>\n",
             "            <Box2dRevoluteJoint name=\"hang\" autoCreate=\"true\" anchorNode=\"pivot\"/>\n",
             "            <Box2dRevoluteJoint name=\"grabberJoint\"/>\n",
             "            <Box2dRopeJoint/>\n",
             "            <RectRenderer size=\"1.6 1\" blendColor=\"0.3 0.32 0.36 1\" layerZ=\"3\"/>\n",
             "            <node name=\"pivot\" position=\"0 3\"/>\n",
             "            <node name=\"grabAnchor\" position=\"0 -0.8\"/>\n",
             "        </node>\n",
             "    </node>\n",
             "    <!-- The crate the claw lifts, below the first gate. -->\n",
             crate("craneCrate", CRANE_GRAB_X, 1.25)]
    for name, x, event in (("grabGate", CRANE_GRAB_X, "enterGrab"), ("dropGate", CRANE_DROP_X, "onGrabReleased")):
        lines.extend([
            "    <!-- The claw passing sends it \"%s\". -->\n" % event,
            "    <node name=\"%s\" layer=\"main\" position=\"%s %s\">\n" % (name, fmt(x), fmt(CRANE_RAIL_Y - 3)),
            "        <Box2dBody bodyType=\"static\"/>\n",
            "        <Path points=\"-0.4 -1.5, 0.4 -1.5, 0.4 1.5, -0.4 1.5\"/>\n",
            "        <Box2dFixture shapeType=\"polygon\" sensor=\"true\" collisionCategory=\"sensor\" "
            "collisionMask=\"object\"/>\n",
            "        <Trigger name=\"gate\"/>\n",
            "        <TriggerNotifier triggerName=\"gate\" notifyEnter=\"%s\"/>\n" % event,
            "        <RectRenderer size=\"0.8 3\" blendColor=\"0.9 0.8 0.3 0.5\" layerZ=\"1\"/>\n",
            "    </node>\n"])
    return lines


def cresset_template():
    """The fire bowl of the environment "game": in the campaign a checkpoint
    lit with the beacon's fire, in a match a hazard lit now and then."""
    return ("    <!-- A cresset: a fire bowl whose flame follows its Burnable (8 s a burn). In the\n"
            "         campaign its spawn point is a checkpoint; in a match it flares up at random. -->\n"
            "    <node templateName=\"cresset\" layer=\"main\">\n"
            "        <Box2dBody bodyType=\"static\"/>\n"
            "        <Path points=\"-2.5 -3, 2.5 -3, 3.5 1, -3.5 1\"/>\n"
            "        <Box2dFixture shapeType=\"polygon\" friction=\"0.6\" collisionCategory=\"environment\"/>\n"
            "        <Box2dFixture name=\"fireFixture\" shapeType=\"circle\" pathName=\"fireOutline\" "
            "sensor=\"true\" collisionCategory=\"environment\"/>\n"
            "        <Trigger name=\"fireTrigger\" useSpecificFixture=\"fireFixture\" sendStayEvent=\"true\"/>\n"
            "        <Burnable burningDuration=\"8\"/>\n"
            "        <Cresset burnedBlendColor=\"1 0.75 0.5 1\"/>\n"
            "        <IntervalIgnite/>\n"
            "        <SpawnPoint/>\n"
            "        <SpriteRenderer texture=\"shardParts\" frame=\"5\" size=\"8 7\" layerZ=\"2\"/>\n"
            "        <node name=\"fireOutline\" position=\"0 4\">\n"
            "            <Path points=\"4 0, 0 4, -4 0, 0 -4\"/>\n"
            "        </node>\n"
            + torch_effects() +
            "    </node>\n")


def cressets(name, xs, first=(), every=(), y=None):
    """Cressets at the xs, "cresset1" onwards, standing on the ground (or
    hung at the height y), with the elements `first` in the first one and
    `every` in each."""
    lines = []
    for index, x in enumerate(xs, start=1):
        inner = list(every) + (list(first) if index == 1 else [])
        lines.append("    <node name=\"cresset%d\" ref=\"cresset\" position=\"%s %s\"%s\n"
                     % (index, fmt(x), fmt(surface_y(name, x) + 3 if y is None else y), ">" if inner else "/>"))
        if inner:
            lines.extend("        %s\n" % element for element in inner)
            lines.append("    </node>\n")
    return lines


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
        lines.append("    <!-- The beacon on its stone beside the pedestal. Lit, it burns 20 s; outside a\n"
                     "         match its torch follows its fire through the two callbacks. -->\n")
        lines.append("    <node name=\"torchSpawnStone\" ref=\"beaconStone\" position=\"60 10\"/>\n")
        lines.append("    <node name=\"beacon\" ref=\"beacon\" position=\"60 4\">\n")
        lines.append("        <Burnable burningDuration=\"20\"/>\n")
        lines.append("        <EventPropertyCallback component=\"Torch\" property=\"ignite\" event=\"onIgnition\"/>\n")
        lines.append("        <EventPropertyCallback component=\"Torch\" property=\"extinguish\" "
                     "event=\"onExtinction\"/>\n")
        lines.append("    </node>\n")
        lines.append(brazier(85, surface_y(name, 85)))
        lines.extend(grab_yard())
    elif name == "mp_doublepit":
        lines.append("    <!-- The beacon on its stone above the birds, between the third and the fourth:\n"
                     "         in a match its torch follows its fire by itself. -->\n")
        lines.append("    <node name=\"torchSpawnStone\" ref=\"beaconStone\" position=\"12 32\"/>\n")
        lines.append("    <node name=\"beacon\" ref=\"beacon\" position=\"12 26\"/>\n")
    elif name == "mp_summit":
        lines.append(summit_fire_objects(name))
    elif name in ("mp_tree", "mp_valley"):
        lines.append("    <!-- The beacon on its stone above the birds' starts. -->\n")
        top = surface_y(name, 12) + 55
        lines.append("    <node name=\"torchSpawnStone\" ref=\"beaconStone\" position=\"12 %s\"/>\n" % fmt(top))
        lines.append("    <node name=\"beacon\" ref=\"beacon\" position=\"12 %s\"/>\n" % fmt(top - 6))
        lines.append(arena_candles(name, top))
    elif name == "sp_tut_pedestal":
        lines.append(pedestal_objects(name, 3))
        lines.extend(tutorial_sun())
        lines.extend(flap_prompt())
    elif name in ("sp_tut_flight", "sp_tut_age", "sp_tut_nature"):
        lines.append("    <!-- This area's shard, to be carried home to the pedestal once birds fly. -->\n")
        # In the flight area it lies near the start, on the way to the exit.
        shard_x = -85 if name == "sp_tut_flight" else 40
        lines.append("    <node name=\"shard\" ref=\"shard\" position=\"%s %s\"/>\n"
                     % (fmt(shard_x), fmt(surface_y(name, shard_x) + 3.5)))
    return "".join(lines)


def tutorial_sun():
    """The sun above the tutorial's pedestal that the merged ring charges and
    explodes: its parts (emitters that a SizeAffector grows), the disc behind
    them, the charge lines and the two bursts, switched on by the level. It
    stands low enough to show whole in the closest view of the bird at its
    start (50, 15), whose top edge lies at y 69."""
    x, y = 30, 48
    lines = ["    <!-- The sun: three emitters grown by their SizeAffector, which the charge shrinks. -->\n",
             "    <node name=\"sun\" layer=\"main\" position=\"%s %s\">\n" % (fmt(x), fmt(y))]
    for part, rate, life, colour_text, size in (("center", 30, 1.0, "1 0.9 0.6 0.8", "9 9"),
                                                 ("rings", 12, 2.0, "1 0.75 0.35 0.4", "16 16"),
                                                 ("pyramid", 8, 1.5, "1 1 0.85 0.6", "6 6")):
        lines.append("        <node name=\"%s\">\n" % part)
        lines.append("            <ParticleSystem emissionRate=\"%s\" lifetime=\"%s\" speed=\"0\" scale=\"1 1\" "
                     "color=\"%s\" needsCamera=\"false\"/>\n" % (fmt(rate), fmt(life), colour_text))
        lines.append("            <SizeAffector targetSize=\"%s\"/>\n" % size)
        lines.append("            <ParticleRenderer texture=\"birdFeather\" layerZ=\"3\"/>\n")
        lines.append("        </node>\n")
    lines.append("    </node>\n")
    lines.append("    <!-- The sun's disc: the charge shrinks it, the explosion swells it over the view. -->\n")
    lines.append("    <node name=\"sunBack\" layer=\"main\" position=\"%s %s\">\n" % (fmt(x), fmt(y)))
    lines.append("        <SpriteRenderer texture=\"shardParts\" frame=\"6\" size=\"24 24\" "
                 "blendColor=\"1 0.85 0.55 1\" layerZ=\"2\"/>\n")
    lines.append("    </node>\n")
    lines.append("    <!-- Lines drawn toward the sun while it charges. -->\n")
    lines.append("    <node name=\"sunCharge\" layer=\"main\" position=\"%s %s\" active=\"false\">\n"
                 % (fmt(x), fmt(y)))
    for i in range(8):
        angle = i * math.pi / 4.0
        lines.append("        <node name=\"line%d\" position=\"%s %s\" rotation=\"%s\">\n"
                     % (i, fmt(round(22 * math.cos(angle), 2)), fmt(round(22 * math.sin(angle), 2)), fmt(round(angle, 3))))
        lines.append("            <RectRenderer size=\"24 0.4\" blendColor=\"1 0.95 0.8 0.7\" layerZ=\"4\"/>\n")
        lines.append("        </node>\n")
    lines.append("    </node>\n")
    lines.append("    <!-- The dark sparks gathering into the sun, then its burst. -->\n")
    lines.append("    <node name=\"darkSunExplodeCharge\" layer=\"main\" position=\"%s %s\" active=\"false\">\n"
                 % (fmt(x), fmt(y)))
    lines.append("        <ParticleSystem shape=\"CircleRim\" size=\"30 30\" emissionRate=\"60\" lifetime=\"0.8\" "
                 "speed=\"-30\" scale=\"1.5 1.5\" color=\"0.2 0.1 0.3 0.8\" needsCamera=\"false\"/>\n")
    lines.append("        <MovementAffector/>\n")
    lines.append("        <ParticleRenderer texture=\"birdFeather\" layerZ=\"5\"/>\n")
    lines.append("    </node>\n")
    lines.append("    <node name=\"darkSunExplode\" layer=\"main\" position=\"%s %s\" active=\"false\">\n"
                 % (fmt(x), fmt(y)))
    lines.append("        <ParticleSystem burst=\"true\" duration=\"0.3\" emissionRate=\"400\" lifetime=\"1.5\" "
                 "angleRange=\"180\" speed=\"60\" speedRange=\"30\" scale=\"3 3\" color=\"1 1 0.9 1\" "
                 "needsCamera=\"false\"/>\n")
    lines.append("        <MovementAffector/>\n")
    lines.append("        <ParticleRenderer texture=\"birdFeather\" layerZ=\"6\"/>\n")
    lines.append("    </node>\n")
    return lines


def flap_prompt():
    """The flap button (pad button and Space) on the display: it starts
    blinking 2 s after the level starts, and counts the bird's flaps from
    then on (its own node, beside the environment's "HUDContainer")."""
    return ["    <!-- The flap-button prompt: blinks from 2 s after the start until the bird has\n"
            "         flapped ten times, then never again in this run. -->\n",
            "    <node name=\"flapButtonPrompt\" layer=\"UI\" position=\"960 220\">\n",
            "        <SpriteRenderer texture=\"flapButton\" size=\"256 96\" blendColor=\"1 1 1 0\" layerZ=\"12\"/>\n",
            "        <FlapButtonHUD active=\"false\"/>\n",
            "        <Timer duration=\"2\" autostart=\"true\" alarmEventName=\"showFlapButton\"/>\n",
            "        <Activator activationEvent=\"showFlapButton\" callOnComponentTypes=\"FlapButtonHUD\" "
            "autoDeactivation=\"false\"/>\n",
            "    </node>\n"]


# "mp_summit": the beacon's stone high in the middle with a brazier below
# it, three candles near the ground and a waterfall curtain across the
# western pass.
SUMMIT_STONE = (0, 34)
SUMMIT_CANDLES = ((-100, -20), (40, -24), (100, -22))
SUMMIT_WATERFALL = (-60, 0)


def candle(name, x, y):
    """A candle: its trigger "beaconTrigger" for the beacon, a white flame
    and a glow that take the lighting player's colour."""
    return ("    <node name=\"%s\" layer=\"main\" position=\"%s %s\">\n" % (name, fmt(x), fmt(y))
            + "        <Box2dBody bodyType=\"static\"/>\n"
            "        <Path points=\"3 0, 0 3, -3 0, 0 -3\"/>\n"
            "        <Box2dFixture shapeType=\"circle\" sensor=\"true\" collisionCategory=\"sensor\" "
            "collisionMask=\"beacon\"/>\n"
            "        <Trigger name=\"beaconTrigger\"/>\n"
            "        <Candle/>\n"
            "        <RectRenderer size=\"1.2 3\" blendColor=\"0.95 0.93 0.85 1\" layerZ=\"2\"/>\n"
            + burst("candlePulse", "birdDust",
                    "enabled=\"false\" emissionRate=\"6\" lifetime=\"1.2\" speed=\"0\" scale=\"7 7\" "
                    "color=\"1 1 1 1\" needsCamera=\"false\"")
            + burst("candleGlow", "birdFeather",
                    "emissionRate=\"20\" lifetime=\"0.6\" angle=\"90\" angleRange=\"15\" speed=\"3\" "
                    "scale=\"0.8 0.8\" color=\"1 1 1 1\" needsCamera=\"false\"")
            + "    </node>\n")


# The candles of the other Domination arenas, by their x (each stands a little
# above the ground there).
ARENA_CANDLES_X = {"mp_tree": (-95, 55, 100), "mp_valley": (-105, -10, 90)}


def arena_candles(name, stone_y):
    """A brazier below the beacon's stone, so that the beacon soon burns, and
    three candles near the ground for a carried burning beacon to light."""
    lines = [brazier(12, stone_y - 18),
             "    <!-- Candles: a carried burning beacon lights one in the carrier's colour. -->\n"]
    for index, x in enumerate(ARENA_CANDLES_X[name], start=1):
        lines.append(candle("candle%d" % index, x, surface_y(name, x) + 7))
    return "".join(lines)


def summit_fire_objects(name):
    x, y = SUMMIT_STONE
    lines = ["    <!-- The beacon on its stone; the brazier below it sets it alight soon after the\n"
             "         start. A carried burning beacon lights a candle in the carrier's colour. -->\n",
             "    <node name=\"torchSpawnStone\" ref=\"beaconStone\" position=\"%s %s\"/>\n" % (fmt(x), fmt(y)),
             "    <node name=\"beacon\" ref=\"beacon\" position=\"%s %s\"/>\n" % (fmt(x), fmt(y - 6)),
             brazier(x, y - 18)]
    for index, (cx, cy) in enumerate(SUMMIT_CANDLES, start=1):
        lines.append(candle("candle%d" % index, cx, cy))
    wx, wy = SUMMIT_WATERFALL
    lines.append("    <!-- A waterfall across the western pass: fire flown through it goes out. -->\n")
    lines.append("    <node name=\"waterfall\" layer=\"main\" position=\"%s %s\">\n" % (fmt(wx), fmt(wy)))
    lines.append("        <Box2dBody bodyType=\"static\"/>\n")
    lines.append("        <Path points=\"-2 -40, 2 -40, 2 40, -2 40\"/>\n")
    lines.append("        <Box2dFixture shapeType=\"polygon\" sensor=\"true\" collisionCategory=\"sensor\" "
                 "collisionMask=\"player beacon creature\"/>\n")
    lines.append("        <Trigger/>\n")
    lines.append("        <Extinguisher/>\n")
    lines.append("        <RectRenderer size=\"4 80\" blendColor=\"0.55 0.75 1 0.35\" layerZ=\"3\"/>\n")
    lines.append("    </node>\n")
    return "".join(lines)


# Configuration entries of single levels, after the views.
LEVEL_CONFIG_EXTRA = {
    "test_pedestal": "    <shardsInArea value=\"3\"/>\n",
    # The tutorial area: three shards, and a death returns to the pedestal.
    "sp_tut_pedestal": "    <shardsInArea value=\"3\"/>\n",
    "sp_tut_flight": "    <shardsInArea value=\"3\"/>\n    <pedestalLevel value=\"sp_tut_pedestal\"/>\n",
    "sp_tut_age": "    <shardsInArea value=\"3\"/>\n    <pedestalLevel value=\"sp_tut_pedestal\"/>\n",
    "sp_tut_nature": "    <shardsInArea value=\"3\"/>\n    <pedestalLevel value=\"sp_tut_pedestal\"/>\n",
    # The smaller areas with a pedestal of their own.
    "sp_forst_pedestalDark": "    <shardsInArea value=\"3\"/>\n",
    "sp_forst_pedestal": "    <shardsInArea value=\"3\"/>\n",
    "sp_karst_pedestal": "    <shardsInArea value=\"3\"/>\n",
    # The fox's hollow: its shards belong to the karst area's pedestal.
    "sp_karst_hole": "    <pedestalLevel value=\"sp_karst_pedestal\"/>\n",
}


# ---------------------------------------------------------------- time of day

# The colour grade over the day: (Daytime property, hours, values, exponents).
# Night is dark and blue with grain, dawn and dusk orange, noon white. The
# night keeps about half the day's light and the dusk some of its blue, so
# that the bird and what it seeks still read against the hills.
DAYTIME_CURVES = [
    ("exposureParameters", "0 5 7 12 17 19 24", "0.8 0.82 0.95 1.15 0.95 0.82 0.8", "1 1 0.7 1.4 1 1"),
    ("gammaParameters", "0 6 12 18 24", "1.15 1 0.95 1 1.15", "1 1 1 1"),
    ("kelvinParameters", "0 5 6.5 12 17.5 19 24", "8500 8000 3400 6500 3400 8000 8500", "1 1 1 1 1 1"),
    ("saturationParameters", "0 6 12 18 24", "0.7 1.3 1 1.3 0.7", "1 1 1 1"),
    ("ligthnessParameters", "0 6 12 18 24", "0.9 0.95 1 0.95 0.9", "1 1 1 1"),
    ("noiseParameters", "0 5 7 17 19 24", "0.14 0.1 0 0 0.1 0.14", "1 1 1 1 1"),
]

# Start hour of each campaign area's levels (configuration "daytime"); the
# hour a level of the area stored wins over it.
DAYTIME_START = {
    "sp_tut_pedestal": 3, "sp_tut_flight": 4, "sp_tut_age": 4, "sp_tut_nature": 4,
    "sp_forst_pedestalDark": 21, "sp_forst_pedestal": 15, "sp_forst_wind": 15, "sp_forst_daw": 6,
    "sp_forst_storm": 23, "sp_forst_fog": 8, "sp_lakeside": 16, "hoeschn": 13,
    "sp_karst_pedestal": 10, "sp_karst_hole": 10, "sp_karst_waterfalls": 10, "sp_karst_subpeak": 10,
    "sp_karst_gaiss": 10, "sp_karst_gorge": 10, "sp_karst_ascend": 10, "sp_karst_flowStone": 10,
    "test_flight": 17,
}


def daytime_curve_attributes():
    return " ".join("%s=\"%s,%s,%s\"" % (name, hours, values, exponents)
                    for name, hours, values, exponents in DAYTIME_CURVES)


def add_daytime(files):
    """The hour of day of single-player levels ("daytime") and the grade it
    drives ("postprocessing", drawn through the camera's framebuffer)."""
    objects = ("    <!-- The post-process pass: the camera's picture graded by the components on\n"
               "         \"postprocessing\", which the hour of day writes. -->\n"
               "    <node name=\"postprocessing\">\n"
               "        <Exposure/>\n"
               "        <ColorTemperature/>\n"
               "        <HueShiftLigthness/>\n"
               "        <Noise noiseStrength=\"0.5\"/>\n"
               "    </node>\n"
               "    <node name=\"camera1.fb0\" layer=\"camera1.fb0\" position=\"960 540\">\n"
               "        <SpriteRenderer material=\"pp_colorandlight\" size=\"1920 1080\"/>\n"
               "    </node>\n"
               "    <!-- The hour of day (the configuration's \"daytime\" starts it; the area's\n"
               "         stored hour wins): a returned shard fades it on over a second. -->\n"
               "    <node name=\"daytime\">\n"
               "        <Daytime daytime=\"12\" fadeDuration=\"1\"\n"
               "                 %s/>\n"
               "    </node>\n" % daytime_curve_attributes())
    if "objects" in files:
        files["objects"] = files["objects"].replace("</objects>\n", objects + "</objects>\n")
    else:
        files["objects"] = (HEADER + "<!-- Written by tools/data/make_levels.py. -->\n<objects>\n" + objects
                            + "</objects>\n")


def daytime_level_objects(name):
    """The demo's day in a minute; the storm's rain over the whole view."""
    lines = []
    if name == "demo":
        lines.append("    <!-- A day in a minute on real time: a second Daytime that cycles and writes\n"
                     "         the grade every frame; a meadow with a pond and hills to see it on. -->\n")
        lines.append("    <node name=\"dayCycle\">\n")
        lines.append("        <Daytime cycle=\"true\" cycleDuration=\"60\"\n"
                     "                 %s/>\n" % daytime_curve_attributes())
        lines.append("    </node>\n")
        lines.append("    <node name=\"pond\" layer=\"main\" position=\"-20 %s\">\n"
                     % fmt(surface_y(name, -20) + 1))
        lines.append("        <SpriteRenderer texture=\"waterBand\" size=\"50 6\" blendColor=\"1 1 1 0.8\" layerZ=\"2\"/>\n")
        lines.append("    </node>\n")
        for i, (x, w, h) in enumerate(((-90, 60, 30), (60, 80, 40), (110, 50, 22))):
            # A rounded hill: its foot sunk 4 into the ground, its top a half ellipse.
            foot = -h / 2
            points = [(-w / 2, foot), (w / 2, foot)]
            for k in range(1, 12):
                a = math.pi * k / 12
                points.append((w / 2 * math.cos(a), foot + 4 + (h - 4) * math.sin(a)))
            lines.append("    <node name=\"hill%d\" layer=\"main\" position=\"%s %s\">\n"
                         % (i + 1, fmt(x), fmt(surface_y(name, x) + h / 2 - 4)))
            lines.append("        <Path autoCenter=\"false\" points=\"%s\"/>\n"
                         % ", ".join("%s %s" % (fmt(px), fmt(py)) for px, py in points))
            lines.append("        <FilledPathRenderer blendColor=\"0.3 0.5 0.22 1\" layerZ=\"0\"/>\n")
            lines.append("    </node>\n")
        lines.append("    <!-- A grey cloud to judge the grade by: its middle is solid grey. -->\n")
        lines.append("    <node name=\"greyPatch\" layer=\"main\" position=\"20 10\">\n")
        lines.append("        <SpriteRenderer texture=\"clouds\" frame=\"0\" size=\"40 20\" blendColor=\"0.5 0.5 0.5 1\" "
                     "layerZ=\"3\"/>\n")
        lines.append("    </node>\n")
    if name == "sp_forst_storm":
        lines.append("    <!-- Rain wherever the camera looks: the emitter hangs above the view (just\n"
                     "         outside it when the camera zooms in, so it does not wait to be seen). -->\n")
        lines.append("    <node name=\"rain\" layer=\"main\">\n")
        lines.append("        <CameraFollower offset=\"0 80\"/>\n")
        lines.append("        <ParticleSystem shape=\"Square\" size=\"280 2\" emissionRate=\"260\" lifetime=\"1.7\" "
                     "angle=\"-100\" angleRange=\"3\" speed=\"95\" speedRange=\"15\" scale=\"0.25 2.4\" "
                     "color=\"0.7 0.78 0.95 0.5\" needsCamera=\"false\"/>\n")
        lines.append("        <MovementAffector/>\n")
        lines.append("        <ParticleRenderer texture=\"spark\"/>\n")
        lines.append("    </node>\n")
    return lines


def daytime_config(name, list_name):
    lines = []
    # The grade is drawn by the levels themselves: a hand-made level of the
    # same environments keeps its plain picture.
    if "singleplayer" in ENVIRONMENT_LISTS[list_name]:
        lines.append("    <postProcess value=\"true\"/>\n")
    if name in DAYTIME_START:
        lines.append("    <daytime value=\"%s\"/>\n" % fmt(DAYTIME_START[name]))
    if name == "sp_tut_pedestal":
        lines.append("    <pedestalLevel value=\"sp_tut_pedestal\"/>\n")
    return "".join(lines)


# ---------------------------------------------------------------- hazards

# What the storm and the lake need beyond their environments (images by
# make_images.py, sounds by make_sounds.py).
HAZARD_RESOURCES = {
    "sp_forst_storm": (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        "<!-- Written by tools/data/make_levels.py. The storm's bolts, its dead branches,\n"
        "     the bramble hedge and the streaks of its rain. -->\n"
        "<resources>\n"
        "    <texture name=\"lightningStreak\" filename=\"lightningStreak.png\"/>\n"
        "    <texture name=\"lightningBolt\" filename=\"lightningBolt.png\"/>\n"
        "    <texture name=\"deadBranch\" filename=\"deadBranch.png\"/>\n"
        "    <texture name=\"stormTreeTrunk\" filename=\"stormTreeTrunk.png\"/>\n"
        "    <texture name=\"stormTreeCrown\" filename=\"stormTreeCrown.png\"/>\n"
        "    <texture name=\"bramble\" filename=\"bramble.png\"/>\n"
        "    <texture name=\"spark\" filename=\"spark.png\"/>\n"
        "    <sound name=\"lightningCrackle\" filename=\"crackle.wav\"/>\n"
        "    <sound name=\"lightningThunder\" filename=\"thunder.wav\"/>\n"
        "</resources>\n"
    ),
    # "sp_karst_waterfalls" has the lake's effects in its own resources.
    "test_life": (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        "<!-- Written by tools/data/make_levels.py. The dry meadow's grass and the clouds\n"
        "     the bird sky-dives through. -->\n"
        "<resources>\n"
        "    <texture name=\"grassTuft\" filename=\"grassTuft.png\"/>\n"
        "    <texture name=\"clouds\" filename=\"clouds.png\" cols=\"2\" rows=\"2\"/>\n"
        "</resources>\n"
    ),
}

# The old oak of "sp_forst_daw" is drawn as the storm's trees are.
HAZARD_RESOURCES["sp_forst_daw"] = (
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    "<!-- Written by tools/data/make_levels.py. The old oak's trunk, crown and branch. -->\n"
    "<resources>\n"
    "    <texture name=\"stormTreeTrunk\" filename=\"stormTreeTrunk.png\"/>\n"
    "    <texture name=\"stormTreeCrown\" filename=\"stormTreeCrown.png\"/>\n"
    "    <texture name=\"deadBranch\" filename=\"deadBranch.png\"/>\n"
    "</resources>\n"
)

# The storm's area: the bolts start on its top edge and end on the ground,
# a treetop or its bottom edge, below the ground.
STORM_AREA = (-110, -80, 110, 70)
# Impulse per unit mass of the hitter that snaps a dead branch: above what a
# glide brings, below a dash or a fast flight.
DEAD_BRANCH_STRENGTH = 40
# Where the lake's effects volume lies in "sp_karst_waterfalls": centre x,
# half width and depth, on the ground, clear of the course's rocks.
# Over the karst lake ("lake": centre (20, -44), 140 x 44).
LAKE_EFFECTS = (20, 70, 44)
LAKE_CENTRE_Y = -44


def hazard_templates():
    """Templates of the environment "game": a lightning bolt and the lake's
    splashes and bubble trail."""
    return (
        "    <!-- A lightning bolt of a storm's area: a sensor reaching from where it strikes\n"
        "         100 up the bolt, its faint streak and the bolt itself; it crackles while it\n"
        "         charges and thunders when it strikes. -->\n"
        "    <node templateName=\"lightningBolt\" layer=\"main\">\n"
        "        <Box2dBody bodyType=\"static\"/>\n"
        "        <Path points=\"-3 -125, 3 -125, 3 -25, -3 -25\" autoCenter=\"false\"/>\n"
        "        <Box2dFixture shapeType=\"polygon\" sensor=\"true\" collisionCategory=\"environment\" "
        "collisionMask=\"player creature\"/>\n"
        "        <Trigger/>\n"
        "        <Lightning/>\n"
        "        <SoundEvent name=\"crackle\" sound=\"lightningCrackle\" playEvent=\"loadLightning\" volume=\"0.6\"/>\n"
        "        <SoundEvent name=\"thunder\" sound=\"lightningThunder\" playEvent=\"fireLightning\"/>\n"
        "        <node name=\"graphics\">\n"
        "            <SpriteRenderer name=\"preview\" texture=\"lightningStreak\" size=\"6 1\" layerZ=\"6\"/>\n"
        "            <SpriteRenderer name=\"sparkles\" texture=\"lightningBolt\" size=\"10 1\" layerZ=\"7\"/>\n"
        "        </node>\n"
        "    </node>\n"
        "    <!-- Droplets thrown up where a body hits the water, and where it leaves it. -->\n"
        "    <node templateName=\"waterSplash\" layer=\"main\">\n"
        "        <ParticleSystem burst=\"true\" duration=\"0.05\" emissionRate=\"120\" lifetime=\"0.7\" "
        "lifetimeRange=\"0.3\" angle=\"90\" angleRange=\"70\" speed=\"18\" speedRange=\"8\" scale=\"1.2 1.2\" "
        "force=\"0 -40\" color=\"0.75 0.88 1 0.9\"/>\n"
        "        <MovementAffector/>\n"
        "        <ParticleRenderer texture=\"droplets\"/>\n"
        "    </node>\n"
        "    <!-- Bubbles behind a body under water, as many per second as its speed. -->\n"
        "    <node templateName=\"bubbleTrail\" layer=\"main\">\n"
        "        <ParticleSystem emissionRate=\"0\" lifetime=\"0.8\" lifetimeRange=\"0.4\" angle=\"90\" "
        "angleRange=\"40\" speed=\"4\" speedRange=\"2\" scale=\"1 1\" scaleRange=\"0.6\" "
        "color=\"0.85 0.95 1 0.8\"/>\n"
        "        <MovementAffector/>\n"
        "        <ParticleRenderer texture=\"bubbles\"/>\n"
        "    </node>\n"
    )


def static_box(name, position, half, components, rotation=0.0, category="environment"):
    x, y = position
    w, h = half
    lines = ["    <node name=\"%s\" layer=\"main\" position=\"%s %s\"%s>\n"
             % (name, fmt(x), fmt(y), " rotation=\"%s\"" % fmt(rotation) if rotation else ""),
             "        <Box2dBody bodyType=\"static\"%s/>\n"
             % (" usePostSolveEvent=\"true\"" if any("DestroyedByCollision" in c for c in components) else ""),
             "        <Path points=\"%s %s, %s %s, %s %s, %s %s\"/>\n"
             % (fmt(-w), fmt(-h), fmt(w), fmt(-h), fmt(w), fmt(h), fmt(-w), fmt(h)),
             "        <Box2dFixture shapeType=\"polygon\" friction=\"0.6\" collisionCategory=\"%s\"%s/>\n"
             % (category, " collisionGroup=\"environment\"" if category == "environment" else "")]
    lines.extend("        %s\n" % c for c in components)
    lines.append("    </node>\n")
    return lines


def storm_objects(name):
    """The storm over the forest of "sp_forst_storm": its lightning area, trees
    whose crowns catch bolts, dead branches across the way and a bramble
    hedge that burns away."""
    x0, y0, x1, y1 = STORM_AREA
    lines = ["    <!-- The storm: every 1 to 3 s the next of its six bolts is armed over this box. -->\n",
             "    <node name=\"storm\" position=\"0 0\">\n",
             "        <Path points=\"%s %s, %s %s, %s %s, %s %s\"/>\n"
             % (fmt(x0), fmt(y0), fmt(x1), fmt(y0), fmt(x1), fmt(y1), fmt(x0), fmt(y1)),
             "        <LightningArea amount=\"6\" templateName=\"lightningBolt\"/>\n",
             "    </node>\n",
             "    <!-- Trees: a trunk and a crown a bolt may strike. -->\n"]
    for index, (x, height) in enumerate(((-75, 26), (-20, 30), (25, 38)), start=1):
        base = surface_y(name, x)
        # The pictures (tools/data/make_images.py) reach past the boxes: the
        # trunk's roots flare at its foot, the crown's leaves hang over it.
        lines.extend(static_box("tree%d" % index, (x, base + height / 2.0), (1.5, height / 2.0),
                                ["<SpriteRenderer texture=\"stormTreeTrunk\" size=\"10 %s\"/>" % fmt(height)]))
        lines.extend(static_box("crown%d" % index, (x, base + height), (9, 4),
                                ["<SpriteRenderer texture=\"stormTreeCrown\" size=\"24 13.5\" layerZ=\"1\"/>"]))
    lines.append("    <!-- Dead branches across the way: a dash or fast flight snaps them and the bird\n"
                 "         is knocked back; a glide does not. -->\n")
    for index, x in enumerate((-50, 40), start=1):
        lines.extend(static_box("deadBranch%d" % index, (x, surface_y(name, x) + 25), (25, 1),
                                ["<DestroyedByCollision collisionStrength=\"%s\" stunOnDestruction=\"true\"/>"
                                 % fmt(DEAD_BRANCH_STRENGTH),
                                 "<SpriteRenderer texture=\"deadBranch\" size=\"50 6\"/>"], rotation=1.571))
    lines.append("    <!-- A bramble hedge sealing a hollow: lit, it burns 3 s and is gone when its fire\n"
                 "         dies. The brazier's fire lights the beacon, which a bird carries (d) to it. -->\n")
    lines.extend(static_box("brambleHedge", (114, surface_y(name, 114) + 8), (5, 8),
                            ["<Burnable burningDuration=\"3\"/>", "<DestroyedByFire/>",
                             "<SpriteRenderer texture=\"bramble\" size=\"12 18\"/>"]))
    lines.append(brazier(95, surface_y(name, 95)))
    lines.append("    <node name=\"torchSpawnStone\" ref=\"beaconStone\" position=\"75 20\"/>\n")
    lines.append("    <node name=\"beacon\" ref=\"beacon\" position=\"75 14\">\n")
    lines.append("        <Burnable burningDuration=\"20\"/>\n")
    lines.append("        <EventPropertyCallback component=\"Torch\" property=\"ignite\" event=\"onIgnition\"/>\n")
    lines.append("        <EventPropertyCallback component=\"Torch\" property=\"extinguish\" "
                 "event=\"onExtinction\"/>\n")
    lines.append("    </node>\n")
    return lines


def lake_effects_objects(name):
    """The lake's effects in "sp_karst_waterfalls": a splash where a body hits
    the water, a bubble trail behind it while it is under, a splash where it
    leaves, and the rush of water past the fastest. The volume covers the
    lake; the water itself is drawn by the lake."""
    x, half, depth = LAKE_EFFECTS
    y = LAKE_CENTRE_Y
    h = depth / 2.0
    return [
        "    <!-- The lake's effects: floating logs (category \"object\") splash but leave no trail;\n"
        "         the rush plays while the fastest body under water is faster than 5. -->\n",
        "    <node name=\"lakeEffects\" layer=\"main\" position=\"%s %s\">\n" % (fmt(x), fmt(y)),
        "        <Box2dBody bodyType=\"static\"/>\n",
        "        <Path points=\"%s %s, %s %s, %s %s, %s %s\"/>\n"
        % (fmt(-half), fmt(-h), fmt(half), fmt(-h), fmt(half), fmt(h), fmt(-half), fmt(h)),
        "        <Box2dFixture shapeType=\"polygon\" sensor=\"true\" collisionCategory=\"environment\" "
        "collisionMask=\"player object creature\"/>\n",
        "        <Trigger/>\n",
        "        <VisualizeIntruderPosition enterSpawnerName=\"splash\" velocityThresholdEnter=\"2\" "
        "staySpawnerName=\"bubbleTrail\" leaveSpawnerName=\"splashOut\" excludeCategoriesStay=\"object\" "
        "minVelocity=\"5\"/>\n",
        "        <Spawner name=\"splash\" templateName=\"waterSplash\" lifeTime=\"1.5\"/>\n",
        "        <Spawner name=\"bubbleTrail\" templateName=\"bubbleTrail\"/>\n",
        "        <Spawner name=\"splashOut\" templateName=\"waterSplash\" lifeTime=\"1.5\"/>\n",
        "        <SoundEvent name=\"underwaterRush\" sound=\"underwaterRush\" volume=\"0.7\"/>\n",
        "    </node>\n",
    ]


def hazard_objects(name):
    lines = []
    if name == "sp_forst_storm":
        lines.extend(storm_objects(name))
    elif name == "sp_karst_waterfalls":
        lines.extend(lake_effects_objects(name))
    return lines


# ---------------------------------------------------------------- levels


# Levels whose views (and so wind grids) cover more than the default frame.
WORLD_FRAMES = {
    # The flight course's whole valley and a margin around its view, where
    # wind followers start: its wind (tools/data/make_forcegrids.py) covers
    # this frame at cell size 2, 160 x 80 points.
    "test_flight": "-160 -80 320 160",
    # The wind course's breeze covers the same frame (make_forcegrids.py).
    "sp_forst_wind": "-160 -80 320 160",
    # The grid of the path finders covers the whole creature level.
    "pathFinding": "-140 -80 280 160",
    # The levels of the daws, the magpies' keep-away and the hawk.
    "sp_forst_daw": "-140 -80 280 160",
    "hoeschn": "-140 -80 280 160",
    "sp_karst_ascend": "-140 -80 280 160",
    # The raptors' gorges: their path finders' grid covers the level.
    "sp_karst_gorge": "-140 -80 280 160",
    "dropGorge": "-140 -80 280 160",
    # The karst lake's basin and shores; its wind covers the same frame.
    "sp_karst_waterfalls": "-160 -80 320 160",
    "sp_lakeside": "-160 -80 320 160",
    # The carp's deep pool: the path finders' grid covers it to the bottom.
    "sp_carpDive": "-80 -100 160 120",
}


def flight_course():
    """The flight course over the valley of "test_flight": its wind (an
    updraft where the bird starts, a wind from the east over the right half),
    a pond on the valley floor and a high ledge."""
    return [
        "    <!-- The wind: an updraft over the left half, a wind blowing west over the\n"
        "         right (forcegrids/test_flight.bfg, tools/data/make_forcegrids.py). -->\n",
        "    <node name=\"forceGrid\">\n",
        "        <ForceGrid cellSize=\"2\" resourceName=\"flightWind\"/>\n",
        "    </node>\n",
        "    <!-- Leaves off the valley floor, riding the updraft: its wind launches them\n"
        "         (pusher), steers them along it (mover, no life taken where it is weak) and\n"
        "         grows them where it blows hard (scaler); where it dies down they go. -->\n",
        "    <node name=\"leaves\" layer=\"main\" position=\"-55 -37\">\n",
        "        <ParticleSystem shape=\"Square\" size=\"40 1\" emissionRate=\"16\" lifetime=\"6\" "
        "lifetimeRange=\"1.5\" speed=\"0\" mass=\"1\" massRange=\"0.6\" scale=\"1 1\" "
        "color=\"0.9 0.82 0.32 1\"/>\n",
        "        <ForceGridMover forceFactor=\"2\" killThreshold=\"0\" velocityInterpolationFactor=\"0.1\"/>\n",
        "        <!-- A leaf as large as the wind is strong, 1.8 units for each unit of force:\n"
        "             leaves of a few units where the updraft blows. -->\n",
        "        <ForceGridScaler scaleFactor=\"1.8\"/>\n",
        "        <ForceGridPusher forceFactor=\"3\"/>\n",
        "        <MovementAffector/>\n",
        "        <ParticleRenderer texture=\"leaf\" rotate=\"true\"/>\n",
        "    </node>\n",
        "    <!-- A pond on the valley floor. -->\n",
        "    <node name=\"pond\" layer=\"main\" position=\"35 -36\">\n",
        "        <Box2dBody bodyType=\"static\"/>\n",
        "        <Path points=\"-25 -4, 25 -4, 25 4, -25 4\"/>\n",
        "        <Box2dFixture shapeType=\"polygon\" sensor=\"true\" collisionCategory=\"water\"/>\n",
        "        <Trigger/>\n",
        "        <Water/>\n",
        "        <SpriteRenderer texture=\"waterBand\" size=\"50 8\" layerZ=\"3\" blendColor=\"1 1 1 0.7\"/>\n",
        "    </node>\n",
        "    <!-- A high ledge under the right cliff, inside the wind. -->\n",
        "    <node name=\"ledge\" layer=\"main\" position=\"70 28\">\n",
        "        <Box2dBody bodyType=\"static\"/>\n",
        "        <Path points=\"-12 -1.5, 12 -1.5, 12 1.5, -12 1.5\"/>\n",
        "        <Box2dFixture shapeType=\"polygon\" friction=\"0.8\" collisionCategory=\"environment\"/>\n",
        ROCK_RENDERER,
        "    </node>\n",
    ]


FLIGHT_RESOURCES = (
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    "<!-- Written by tools/data/make_levels.py. The flight course's static wind:\n"
    "     forcegrids/test_flight.bfg (tools/data/make_forcegrids.py), 160 x 80 points for\n"
    "     the camera's world frame at the force grid's cell size 2. -->\n"
    "<resources>\n"
    "    <forcegrid name=\"flightWind\" cells=\"160 80\"/>\n"
    "    <!-- The leaves blown up the updraft, the pond's water and the clouds the bird\n"
    "         sky-dives through (tools/data/make_images.py). -->\n"
    "    <texture name=\"leaf\" filename=\"leaf.png\"/>\n"
    "    <texture name=\"waterBand\" filename=\"waterBand.png\"/>\n"
    "    <texture name=\"clouds\" filename=\"clouds.png\" cols=\"2\" rows=\"2\"/>\n"
    "</resources>\n"
)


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
        if name in FRONT_END_LEVELS:
            # The intro's flight starts 600 units up and dives in to zoom 15;
            # the view goes nowhere else.
            lines.append("        <worldFrame value=\"0 0 0 600\"/>\n")
            lines.append("        <zoomRange value=\"0.5 16\"/>\n")
        else:
            lines.append("        <worldFrame value=\"%s\"/>\n" % WORLD_FRAMES.get(name, "-60 -20 120 40"))
            if name in arena_names():
                # The view follows "cameraCenter", which the round steers to the birds'
                # centre, and widens from zoom 1 to 0.6 to keep them all in view.
                lines.append("        <trackNode value=\"cameraCenter\"/>\n")
                lines.append("        <zoomRange value=\"%s %s\"/>\n" % (fmt(zoom), fmt(0.6 * zoom)))
            elif name in campaign_birds():
                # The view follows the bird and widens as it speeds up.
                lines.append("        <trackNode value=\"hoopoe\"/>\n")
                lines.append("        <zoomRange value=\"%s %s\"/>\n" % (fmt(1.25 * zoom), fmt(0.85 * zoom)))
            else:
                lines.append("        <zoomRange value=\"%s %s\"/>\n" % (zoom, zoom))
        lines.append("    </%s>\n" % camera)
    lines.append(LEVEL_CONFIG_EXTRA.get(name, ""))
    lines.append(daytime_config(name, list_name))
    lines.append("</config>\n")
    return "".join(lines)


# How far below the ground's outline the earth under it is drawn: below
# the lowest view of any level (the carp's pool, its frame down to -100, at
# zoom 0.85 sees down to -180).
BEDROCK_DEPTH = 200
# How far past the ground's ends the earth is drawn: out of the widest view
# of a camera at the edge of the widest world frame (160 + 141 units).
EDGE_REACH = 300


def bedrock(name, ground):
    """The earth under the ground's outline, drawn only, behind it: the same
    outline carried on down past its bottom edge (its convex pieces meet
    elsewhere, so no seam between the ground's pieces shows through)."""
    outline = ground_outline(name)
    bottom = min(y for _, y in outline) - BEDROCK_DEPTH
    # The outline is its bottom edge, then the surface from right to left;
    # at either end the earth runs on level out of the widest view.
    (left, _), (right, _) = outline[:2]
    points = ([(left - EDGE_REACH, bottom), (right + EDGE_REACH, bottom), (right + EDGE_REACH, outline[2][1])]
              + outline[2:] + [(left - EDGE_REACH, outline[-1][1])])
    return ["    <node name=\"bedrock\" layer=\"back01\">\n",
            "        <Path autoCenter=\"false\" points=\"%s\"/>\n"
            % ", ".join("%s %s" % (fmt(x), fmt(y)) for x, y in points),
            "        <FilledPathRenderer blendColor=\"%s\"/>\n" % colour(ground),
            "    </node>\n"]


# Levels whose ground is shaped by hand (cliffs, walls, banks): what rises
# above its lowest floor is drawn as rock.
# (The wind course's pit is a hollow in level ground: its walls stay earth.)
HAND_SHAPED_GROUNDS = {"test_flight", "test_pedestal", "sp_karst_waterfalls", "sp_karst_gaiss", "sp_karst_hole",
                       "sp_lakeside", "sp_carpDive", "sp_karst_subpeak"}


def rock_faces(name):
    """The rock of a hand-shaped ground: each stretch of its surface above the
    lowest floor, closed along that floor, drawn (not a body) over the ground's
    plain fill, so that cliffs and walls read as rock."""
    if name not in HAND_SHAPED_GROUNDS:
        return []
    outline = ground_outline(name)
    # The surface from right to left, between the two bottom corners' sides.
    surface = outline[2:]
    floor = min(y for _, y in surface)
    runs, run = [], []
    right, left = outline[1][0], outline[0][0]
    for i, (x, y) in enumerate(surface):
        if y > floor:
            if not run:
                if i == 0:
                    # Rock at the level's end runs on out of view as the earth does.
                    run.extend([(right + EDGE_REACH, floor), (right + EDGE_REACH, y)])
                else:
                    run.append(surface[i - 1])
            run.append((x, y))
        elif run:
            run.append((x, y))
            runs.append(run)
            run = []
    if run:
        run.extend([(left - EDGE_REACH, run[-1][1]), (left - EDGE_REACH, floor)])
        runs.append(run)
    lines = ["    <!-- The cliffs and walls of the ground, rock above its lowest floor. -->\n"]
    for index, run in enumerate(runs, start=1):
        lines.append("    <node name=\"rockFace%d\" layer=\"main\">\n" % index)
        lines.append("        <Path autoCenter=\"false\" points=\"%s\"/>\n"
                     % ", ".join("%s %s" % (fmt(x), fmt(y)) for x, y in [run[-1]] + run[:-1]))
        lines.append(ROCK_RENDERER)
        lines.append("    </node>\n")
    return lines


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
    lines.append("        <Box2dFixture shapeType=\"polygon\" friction=\"0.8\" collisionCategory=\"environment\" "
                 "collisionGroup=\"environment\"/>\n")
    lines.append("        <FilledPathRenderer blendColor=\"%s\"/>\n" % colour(ground))
    lines.append("    </node>\n")
    lines.extend(bedrock(name, ground))
    lines.extend(rock_faces(name))
    if name == "test_flight":
        lines.append("    <!-- The player's bird at its start, above the valley. -->\n")
        lines.append("    <node name=\"player1startPosition\" position=\"-60 0\"/>\n")
        lines.append("    <node name=\"hoopoe\" ref=\"player\" position=\"-60 0\"/>\n")
        lines.extend(flight_course())
        lines.extend(wind_riders())
        lines.extend(wind_hazard_trials())
    if name == "sp_forst_wind":
        lines.append("    <!-- The player's bird at the start of the course. -->\n")
        lines.append("    <node name=\"player1startPosition\" position=\"-110 0\"/>\n")
        lines.append("    <node name=\"hoopoe\" ref=\"player\" position=\"-110 0\"/>\n")
        lines.extend(wind_course())
    if name == "mainMenu":
        lines.append(front_end_objects())
    if set(modes) & ARENA_MODES:
        lines.append(arena_objects(name, modes))
    if "Ruridur" in modes:
        lines.append(petrify_objects(name))
    if name == "test_life":
        lines.extend(life_test_objects())
        lines.extend(edge_creature_objects(name))
    if name == "sp_karst_waterfalls":
        lines.extend(karst_waterfalls_objects())
    if name == "sp_karst_gaiss":
        lines.extend(gaiss_objects())
    if name == "sp_karst_hole":
        lines.extend(karst_hole_objects())
    if name == "sp_lakeside":
        lines.extend(lakeside_objects())
    if name == "sp_carpDive":
        lines.extend(carp_pool_objects())
    if name == "sp_karst_subpeak":
        lines.extend(subpeak_objects())
    if name in ("test_flight", "test_life"):
        lines.extend(sky_dive_objects())
    if name == "pathFinding":
        lines.extend(path_finding_objects())
    if name in CHARACTER_LEVELS:
        lines.extend(CHARACTER_LEVELS[name]())
    if name == "sp_karst_gorge":
        lines.extend(karst_gorge_objects(name))
    if name == "dropGorge":
        lines.extend(drop_gorge_objects(name))
    if name == "test_flight":
        lines.append("    <!-- Where a bird arrives from the exit of \"test_life\". -->\n")
        lines.append("    <node name=\"fromLife\" position=\"-60 10\"/>\n")
    lines.append(level_shard_objects(name))
    lines.extend(daytime_level_objects(name))
    if "Campaign" in modes:
        lines.append(campaign_objects(name))
    lines.extend(hazard_objects(name))
    if name == "ThanksForPlaying":
        lines.append("    <!-- The end of the campaign: its text from the language file. -->\n")
        lines.append("    <node name=\"thanks\" layer=\"UI\" position=\"960 600\">\n")
        lines.append("        <LocalizedLabel font=\"defaultFont\" centered=\"true\" text=\"thanksForPlaying\"/>\n")
        lines.append("    </node>\n")
    lines.append("</objects>\n")
    return "".join(lines)


def area(name, position, half, components, colour_rgba=None, extra="", layer_z=0, texture=None):
    """A static sensor box the player's bird can enter, with a trigger and the
    components given; drawn when a colour is given, as the texture stretched
    over it or else as a flat box."""
    x, y = position
    w, h = half
    lines = ["    <node name=\"%s\" layer=\"main\" position=\"%s %s\"%s>\n" % (name, fmt(x), fmt(y), extra),
             "        <Box2dBody bodyType=\"static\"/>\n",
             "        <Path points=\"%s %s, %s %s, %s %s, %s %s\"/>\n"
             % (fmt(-w), fmt(-h), fmt(w), fmt(-h), fmt(w), fmt(h), fmt(-w), fmt(h)),
             "        <Box2dFixture shapeType=\"polygon\" collisionCategory=\"environment\" collisionMask=\"player\"/>\n",
             "        <Trigger/>\n"]
    lines.extend("        %s\n" % c for c in components)
    if colour_rgba and texture:
        lines.append("        <SpriteRenderer texture=\"%s\" size=\"%s %s\" blendColor=\"%s\" layerZ=\"%d\"/>\n"
                     % (texture, fmt(2 * w), fmt(2 * h), colour_rgba, layer_z))
    elif colour_rgba:
        lines.append("        <RectRenderer size=\"%s %s\" blendColor=\"%s\" layerZ=\"%d\"/>\n"
                     % (fmt(2 * w), fmt(2 * h), colour_rgba, layer_z))
    lines.append("    </node>\n")
    return lines


# "sp_karst_waterfalls": a low western shore, a rock basin holding the lake,
# and the eastern cliff whose ledge the waterfall pours from.
KARST_BASIN = [(-140, -75), (140, -75), (140, 30), (95, 30), (88, -62), (60, -66), (-40, -66), (-50, -25),
               (-140, -25)]


KARST_WATERFALLS_RESOURCES = (
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    "<!-- Written by tools/data/make_levels.py. The karst lake's breeze:\n"
    "     forcegrids/sp_karst_waterfalls.bfg (tools/data/make_forcegrids.py), 160 x 80\n"
    "     points at cell size 2; its water, logs and reeds (tools/data/make_images.py). -->\n"
    "<resources>\n"
    "    <forcegrid name=\"karstWind\" cells=\"160 80\"/>\n"
    "    <texture name=\"waterBand\" filename=\"waterBand.png\"/>\n"
    "    <texture name=\"fallingWater\" filename=\"fallingWater.png\"/>\n"
    "    <texture name=\"log\" filename=\"log.png\"/>\n"
    "    <texture name=\"reeds\" filename=\"reeds.png\"/>\n"
    "    <!-- What the lake shows of the bodies passing through it. -->\n"
    "    <texture name=\"bubbles\" filename=\"bubbles.png\"/>\n"
    "    <texture name=\"droplets\" filename=\"droplets.png\"/>\n"
    "    <sound name=\"underwaterRush\" filename=\"rush.wav\" loop=\"true\"/>\n"
    "</resources>\n"
)


# "sp_karst_gaiss": a long flat ledge between a western and an eastern wall
# (a ram running on has somewhere to stop), with a hollow cut into the
# eastern wall just above the ledge.
GAISS_GROUND = [(-140, -75), (140, -75), (140, 40), (110, 40), (110, -10), (95, -10), (95, -20), (-130, -20),
                (-130, 40), (-140, 40)]
GAISS_LEDGE = -20
GAISS_PILE_X = -14


# The ram's and the old owl's sheets (make_images.py) and their bundles.
MAMMAL_RESOURCES = (
    "    <texture name=\"ram\" filename=\"ram.png\" cols=\"4\" rows=\"4\"/>\n"
    "    <animation name=\"ram\" bundle=\"ram\"/>\n"
    "    <texture name=\"elderOwl\" filename=\"elderOwl.png\" cols=\"4\" rows=\"2\"/>\n"
    "    <animation name=\"elderOwl\" bundle=\"elderOwl\"/>\n"
    "    <texture name=\"lux\" filename=\"lux.png\" cols=\"4\" rows=\"2\"/>\n"
    "    <animation name=\"lux\" bundle=\"lux\"/>\n"
)

# The ram's states: frame rate, the (keyframe index, frame of "ram") list,
# and whether it loops. The one-shot states end, which the state machine
# waits for; the others loop back to their first keyframe.
RAM_ANIMATIONS = [
    ("idle", 4, [(0, 0), (8, 1), (14, 0), (20, 0)], True),
    ("walk", 8, [(0, 2), (1, 3), (2, 4), (3, 5), (4, 2)], True),
    ("run", 10, [(0, 6), (1, 7), (2, 6)], True),
    ("buildupRam", 6, [(0, 8), (2, 9), (4, 8)], True),
    ("buildupJump", 10, [(0, 15), (2, 10), (3, 10)], False),
    ("jump", 8, [(0, 11), (1, 11)], True),
    ("fall", 8, [(0, 12), (1, 12)], True),
    ("liedown", 8, [(0, 15), (3, 13), (4, 13)], False),
    ("lie", 8, [(0, 13), (1, 13)], True),
    ("standup", 8, [(0, 15), (3, 0), (4, 0)], False),
    ("sitdown", 8, [(0, 15), (3, 14), (4, 14)], False),
    ("sit", 8, [(0, 14), (1, 14)], True),
    ("situp", 8, [(0, 15), (3, 0), (4, 0)], False),
]

# The old owl's four animations by the Elder's states (frames of "elderOwl"):
# asleep (breathing), waking, blinking and looking round.
ELDER_OWL_ANIMATIONS = [
    ("sleep", 2, [(0, 0), (3, 1), (6, 0)], True),
    ("wakeUp", 6, [(0, 2), (3, 4), (4, 2), (6, 3), (7, 3)], False),
    ("idle", 6, [(0, 3), (14, 4), (15, 3), (24, 4), (25, 3), (30, 3)], True),
    ("look", 4, [(0, 3), (2, 5), (5, 3), (6, 6), (9, 3), (10, 7), (11, 3), (12, 3)], True),
]


def sprite_bundle(comment, node, texture, animations):
    """A bundle of sprite animations, one per state, on one node."""
    lines = [HEADER, "<!-- Written by tools/data/make_levels.py. %s -->\n<animations>\n" % comment]
    for state, rate, keys, loops in animations:
        lines.append("    <animation nodeName=\"%s\" state=\"%s\" type=\"Sprite\" frameRate=\"%s\"%s>\n"
                     % (node, state, fmt(rate), " loopAt=\"0\"" if loops else ""))
        for index, frame in keys:
            lines.append("        <keyframe index=\"%d\" texture=\"%s\" frame=\"%d\"/>\n" % (index, texture, frame))
        lines.append("    </animation>\n")
    lines.append("</animations>\n")
    return "".join(lines)


def ram_bundle():
    return sprite_bundle("The ram's states on its \"body\": frames of \"ram\"; the\n"
                         "     one-shot states (lying down, standing up, sitting down and up, the\n"
                         "     crouch before a jump) end, the others loop.", "body", "ram", RAM_ANIMATIONS)


# The lux's states on its "body" (frames of "lux": 0 standing, 1 and 2 the
# stalking steps, 3 crouched, 4 leaping, 5 lying, 6 eating, 7 biting), as
# the ram's: the one-shot states end on their last keyframe.
LUX_ANIMATIONS = [
    ("idle", 4, [(0, 0), (1, 0)], True),
    ("walk", 5, [(0, 1), (1, 2), (2, 1)], True),
    ("run", 10, [(0, 1), (1, 2), (2, 1)], True),
    ("buildupRam", 4, [(0, 3), (1, 3)], True),
    ("buildupJump", 10, [(0, 3), (2, 3)], False),
    ("jump", 8, [(0, 4), (1, 4)], True),
    ("fall", 8, [(0, 4), (1, 4)], True),
    ("liedown", 8, [(0, 3), (3, 5), (4, 5)], False),
    ("lie", 8, [(0, 5), (1, 5)], True),
    ("standup", 8, [(0, 3), (3, 0), (4, 0)], False),
    ("sitdown", 8, [(0, 3), (3, 5), (4, 5)], False),
    ("sit", 8, [(0, 5), (1, 5)], True),
    ("situp", 8, [(0, 3), (3, 0), (4, 0)], False),
    ("eating", 4, [(0, 6), (1, 6)], True),
    ("biting", 10, [(0, 7), (3, 7), (4, 6)], False),
]


def lux_bundle():
    """The lux's bundle: its sprite by state on "body", and the bite's jerk
    of "body.head", played once: its end ends the state "biting"."""
    text = sprite_bundle("The lux's states on its \"body\": frames of \"lux\"; the\n"
                         "     one-shot states (lying down, standing up, the crouch before a jump,\n"
                         "     the bite) end, the others loop. \"body.head\" jerks once per bite.",
                         "body", "lux", LUX_ANIMATIONS)
    head = ("    <animation nodeName=\"body.head\" state=\"biting\" type=\"Transformation\" frameRate=\"10\">\n"
            "        <keyframe index=\"0\" position=\"0 0\"/>\n"
            "        <keyframe index=\"2\" position=\"0.3 -0.2\"/>\n"
            "        <keyframe index=\"4\" position=\"0 0\"/>\n"
            "    </animation>\n")
    return text.replace("</animations>\n", head + "</animations>\n")


def elder_owl_bundle():
    return sprite_bundle("The old owl's four animations by its state: asleep, waking,\n"
                         "     blinking and looking round (frames of \"elderOwl\").", "owlBody", "elderOwl",
                         ELDER_OWL_ANIMATIONS)


# The ground creatures whose skins play an animation bundle of their name;
# the others keep their pose in every state.
MAMMAL_BUNDLES = {"ram", "elderOwl", "fox", "lux"}


def mammal_rig(name, comment, skin, behaviour, children="", skin_at=(0, 0)):
    """A ground creature: body, main fixture, mirrored animation (its bundle
    has the template's name), posture, pilot, movement and state machine;
    its skin on the descendant "body" at skin_at, whose animator plays the
    states and ends the one-shot ones."""
    lines = ["    <!-- %s -->\n" % comment,
             "    <node templateName=\"%s\" layer=\"main\">\n" % name,
             "        <Box2dBody bodyType=\"dynamic\" usePostSolveEvent=\"true\" fixedRotation=\"true\"/>\n",
             "        <Path points=\"-2.2 -1.6, 2.2 -1.6, 2.2 1.2, -2.2 1.2\" autoCenter=\"false\"/>\n",
             "        <Box2dFixture name=\"main\" shapeType=\"polygon\" density=\"2\" friction=\"1\" "
             "collisionCategory=\"creature\" collisionMask=\"environment object\"/>\n",
             ("        <AnimationController bundleName=\"%s\" flipX=\"true\"/>\n" % name if name in MAMMAL_BUNDLES
              else "        <AnimationController flipX=\"true\"/>\n"),
             "        <NodeAnimator/>\n",
             "        <MammalPilot/>\n",
             "        <MammalMovement walkSpeed=\"14\"/>\n",
             "        <MammalStateMachine/>\n"]
    lines.extend("        %s\n" % c for c in behaviour)
    lines.append("        <node name=\"body\" position=\"%s %s\">\n" % (fmt(skin_at[0]), fmt(skin_at[1])))
    lines.append("            <NodeAnimator/>\n")
    lines.extend(skin)
    lines.append("        </node>\n")
    lines.append(children)
    lines.append("    </node>\n")
    return "".join(lines)


def mammal_templates():
    """The ram, which charges at whatever comes near, and the old owl, which
    sleeps in its hollow and wakes when a bird comes in."""
    # 64 x 48 texels at 8 x 6 units: the hooves on the fixture's foot.
    ram_skin = ["            <SpriteRenderer texture=\"ram\" frame=\"0\" size=\"8 6\" layerZ=\"2\"/>\n"]
    ram = mammal_rig("ram", "The ram: grazes on its ledge; turns on whatever comes near, lowers its head for\n"
                     "         2 s and charges, knocking away what meets its head.", ram_skin,
                     # Its two areas are sensors of its own body, each with its trigger.
                     ["<Box2dFixture name=\"noticeArea\" shapeType=\"polygon\" pathName=\"noticeOutline\" "
                      "sensor=\"true\" collisionCategory=\"creature\" collisionMask=\"player\"/>",
                      "<Trigger name=\"noticeAreaTrigger\" useSpecificFixture=\"noticeArea\"/>",
                      "<Box2dFixture name=\"hitArea\" shapeType=\"polygon\" pathName=\"hitOutline\" "
                      "sensor=\"true\" collisionCategory=\"creature\" collisionMask=\"player\"/>",
                      "<Trigger name=\"hitAreaTrigger\" useSpecificFixture=\"hitArea\"/>",
                      "<Ram/>"],
                     "        <node name=\"noticeOutline\">\n"
                     "            <Path points=\"-30 -4, 30 -4, 30 14, -30 14\" autoCenter=\"false\"/>\n"
                     "        </node>\n"
                     "        <node name=\"hitOutline\">\n"
                     "            <Path points=\"2 -1.5, 5 -1.5, 5 2.5, 2 2.5\" autoCenter=\"false\"/>\n"
                     "        </node>\n",
                     skin_at=(0.25, 1.15))
    owl = ("    <!-- The old owl: asleep in its hollow; a bird coming in wakes it, and it looks\n"
           "         round; it falls asleep again a while after the bird has gone. -->\n"
           "    <node templateName=\"elderOwl\" layer=\"main\">\n"
           "        <Box2dBody bodyType=\"static\"/>\n"
           "        <Path points=\"-7 -1, 7 -1, 7 9, -7 9\" autoCenter=\"false\"/>\n"
           "        <Box2dFixture shapeType=\"polygon\" sensor=\"true\" collisionCategory=\"creature\" "
           "collisionMask=\"player\"/>\n"
           "        <Trigger/>\n"
           "        <Elder/>\n"
           "        <AnimationController bundleName=\"elderOwl\" flipX=\"true\"/>\n"
           "        <node name=\"owlBody\" position=\"0 1.6\">\n"
           "            <NodeAnimator/>\n"
           "            <SpriteRenderer texture=\"elderOwl\" frame=\"0\" size=\"3.4 3.4\" layerZ=\"2\"/>\n"
           "        </node>\n"
           "    </node>\n")
    return ram + owl + lux_template()


def lux_template():
    """The lux: a lynx-like hunter on the mammal rig, its sprite (make_images.py,
    "lux") on "body", which plays its bundle by state; its grab (of the
    creature category) takes birds and fish; "body.head", where the sprite's
    head is, jerks once per bite and so ends it."""
    # 64 x 48 texels at 8 x 6 units, as the ram: the paws on the fixture's foot.
    skin = ["            <SpriteRenderer texture=\"lux\" frame=\"5\" size=\"8 6\" layerZ=\"2\"/>\n",
            "            <node name=\"head\" position=\"1.75 0.5\">\n",
            "                <NodeAnimator/>\n",
            "            </node>\n"]
    r = "3"
    return mammal_rig("lux", "The lux: sleeps at its home on the bank; fish leaping or a bird landing in its\n"
                      "         home wake it; it stalks, crouches, jumps, seizes its prey and bites it every\n"
                      "         second; with nothing left it walks home and lies down.", skin,
                      ["<Lux home=\"luxHome\"/>",
                       "<Box2dFixture name=\"grabberRadius\" shapeType=\"circle\" pathName=\"grabberReach\" "
                       "sensor=\"true\" density=\"0\" collisionCategory=\"creature\" collisionMask=\"player fish\"/>",
                       "<Trigger name=\"grabberTrigger\" useSpecificFixture=\"grabberRadius\"/>",
                       "<Box2dRevoluteJoint name=\"grabberJoint\"/>",
                       "<Grabber/>",
                       "<CreatureBrain/>"],
                      "        <node name=\"grabberReach\" position=\"2.5 0.5\">\n"
                      "            <Path points=\"%s 0, 0 %s, -%s 0, 0 -%s\"/>\n"
                      "        </node>\n"
                      "        <node name=\"grabAnchor\" position=\"3 0.8\"/>\n" % (r, r, r, r),
                      skin_at=(0.25, 1.15))


def gaiss_objects():
    """The ram on its long ledge, a rock pile walling in a shard west of it,
    the old owl in the hollow at the ledge's end, the bird at the western
    end."""
    lines = ["    <!-- The player's bird at its start. -->\n",
             "    <node name=\"player1startPosition\" position=\"-120 0\"/>\n",
             "    <node name=\"hoopoe\" ref=\"player\" position=\"-120 0\"/>\n",
             "    <node name=\"arrival\" position=\"-120 0\">\n",
             "        <node name=\"verticalOffsetPoint\" position=\"10 0\"/>\n",
             "    </node>\n",
             "    <!-- The ram grazing on the ledge. -->\n",
             "    <node name=\"ram\" ref=\"ram\" position=\"0 %s\"/>\n" % fmt(GAISS_LEDGE + 1.7),
             "    <!-- A rock pile west of the ram walling in a shard: a bird beyond it draws the\n"
             "         ram's charge, which bursts the pile and frees the shard. -->\n"]
    lines.extend(crushable_rock("rockPile", (GAISS_PILE_X, GAISS_LEDGE + 3), 3, ("pileShard",), top=0.5))
    lines.extend(["    <!-- The old owl asleep in the hollow. -->\n",
                  "    <node name=\"elderOwl\" ref=\"elderOwl\" position=\"102 %s\"/>\n" % fmt(GAISS_LEDGE + 10)])
    return lines


# The fox: its sheet (tools/data/make_images.py, "fox": 0 standing, 1 running,
# 2 sitting, 3 leaping, 4 a bush, 5 the den's mound) and its animation bundle.
FOX_RESOURCES = (
    "    <texture name=\"fox\" filename=\"fox.png\" cols=\"4\" rows=\"2\"/>\n"
    "    <animation name=\"fox\" bundle=\"fox\"/>\n"
)
# Where the fox holds a shard: the tip of its snout.
FOX_MOUTH = (3.0, 1.6)
# Its reach around the mouth; it searches with half of it.
FOX_REACH = 6


def fox_template():
    """The fox on the mammal rig, skinned as a red fox: its notice border
    "noticebordertrigger" (wide enough to span the level wherever the fox is,
    its top below the hollow's rim), its grabber with the reach around its mouth (the grabber's
    newest fixture, from which it measures) and the joint at the mouth."""
    mx, my = FOX_MOUTH
    r = FOX_REACH
    reach = "%s %s, %s %s, %s %s, %s %s" % (fmt(mx + r), fmt(my), fmt(mx), fmt(my + r), fmt(mx - r), fmt(my),
                                            fmt(mx), fmt(my - r))
    skin = ["            <node name=\"skin\" position=\"0 1.15\">\n",
            "                <SpriteRenderer texture=\"fox\" frame=\"0\" size=\"8 8\" layerZ=\"2\"/>\n",
            "                <NodeAnimator/>\n",
            "            </node>\n"]
    rig = mammal_rig("fox", "The fox: sits by its den; while a bird is in its hollow it runs to a shard lying\n"
                     "         in a bush, jumps at it when it lies close above, grabs it and carries it to\n"
                     "         the nearest bush, where both vanish to another bush; 3 s later it wanders\n"
                     "         off with the shard as if nobody were there, drops it and sits facing it.", skin,
                     ["<Box2dFixture name=\"noticeBorder\" shapeType=\"polygon\" pathName=\"noticeOutline\" "
                      "sensor=\"true\" collisionCategory=\"creature\" collisionMask=\"player\"/>",
                      "<Trigger name=\"noticebordertrigger\" useSpecificFixture=\"noticeBorder\"/>",
                      "<Box2dFixture name=\"grabberRadius\" shapeType=\"circle\" pathName=\"grabberReach\" "
                      "sensor=\"true\" density=\"0\" collisionCategory=\"sensor\" collisionMask=\"shard\"/>",
                      "<Trigger name=\"grabberTrigger\" useSpecificFixture=\"grabberRadius\"/>",
                      "<Box2dRevoluteJoint name=\"grabberJoint\"/>",
                      "<Grabber/>",
                      "<Fox/>"],
                     "        <node name=\"noticeOutline\">\n"
                     "            <Path points=\"-300 -40, 300 -40, 300 38, -300 38\" autoCenter=\"false\"/>\n"
                     "        </node>\n"
                     "        <node name=\"grabberReach\">\n"
                     "            <Path points=\"%s\" autoCenter=\"false\"/>\n"
                     "        </node>\n"
                     "        <node name=\"grabAnchor\" position=\"%s %s\"/>\n" % (reach, fmt(mx), fmt(my)))
    rig = rig.replace("<AnimationController flipX=\"true\"/>", "<AnimationController flipX=\"true\" bundleName=\"fox\"/>")
    # A strong leap: a shard on a shelf lies a body's height above it.
    return rig.replace("<MammalMovement walkSpeed=\"14\"/>", "<MammalMovement walkSpeed=\"14\" jumpImpulse=\"12\"/>")


# The fox's frames by state on its skin, and the seated pose of its body.
FOX_FRAMES = [("idle", 0), ("walk", 0), ("buildupJump", 0), ("jump", 3), ("fall", 3), ("sitdown", 2), ("sit", 2),
              ("situp", 0)]


def fox_bundle():
    """The animation bundle "fox": the skin's frame by state (running
    alternates two), and the body lowering as it sits down and rising as it
    sits up, each played once: they end the one-shot states."""
    lines = [HEADER, "<!-- Written by tools/data/make_levels.py. The fox by node and state: \"body.skin\"\n"
             "     shows the state's frame of \"fox\" (0 standing, 1 running, 2 sitting, 3 leaping);\n"
             "     \"body\" sits down and up once (30 frames per second). -->\n<animations>\n"]
    for state, frame in FOX_FRAMES:
        lines.append("    <animation nodeName=\"body.skin\" state=\"%s\" type=\"Sprite\">\n" % state)
        lines.append("        <keyframe index=\"0\" frame=\"%d\"/>\n" % frame)
        lines.append("        <keyframe index=\"1\" frame=\"%d\"/>\n" % frame)
        lines.append("    </animation>\n")
    lines.append("    <animation nodeName=\"body.skin\" state=\"run\" type=\"Sprite\" loopAt=\"0\">\n")
    for index, frame in ((0, 1), (4, 0), (8, 1)):
        lines.append("        <keyframe index=\"%d\" frame=\"%d\"/>\n" % (index, frame))
    lines.append("    </animation>\n")
    for state, start, end in (("sitdown", "0 0", "0 -0.3"), ("sit", "0 -0.3", "0 -0.3"), ("situp", "0 -0.3", "0 0")):
        lines.append("    <animation nodeName=\"body\" state=\"%s\" type=\"Transformation\">\n" % state)
        lines.append("        <keyframe index=\"0\" position=\"%s\"/>\n" % start)
        lines.append("        <keyframe index=\"%d\" position=\"%s\"/>\n" % (1 if state == "sit" else 9, end))
        lines.append("    </animation>\n")
    lines.append("</animations>\n")
    return "".join(lines)


# "sp_karst_hole": a hollow between two rock walls, its floor at -30, with a
# low shelf in it that ramps lead up to from both sides (a fox jumping at a
# wall only slides down it); the way on lies high on the right.
KARST_HOLE_FLOOR = -30
KARST_HOLE_SHELF = (26, 40, -25)
KARST_HOLE_GROUND = [(-140, -75), (140, -75), (140, 25), (100, 25), (88, KARST_HOLE_FLOOR),
                     (KARST_HOLE_SHELF[1] + 8, KARST_HOLE_FLOOR), (KARST_HOLE_SHELF[1], KARST_HOLE_SHELF[2]),
                     (KARST_HOLE_SHELF[0], KARST_HOLE_SHELF[2]), (KARST_HOLE_SHELF[0] - 8, KARST_HOLE_FLOOR),
                     (-70, KARST_HOLE_FLOOR), (-82, 15), (-140, 15)]
# The bushes in pool order: (name, x, ground height, the shard lying in it or
# None). The fox goes for the shard of the last bush that has one.
KARST_HOLE_BUSHES = [("bushWest", -55, KARST_HOLE_FLOOR, "shardWest"),
                     ("bushShelf", 33, KARST_HOLE_SHELF[2], "shardShelf"),
                     ("bushDen", -6, KARST_HOLE_FLOOR, None)]
# The fox sits by its den, the bush "bushDen" the nearest.
KARST_HOLE_FOX = (2, KARST_HOLE_FLOOR + 1.6)


def karst_hole_objects():
    """The bird on the western rim, the three bushes of the fox holes (their
    triggers touched by shards only), two of them holding one of the area's
    shards each, the den's mound and the fox sitting by it."""
    lines = ["    <!-- The player's bird at its start, on the western rim. -->\n",
             "    <node name=\"player1startPosition\" position=\"-120 20\"/>\n",
             "    <node name=\"hoopoe\" ref=\"player\" position=\"-120 20\"/>\n",
             "    <node name=\"arrival\" position=\"-120 20\">\n",
             "        <node name=\"verticalOffsetPoint\" position=\"10 0\"/>\n",
             "    </node>\n",
             "    <!-- The fox holes: bushes whose triggers only shards touch. -->\n"]
    for name, x, ground, shard in KARST_HOLE_BUSHES:
        y = ground + 3
        lines.append("    <node name=\"%s\" layer=\"main\" position=\"%s %s\">\n" % (name, fmt(x), fmt(y)))
        lines.append("        <Box2dBody bodyType=\"static\"/>\n")
        lines.append("        <Path points=\"-2.5 -3.5, 2.5 -3.5, 2.5 3.5, -2.5 3.5\"/>\n")
        lines.append("        <Box2dFixture shapeType=\"polygon\" sensor=\"true\" collisionCategory=\"sensor\" "
                     "collisionMask=\"shard\"/>\n")
        lines.append("        <Trigger/>\n")
        lines.append("        <FoxHole/>\n")
        lines.append("        <SpriteRenderer texture=\"fox\" frame=\"4\" size=\"9 9\" layerZ=\"4\"/>\n")
        lines.append("    </node>\n")
    lines.append("    <!-- Two of the area's shards, each in its bush. -->\n")
    for name, x, ground, shard in KARST_HOLE_BUSHES:
        if shard:
            lines.append("    <node name=\"%s\" ref=\"shard\" position=\"%s %s\"/>\n" % (shard, fmt(x), fmt(ground + 3)))
    fx, fy = KARST_HOLE_FOX
    lines.append("    <!-- The den, and the fox sitting by it. -->\n")
    lines.append("    <node name=\"den\" layer=\"main\" position=\"%s %s\">\n" % (fmt(fx + 8), fmt(KARST_HOLE_FLOOR + 1)))
    lines.append("        <SpriteRenderer texture=\"fox\" frame=\"5\" size=\"10 10\" layerZ=\"1\"/>\n")
    lines.append("    </node>\n")
    lines.append("    <node name=\"fox\" ref=\"fox\" position=\"%s %s\"/>\n" % (fmt(fx), fmt(fy)))
    return lines


def karst_waterfalls_objects():
    """The lake in its basin, the waterfall from the eastern ledge into it,
    three floating logs and a reed bed on the western shore."""
    lines = ["    <!-- The player's bird above the western shore. -->\n",
             "    <node name=\"player1startPosition\" position=\"-110 0\"/>\n",
             "    <node name=\"hoopoe\" ref=\"player\" position=\"-110 0\"/>\n",
             "    <!-- A breeze blowing west above the lake and the shore. -->\n",
             "    <node name=\"forceGrid\">\n",
             "        <ForceGrid cellSize=\"2\" resourceName=\"karstWind\"/>\n",
             "    </node>\n",
             "    <!-- The lake: its top is the surface (-22), 40 deep. -->\n",
             "    <node name=\"lake\" layer=\"main\" position=\"20 -44\">\n",
             "        <Box2dBody bodyType=\"static\"/>\n",
             "        <Path points=\"-70 -22, 70 -22, 70 22, -70 22\"/>\n",
             "        <Box2dFixture shapeType=\"polygon\" sensor=\"true\" collisionCategory=\"water\"/>\n",
             "        <Trigger/>\n",
             "        <Water/>\n",
             "        <SpriteRenderer texture=\"waterBand\" size=\"140 44\" layerZ=\"3\" "
             "blendColor=\"1 1 1 0.8\"/>\n",
             "    </node>\n",
             "    <!-- The waterfall from the ledge into the lake: it pushes down. -->\n",
             "    <node name=\"waterfall\" layer=\"main\" position=\"81 2\">\n",
             "        <Box2dBody bodyType=\"static\"/>\n",
             "        <Path points=\"-5 -30, 5 -30, 5 28, -5 28\"/>\n",
             "        <Box2dFixture shapeType=\"polygon\" sensor=\"true\" collisionCategory=\"water\"/>\n",
             "        <Trigger/>\n",
             "        <Water isWaterfall=\"true\" waterfallForce=\"0 -100\"/>\n",
             "        <SpriteRenderer texture=\"fallingWater\" size=\"10 58\" layerZ=\"3\" "
             "blendColor=\"1 1 1 0.85\"/>\n",
             "    </node>\n",
             "    <!-- Three logs that float and turn level. -->\n"]
    for index, (x, angle) in enumerate(((-20, 0.5), (10, -0.8), (40, 1.2)), start=1):
        lines.extend([
            "    <node name=\"log%d\" layer=\"main\" position=\"%s -12\" rotation=\"%s\">\n" % (index, fmt(x), fmt(angle)),
            "        <Box2dBody bodyType=\"dynamic\"/>\n",
            "        <Path points=\"-6 -1, 6 -1, 6 1, -6 1\"/>\n",
            "        <Box2dFixture shapeType=\"polygon\" density=\"0.6\" friction=\"0.6\" "
            "collisionCategory=\"object\"/>\n",
            "        <Buoyancy alignRotation=\"true\"/>\n",
            "        <SpriteRenderer texture=\"log\" size=\"12 2\" layerZ=\"2\"/>\n",
            "    </node>\n"])
    lines.append("    <!-- A reed bed on the western shore: it brakes whatever rushes through, a\n"
                 "         heavy bird hard. -->\n")
    lines.extend(area("reeds", (-85, -14), (18, 11), ["<SlowDownIntruder dampFactor=\"60\"/>",
                                                        "<SpriteRenderer texture=\"reeds\" size=\"36 22\" "
                                                        "layerZ=\"4\"/>"]))
    return lines


# "sp_lakeside": low shores either side of a long lake, its bed 40 below the
# surface (-26).
LAKESIDE_BASIN = [(-140, -75), (140, -75), (140, -20), (112, -20), (104, -66), (-104, -66), (-112, -20),
                  (-140, -20)]
LAKESIDE_MINNOWS = ((-80, -36), (-60, -44), (-30, -38), (5, -48), (40, -40), (75, -46))
LAKESIDE_PERCHES = ((-55, -52), (-15, -42), (30, -54), (60, -38))
LAKESIDE_STONES = ((-40, -62, 5, 4), (20, -61, 4, 5), (70, -60, 6, 6))


def lakeside_objects():
    """A long lake between two shores with stones on its bed and reeds at its
    western end; six minnows and four perches in it."""
    lines = ["    <!-- The player's bird above the western shore. -->\n",
             "    <node name=\"player1startPosition\" position=\"-120 0\"/>\n",
             "    <node name=\"hoopoe\" ref=\"player\" position=\"-120 0\"/>\n",
             "    <!-- The lake: its top is the surface (-26), 40 deep. -->\n",
             "    <node name=\"lake\" layer=\"main\" position=\"0 -46\">\n",
             "        <Box2dBody bodyType=\"static\"/>\n",
             "        <Path points=\"-106 -20, 106 -20, 106 20, -106 20\"/>\n",
             "        <Box2dFixture shapeType=\"polygon\" sensor=\"true\" collisionCategory=\"water\"/>\n",
             "        <Trigger/>\n",
             "        <Water/>\n",
             "        <SpriteRenderer texture=\"waterBand\" size=\"212 40\" layerZ=\"3\" "
             "blendColor=\"1 1 1 0.7\"/>\n",
             "    </node>\n",
             "    <!-- The lake bed's picture over the ground's floor below the water (the\n"
             "         ground's outline is its body). -->\n",
             "    <node name=\"lakeBed\" layer=\"main\" position=\"0 -70.5\">\n",
             "        <SpriteRenderer texture=\"lakeBed\" size=\"208 9\" layerZ=\"1\"/>\n",
             "    </node>\n",
             "    <!-- Stones on the lake bed: the fish turn at them. -->\n"]
    for index, (x, y, w, h) in enumerate(LAKESIDE_STONES, start=1):
        lines.extend([
            "    <node name=\"stone%d\" layer=\"main\" position=\"%s %s\">\n" % (index, fmt(x), fmt(y)),
            "        <Box2dBody bodyType=\"static\"/>\n",
            "        <Path points=\"%s 0, 0 %s, %s 0, 0 %s\"/>\n" % (fmt(w), fmt(h), fmt(-w), fmt(-h)),
            "        <Box2dFixture shapeType=\"polygon\" friction=\"0.6\" collisionCategory=\"environment\"/>\n",
            "        <SpriteRenderer texture=\"lakeStone\" size=\"%s %s\" layerZ=\"2\"/>\n" % (fmt(2 * w), fmt(2 * h)),
            "    </node>\n"])
    lines.append("    <!-- Reeds at the western end: they brake whatever rushes through. -->\n")
    lines.extend(area("reeds", (-92, -34), (10, 10), ["<SlowDownIntruder dampFactor=\"60\"/>",
                                                      "<SpriteRenderer texture=\"reeds\" size=\"20 20\" "
                                                      "layerZ=\"4\"/>"]))
    lines.extend(kingfisher_perch_lines())
    lines.append("    <!-- The fish. -->\n")
    for index, (x, y) in enumerate(LAKESIDE_MINNOWS, start=1):
        lines.append("    <node name=\"minnow%d\" ref=\"minnow\" position=\"%s %s\"/>\n" % (index, fmt(x), fmt(y)))
    for index, (x, y) in enumerate(LAKESIDE_PERCHES, start=1):
        lines.append("    <node name=\"perch%d\" ref=\"perch\" position=\"%s %s\"/>\n" % (index, fmt(x), fmt(y)))
    return lines


# "sp_carpDive": a deep pool between two banks, its surface at -10 and its
# floor at -88, with a rock shelf on either wall.
CARP_POOL_GROUND = [(-140, -110), (140, -110), (140, 0), (60, 0), (58, -90), (-58, -90), (-60, 0), (-140, 0)]
CARP_POOL_SURFACE = -10
CARP_POOL_FLOOR = -88


def carp_pool_objects():
    """The path finders' grid, the pool with its shelves, the player's bird on
    the western bank and the big carp roaming in the pool."""
    depth = CARP_POOL_SURFACE - CARP_POOL_FLOOR
    lines = ["    <!-- The path finders' grid over the pool: the carp plans its dives in it. -->\n",
             "    <node name=\"collisionGrid\">\n",
             "        <CollisionGrid cellSize=\"2\"/>\n",
             "        <AStar/>\n",
             "    </node>\n",
             "    <!-- The player's bird on the western bank. -->\n",
             "    <node name=\"player1startPosition\" position=\"-75 6\"/>\n",
             "    <node name=\"hoopoe\" ref=\"player\" position=\"-75 6\"/>\n",
             "    <!-- The pool: its top is the surface (%d), %d deep. -->\n" % (CARP_POOL_SURFACE, depth),
             "    <node name=\"pool\" layer=\"main\" position=\"0 %s\">\n" % fmt(CARP_POOL_SURFACE - depth / 2.0),
             "        <Box2dBody bodyType=\"static\"/>\n",
             "        <Path points=\"-59 %s, 59 %s, 59 %s, -59 %s\"/>\n"
             % (fmt(-depth / 2.0), fmt(-depth / 2.0), fmt(depth / 2.0), fmt(depth / 2.0)),
             "        <Box2dFixture shapeType=\"polygon\" sensor=\"true\" collisionCategory=\"water\"/>\n",
             "        <Trigger/>\n",
             "        <Water/>\n",
             "        <SpriteRenderer texture=\"waterBand\" size=\"118 %s\" layerZ=\"3\" blendColor=\"1 1 1 0.7\"/>\n"
             % fmt(depth),
             "    </node>\n",
             "    <!-- Rock shelves on the walls: the carp turns at them and lifts its targets\n"
             "         out of them. -->\n"]
    lines.extend(rock("shelfWest", [(-10, -3), (10, -3), (10, 3), (-10, 3)], (-48, -45)))
    lines.extend(rock("shelfEast", [(-12, -3), (12, -3), (12, 3), (-12, 3)], (46, -66)))
    lines.append("    <!-- The big carp, roaming the middle of the pool. -->\n")
    lines.append("    <node name=\"carp\" ref=\"carp\" position=\"0 -30\"/>\n")
    return lines


# The kingfisher's perch: a post above the lake; its area spans the water
# below it, from the surface (-26) to the bed (-66), 24 either side.
KINGFISHER_PERCH_AT = (40, -6)


def kingfisher_perch_lines():
    x, y = KINGFISHER_PERCH_AT
    top, bottom = -26 - y, -66 - y
    return ["    <!-- The path finders' grid over the lake: the kingfisher plans its flights in it. -->\n",
            "    <node name=\"collisionGrid\">\n",
            "        <CollisionGrid cellSize=\"2\"/>\n",
            "        <AStar/>\n",
            "    </node>\n",
            "    <!-- The kingfisher's perch: fish swimming in the water below it are its intruders. -->\n",
            "    <node name=\"kingfisherPerch\" layer=\"main\" position=\"%s %s\">\n" % (fmt(x), fmt(y)),
            "        <Box2dBody bodyType=\"static\"/>\n",
            "        <Path points=\"-24 %s, 24 %s, 24 %s, -24 %s\" autoCenter=\"false\"/>\n"
            % (fmt(bottom), fmt(bottom), fmt(top), fmt(top)),
            "        <Box2dFixture shapeType=\"polygon\" sensor=\"true\" collisionCategory=\"creature\" "
            "collisionMask=\"fish\"/>\n",
            "        <Trigger/>\n",
            "        <Housing/>\n",
            "        <node name=\"post\" position=\"0 -12\">\n",
            "            <RectRenderer size=\"1.2 26\" blendColor=\"0.4 0.28 0.18 1\" layerZ=\"0\"/>\n",
            "        </node>\n",
            "    </node>\n",
            "    <!-- The kingfisher on its perch. -->\n",
            "    <node name=\"kingfisher\" ref=\"kingfisher\" position=\"%s %s\"/>\n" % (fmt(x), fmt(y + 2)),
            ]


# "sp_karst_subpeak": a hollow between two banks (top -20) with a pond in it,
# its surface at -26 and its floor at -40.
SUBPEAK_HOLLOW = [(-140, -75), (140, -75), (140, -20), (60, -20), (40, -40), (-40, -40), (-60, -20), (-140, -20)]
SUBPEAK_MINNOWS = ((-25, -33), (5, -35), (25, -32))
SUBPEAK_PERCHES = ((-10, -36), (15, -30))


def subpeak_objects():
    """The pond in the hollow with its fish, the lux asleep on the western bank
    and its home, a trigger over the bank and the pond's edge; the player's
    bird high above the eastern bank."""
    lines = ["    <!-- The player's bird at its start. -->\n",
             "    <node name=\"player1startPosition\" position=\"110 0\"/>\n",
             "    <node name=\"hoopoe\" ref=\"player\" position=\"110 0\"/>\n",
             "    <node name=\"arrival\" position=\"110 0\">\n",
             "        <node name=\"verticalOffsetPoint\" position=\"-10 0\"/>\n",
             "    </node>\n",
             "    <!-- The pond: its top is the surface (-26), 14 deep. -->\n",
             "    <node name=\"pond\" layer=\"main\" position=\"0 -33\">\n",
             "        <Box2dBody bodyType=\"static\"/>\n",
             "        <Path points=\"-48 -7, 48 -7, 48 7, -48 7\"/>\n",
             "        <Box2dFixture shapeType=\"polygon\" sensor=\"true\" collisionCategory=\"water\"/>\n",
             "        <Trigger/>\n",
             "        <Water/>\n",
             "        <SpriteRenderer texture=\"waterBand\" size=\"96 14\" layerZ=\"3\" blendColor=\"1 1 1 0.7\"/>\n",
             "    </node>\n",
             "    <!-- The lux's home: the western bank and the pond's edge; fish and birds in it\n"
             "         wake the lux. -->\n",
             "    <node name=\"luxHome\" layer=\"main\" position=\"-75 -20\">\n",
             "        <Box2dBody bodyType=\"static\"/>\n",
             "        <Path points=\"-30 -20, 55 -20, 55 25, -30 25\" autoCenter=\"false\"/>\n",
             "        <Box2dFixture shapeType=\"polygon\" sensor=\"true\" collisionCategory=\"creature\" "
             "collisionMask=\"player fish\"/>\n",
             "        <Trigger/>\n",
             "    </node>\n",
             "    <!-- The lux asleep on the bank. -->\n",
             "    <node name=\"lux\" ref=\"lux\" position=\"-75 -18\"/>\n",
             "    <!-- The fish. -->\n"]
    for index, (x, y) in enumerate(SUBPEAK_MINNOWS, start=1):
        lines.append("    <node name=\"minnow%d\" ref=\"minnow\" position=\"%s %s\"/>\n" % (index, fmt(x), fmt(y)))
    for index, (x, y) in enumerate(SUBPEAK_PERCHES, start=1):
        lines.append("    <node name=\"perch%d\" ref=\"perch\" position=\"%s %s\"/>\n" % (index, fmt(x), fmt(y)))
    return lines


def life_test_objects():
    """Player life in "test_life": three spawn points in a row (the first is
    current, touching another makes it so), a rock wall to crash into, a
    teleporter pair and the exit into "test_flight"."""
    lines = ["    <!-- Checkpoints: a row of cressets hung in the air, the first the start point. The\n"
             "         bird starts and comes back 25 above the current one (there is no start node). -->\n"]
    lines.extend(cressets("test_life", (-90, -55, -20), first=["<SpawnPoint isStartPoint=\"true\"/>"], y=-20))
    lines.append("    <!-- The beacon on its stone near the start, hung clear above the pool. Lit, it\n"
                 "         burns 20 s; its torch follows its fire through the two callbacks. -->\n")
    lines.append("    <node name=\"torchSpawnStone\" ref=\"beaconStone\" position=\"-108 24\"/>\n")
    lines.append("    <node name=\"beacon\" ref=\"beacon\" position=\"-108 18\">\n")
    lines.append("        <Burnable burningDuration=\"20\"/>\n")
    lines.append("        <EventPropertyCallback component=\"Torch\" property=\"ignite\" event=\"onIgnition\"/>\n")
    lines.append("        <EventPropertyCallback component=\"Torch\" property=\"extinguish\" "
                 "event=\"onExtinction\"/>\n")
    lines.append("    </node>\n")
    lines.append("    <!-- The player's bird, placed at the start cresset when the level starts. -->\n")
    lines.append("    <node name=\"hoopoe\" ref=\"player\" position=\"-90 5\"/>\n")
    lines.append("    <!-- A rock wall to fly into: feathers, dust and a knock. -->\n")
    lines.append("    <node name=\"rockWall\" layer=\"main\" position=\"40 -5\">\n")
    lines.append("        <Box2dBody bodyType=\"static\"/>\n")
    lines.append("        <Path points=\"-4 -40, 4 -40, 4 30, -4 30\"/>\n")
    lines.append("        <Box2dFixture shapeType=\"polygon\" friction=\"0.8\" collisionCategory=\"environment\"/>\n")
    lines.append("        <FilledPathRenderer blendColor=\"0.45 0.42 0.4 1\"/>\n")
    lines.append("    </node>\n")
    lines.append("    <!-- A teleporter pair high up: each sends the bird, and the shard it holds, to\n"
                 "         the landing under the other. -->\n")
    lines.extend(area("teleporterA", (-60, 40), (5, 5), ["<Teleporter destinationNode=\"landingB\"/>"],
                      "0.5 0.3 0.9 0.7"))
    lines.extend(area("teleporterB", (75, 40), (5, 5), ["<Teleporter destinationNode=\"landingA\"/>"],
                      "0.5 0.3 0.9 0.7"))
    lines.append("    <node name=\"landingA\" position=\"-60 27\"/>\n")
    lines.append("    <node name=\"landingB\" position=\"75 27\"/>\n")
    lines.extend(life_water_and_seed())
    lines.extend(life_hazards())
    lines.append("    <!-- The exit beyond the wall, into \"test_flight\" at its node \"fromLife\". -->\n")
    lines.extend(area("exitToFlight", (100, 0), (8, 20),
                      ["<LoadLevel levelName=\"test_flight\" targetTriggerName=\"fromLife\"/>"], **EXIT_LOOK))
    lines.extend(straw_dummies())
    lines.extend(dry_meadow("test_life"))
    return lines


# The dry meadow of "test_life": 60 tufts along the ground from the pool's
# edge to the rock wall, close enough that each one's fire reaches only its
# neighbours.
MEADOW_FIRST_X = -98
MEADOW_STEP = 2.25
MEADOW_TUFTS = 60


def dry_meadow(name):
    """A row of dry grass tufts: each burns 1.5 s, its fire (a cresset's,
    which follows its Burnable) sets its neighbours alight, it blackens and
    smokes while it burns and is gone when its fire dies. A tuft is a body
    the grass and the beacon's fire see and nothing else touches; it floats
    where it stands, since two resting bodies never meet in the physics."""
    lines = ["    <!-- A dry meadow: the burning beacon carried into the first tuft sets the row\n"
             "         alight; each tuft blackens, smokes and is gone when it has burnt out. -->\n"]
    for index in range(1, MEADOW_TUFTS + 1):
        x = MEADOW_FIRST_X + (index - 1) * MEADOW_STEP
        lines.extend([
            "    <node name=\"tuft%d\" layer=\"main\" position=\"%s %s\">\n"
            % (index, fmt(x), fmt(round(surface_y(name, x) + 1.3, 3))),
            "        <Box2dBody bodyType=\"dynamic\" gravityScale=\"0\" angularDamping=\"1\"/>\n",
            "        <Path points=\"0.3 0, 0 0.3, -0.3 0, 0 -0.3\"/>\n",
            "        <Box2dFixture shapeType=\"circle\" density=\"1\" collisionCategory=\"object\" "
            "collisionMask=\"object beacon\"/>\n",
            "        <Box2dFixture name=\"fireFixture\" shapeType=\"circle\" pathName=\"fireOutline\" sensor=\"true\" "
            "collisionCategory=\"object\" collisionMask=\"object\"/>\n",
            "        <Burnable burningDuration=\"1.5\"/>\n",
            "        <Trigger name=\"fireTrigger\" useSpecificFixture=\"fireFixture\" sendStayEvent=\"true\"/>\n",
            "        <Cresset burnedBlendColor=\"0.1 0.1 0.1 1\"/>\n",
            "        <BurnEffect/>\n",
            "        <DestroyedByFire/>\n",
            "        <SpriteRenderer texture=\"grassTuft\" size=\"3 3\" blendColor=\"0.9 0.75 0.42 1\" layerZ=\"1\"/>\n",
            "        <node name=\"fireOutline\">\n",
            "            <Path points=\"2.6 0, 0 2.6, -2.6 0, 0 -2.6\"/>\n",
            "        </node>\n",
            burst("fireEffect", "birdFeather",
                  "enabled=\"false\" emissionRate=\"12\" lifetime=\"0.5\" angle=\"90\" angleRange=\"30\" "
                  "speed=\"4\" scale=\"0.8 0.8\" color=\"1 0.5 0.12 1\" needsCamera=\"false\""),
            burst("smokeEffect", "birdDust",
                  "enabled=\"false\" emissionRate=\"4\" lifetime=\"1.2\" angle=\"90\" angleRange=\"20\" "
                  "speed=\"3\" scale=\"1.5 1.5\" color=\"0.3 0.3 0.3 0.5\" needsCamera=\"false\""),
            "    </node>\n"])
    return lines


# Everything a straw dummy meets: every collision category of the global
# configuration. Named, since the burn look's reset puts back the mask the
# fixture was given, and a fixture given none would then meet nothing.
DUMMY_MASK = "environment player object creature sensor pickup water beacon shard fish"


def straw_dummies():
    """A row of straw dummies floating right of the bird's start: a dash
    that hits one stuns it and knocks it away."""
    lines = ["    <!-- Straw dummies to dash into: each is knocked away from the bird. -->\n"]
    for index, x in enumerate((-80, -75, -70, -65), start=1):
        lines.append("    <node name=\"dummy%d\" layer=\"main\" position=\"%d 5\">\n" % (index, x))
        lines.append("        <Box2dBody bodyType=\"dynamic\" gravityScale=\"0\" linearDamping=\"1.5\" "
                     "angularDamping=\"1\"/>\n")
        lines.append("        <Path points=\"-1.2 -3, 1.2 -3, 1.2 3, -1.2 3\"/>\n")
        lines.append("        <Box2dFixture shapeType=\"polygon\" density=\"0.5\" friction=\"0.6\" "
                     "collisionCategory=\"creature\" collisionMask=\"%s\"/>\n" % DUMMY_MASK)
        lines.append("        <Stunnable hitImpulse=\"30\"/>\n")
        lines.append("        <FilledPathRenderer blendColor=\"0.85 0.72 0.35 1\"/>\n")
        lines.extend(dummy_burn_lines())
        lines.append("    </node>\n")
    return lines


def dummy_burn_lines():
    """Straw burns: a dummy caught by fire turns dark, smokes and spins until
    it goes out."""
    return ["        <Burnable burningDuration=\"4\"/>\n",
            "        <BurnEffect/>\n",
            burst("fireEffect", "birdFeather",
                  "enabled=\"false\" emissionRate=\"30\" lifetime=\"0.6\" angle=\"90\" angleRange=\"30\" "
                  "speed=\"6\" scale=\"1 1\" color=\"1 0.5 0.12 1\" needsCamera=\"false\""),
            burst("smokeEffect", "birdDust",
                  "enabled=\"false\" emissionRate=\"8\" lifetime=\"1.5\" angle=\"90\" angleRange=\"20\" "
                  "speed=\"4\" scale=\"2.5 2.5\" color=\"0.3 0.3 0.3 0.5\" needsCamera=\"false\"", " rotate=\"true\"")]


def life_hazards():
    """Hurt and healing in "test_life": a thorn bush that knocks the bird back
    and takes a heart through the stun, a bramble patch that takes a heart
    once per touch, a warm spring that gives one back each second, and a
    shard to carry into them."""
    octagon = ", ".join("%s %s" % (fmt(5 * math.cos(math.pi * k / 4 + math.pi / 8)),
                                   fmt(5 * math.sin(math.pi * k / 4 + math.pi / 8))) for k in range(8))
    lines = ["    <!-- A thorn bush: flown into, the bird is thrown back spinning and loses a heart. -->\n",
             "    <node name=\"thornBush\" layer=\"main\" position=\"10 12\">\n",
             "        <Box2dBody bodyType=\"static\" usePostSolveEvent=\"true\"/>\n",
             "        <Path points=\"%s\"/>\n" % octagon,
             "        <Box2dFixture shapeType=\"polygon\" friction=\"0.5\" collisionCategory=\"environment\"/>\n",
             "        <DecreaseHealth stunning=\"true\"/>\n",
             "        <FilledPathRenderer blendColor=\"0.2 0.35 0.15 1\"/>\n",
             "    </node>\n",
             "    <!-- A bramble patch: brushing it costs a heart, once per touch. -->\n",
             "    <node name=\"bramblePatch\" layer=\"main\" position=\"-35 12\">\n",
             "        <Box2dBody bodyType=\"static\" usePostSolveEvent=\"true\"/>\n",
             "        <Path points=\"-6 -2, 6 -2, 6 2, -6 2\"/>\n",
             "        <Box2dFixture shapeType=\"polygon\" friction=\"0.5\" collisionCategory=\"environment\"/>\n",
             "        <DecreaseHealth/>\n",
             "        <FilledPathRenderer blendColor=\"0.45 0.25 0.3 1\"/>\n",
             "    </node>\n",
             "    <!-- A warm spring: a heart back each second spent in it, up to three. -->\n"]
    lines.extend(area("warmSpring", (-10, 35), (6, 5), ["<HealingZone healingInterval=\"1\"/>"], "1 0.6 0.3 0.5"))
    lines.append("    <!-- A shard on a ledge by the near teleporter, to carry through it or into the\n"
                 "         hazards. -->\n")
    lines.extend(rock("gateLedge", [(-6, -1), (6, -1), (6, 1), (-6, 1)], (-72, 32)))
    lines.append("    <node name=\"shard\" ref=\"shard\" position=\"-72 36.5\"/>\n")
    return lines


def life_water_and_seed():
    """A deep pool west of the start in "test_life", where a bird that stays
    under drowns, and a glowing seed that a touch collects with a chime and
    that grows back 5 s later."""
    lines = ["    <!-- A deep pool: stay under for long and a heart is lost. A bird floats out of\n"
             "         its eastern half by itself; the undertow in the depth of its western half\n"
             "         holds a bird that dives into it. -->\n",
             "    <node name=\"pool\" layer=\"main\" position=\"-122 -10\">\n",
             "        <Box2dBody bodyType=\"static\"/>\n",
             "        <Path points=\"-18 -50, 18 -50, 18 18, -18 18\"/>\n",
             "        <Box2dFixture shapeType=\"polygon\" sensor=\"true\" collisionCategory=\"water\"/>\n",
             "        <Trigger/>\n",
             "        <Water/>\n",
             "        <FilledPathRenderer blendColor=\"0.2 0.4 0.75 0.7\"/>\n",
             "    </node>\n",
             "    <node name=\"undertow\" layer=\"main\" position=\"-131 -18\">\n",
             "        <Box2dBody bodyType=\"static\"/>\n",
             "        <Path points=\"-9 -42, 9 -42, 9 12, -9 12\"/>\n",
             "        <Box2dFixture shapeType=\"polygon\" sensor=\"true\" collisionCategory=\"water\"/>\n",
             "        <Trigger/>\n",
             "        <Water isWaterfall=\"true\" waterfallForce=\"0 -30\"/>\n",
             "        <FilledPathRenderer blendColor=\"0.1 0.25 0.55 0.6\"/>\n",
             "    </node>\n",
             "    <!-- A glowing seed: gone with a chime at a touch, back 5 s later. -->\n"]
    lines.extend(area("seed", (-100, 25), (2, 2),
                      ["<Pickup type=\"energy\" refreshTime=\"5\" sound=\"pickupChime\"/>",
                       "<SpriteRenderer texture=\"birdFeather\" size=\"4 4\" blendColor=\"0.8 1 0.4 1\" layerZ=\"2\"/>",
                       "<Activator activationEvent=\"onRefresh\" deactivationEvent=\"onCollect\" "
                       "callOnComponentTypes=\"SpriteRenderer\" autoDeactivation=\"false\"/>"]))
    return lines


def rock(name, points, position):
    return ["    <node name=\"%s\" layer=\"main\" position=\"%s %s\">\n" % (name, fmt(position[0]), fmt(position[1])),
            "        <Box2dBody bodyType=\"static\"/>\n",
            "        <Path points=\"%s\"/>\n" % ", ".join("%s %s" % (fmt(x), fmt(y)) for x, y in points),
            "        <Box2dFixture shapeType=\"polygon\" friction=\"0.8\" collisionCategory=\"environment\"/>\n",
            ROCK_RENDERER,
            "    </node>\n"]


# The crown of the nest tree in "pathFinding": its centre and half size.
NEST_AT = (-50, 5)
NEST_HALF = (8, 6)


def path_finding_objects():
    """The creature level: the path finders' grid, rock pillars and an
    overhang, a tree whose crown holds a nest of three birds, the player's
    bird and a grey bird that tails it."""
    lines = ["    <!-- The path finders' grid over the level's frame. -->\n",
             "    <node name=\"collisionGrid\">\n",
             "        <CollisionGrid cellSize=\"2\"/>\n",
             "        <AStar/>\n",
             "    </node>\n",
             "    <!-- Rock pillars and an overhang to fly around. -->\n"]
    lines.extend(rock("pillarWest", [(-4, -60), (4, -60), (3, 20), (-3, 20)], (-15, 0)))
    lines.extend(rock("pillarEast", [(-4, -60), (4, -60), (3, 30), (-3, 30)], (35, 0)))
    lines.extend(rock("overhang", [(-25, -3), (25, -3), (25, 3), (-25, 3)], (60, 30)))
    x, y = NEST_AT
    w, h = NEST_HALF
    lines.append("    <!-- The nest tree: a trunk, and a crown that counts the player's bird as an\n"
                 "         intruder and spawns the three nest birds. The crown is no \"environment\":\n"
                 "         it would hide the nest from its own birds' sight. -->\n")
    lines.append("    <node name=\"nestTrunk\" layer=\"main\" position=\"%s %s\">\n" % (fmt(x), fmt(y - h - 20)))
    # Drawn as the storm's trees are (make_images.py), the crown's leaves over the box.
    lines.append("        <SpriteRenderer texture=\"stormTreeTrunk\" size=\"8 40\" layerZ=\"0\"/>\n")
    lines.append("    </node>\n")
    lines.append("    <node name=\"nest\" layer=\"main\" position=\"%s %s\">\n" % (fmt(x), fmt(y)))
    lines.append("        <Box2dBody bodyType=\"static\"/>\n")
    lines.append("        <Path points=\"%s %s, %s %s, %s %s, %s %s\"/>\n"
                 % (fmt(-w), fmt(-h), fmt(w), fmt(-h), fmt(w), fmt(h), fmt(-w), fmt(h)))
    lines.append("        <Box2dFixture shapeType=\"polygon\" collisionCategory=\"creature\" collisionMask=\"player\"/>\n")
    lines.append("        <Trigger/>\n")
    lines.append("        <Housing/>\n")
    lines.append("        <Spawner templateName=\"nestBird\" amount=\"3\"/>\n")
    lines.append("        <SpriteRenderer texture=\"stormTreeCrown\" size=\"%s %s\" layerZ=\"1\"/>\n"
                 % (fmt(3 * w), fmt(2.25 * h)))
    lines.append("    </node>\n")
    lines.append("    <!-- The player's bird, and the grey bird that tails it. -->\n")
    lines.append("    <node name=\"player1startPosition\" position=\"-100 5\"/>\n")
    lines.append("    <node name=\"hoopoe\" ref=\"player\" position=\"-100 5\"/>\n")
    lines.append("    <node name=\"tailBird\" ref=\"tailBird\" position=\"-107 9\"/>\n")
    return lines


# ------------------------------------------------ the flying creatures' characters

CHARACTER_RESOURCES = (
    "    <texture name=\"dawParts\" filename=\"dawParts.png\" cols=\"4\" rows=\"2\"/>\n"
    "    <texture name=\"swallowParts\" filename=\"swallowParts.png\" cols=\"4\" rows=\"2\"/>\n"
    "    <texture name=\"magpieParts\" filename=\"magpieParts.png\" cols=\"4\" rows=\"2\"/>\n"
    "    <texture name=\"hawkParts\" filename=\"hawkParts.png\" cols=\"4\" rows=\"2\"/>\n"
    "    <sound name=\"dawChatter\" filename=\"dawChatter.wav\"/>\n"
)


def skinned_bird(name, comment, texture, lines, mask="environment"):
    """A flying creature on the bird rig in its own plumage (a texture of
    make_images.py), with the component lines given, its torso colliding
    with what the mask names."""
    rig = creature_bird(name, comment, "1 1 1 1", [], "".join(lines))
    rig = rig.replace("texture=\"birdParts\" blendColor=\"1 1 1 1\"", "texture=\"%s\"" % texture)
    return rig.replace("collisionCategory=\"creature\" collisionMask=\"environment\"",
                       "collisionCategory=\"creature\" collisionMask=\"%s\"" % mask)


def thief_lines(target, flee):
    """A creature that snatches the target once alarmed: brain, dweller,
    steering, path finder, chase (reached within the grab's reach), target
    grabber and the bird's grab; with flee, it also flees from the hoopoe."""
    lines = ["        <CreatureBrain/>\n",
             "        <Dweller/>\n",
             "        <FlyToPosition idleDistance=\"4\"/>\n",
             "        <Pathfinder/>\n",
             "        <CatchTarget targetReachedDistance=\"5\"/>\n",
             "        <TargetGrabber targetNodeName=\"%s\" startDelayRange=\"0 1\"/>\n" % target]
    lines.extend(grabber_lines())
    if flee:
        lines.append("        <Flee foeName=\"hoopoe\"/>\n")
        lines.append("        <SoundEvent name=\"dawChatter\" sound=\"dawChatter\" playEvent=\"enterFlee\"/>\n")
    return lines


def hawk_dash_lines():
    """The dash on the hawk: its ring strikes the player's bird (the player's
    own ring strikes players and creatures), and its build-up keeps the
    game's pace (the player's slows the game down while it aims)."""
    return [line.replace("collisionCategory=\"player\" collisionMask=\"player creature\"",
                         "collisionCategory=\"creature\" collisionMask=\"player\"")
            .replace("<BirdDashMovement dashDamping=\"0.8\"/>", "<BirdDashMovement dashDamping=\"0.8\" buildupTimeScale=\"1\"/>")
            for line in dash_lines()]


def character_templates():
    return (skinned_bird("daw", "A daw: lives in a colony, snatches the shard when the hoopoe comes, flees\n"
                         "         from it in zig-zags and comes back to tease it.", "dawParts",
                         thief_lines("shard", True))
            + skinned_bird("swallow", "A swallow: wanders over its meadow and turns back at the meadow's edge.",
                           "swallowParts",
                           ["        <FlyToPosition/>\n",
                            "        <RandomFlight keepInsideTrigger=\"meadow\"/>\n"], "environment sensor")
            + skinned_bird("magpie", "A magpie: one of the keep-away flock (its flight and flee are set by the\n"
                           "         flock's controller).", "magpieParts", thief_lines("", True))
            + skinned_bird("hawk", "A hawk: chases the hoopoe from its perch and dashes at it.", "hawkParts",
                           hawk_dash_lines()
                           + ["        <CreatureBrain/>\n",
                              "        <Dweller/>\n",
                              "        <FlyToPosition/>\n",
                              "        <CatchTarget targetReachedDistance=\"14\"/>\n",
                              "        <RiderAttacker/>\n"], "environment player"))


def path_grid():
    return ["    <!-- The path finders' grid over the level's frame. -->\n",
            "    <node name=\"collisionGrid\">\n",
            "        <CollisionGrid cellSize=\"2\"/>\n",
            "        <AStar/>\n",
            "    </node>\n"]


# The same grid under the name the raptors' levels use.
grid_lines = path_grid


def sensor_box(name, position, half, mask, components, colour=None, layer_z=0, category="sensor"):
    """A static sensor of the category (one the bodies it is to see collide
    with) that sees what the mask names, with a trigger and the components
    given."""
    x, y = position
    w, h = half
    lines = ["    <node name=\"%s\" layer=\"main\" position=\"%s %s\">\n" % (name, fmt(x), fmt(y)),
             "        <Box2dBody bodyType=\"static\"/>\n",
             "        <Path points=\"%s %s, %s %s, %s %s, %s %s\"/>\n"
             % (fmt(-w), fmt(-h), fmt(w), fmt(-h), fmt(w), fmt(h), fmt(-w), fmt(h)),
             "        <Box2dFixture shapeType=\"polygon\" sensor=\"true\" collisionCategory=\"%s\" "
             "collisionMask=\"%s\"/>\n" % (category, mask),
             "        <Trigger/>\n"]
    lines.extend("        %s\n" % c for c in components)
    if colour:
        lines.append("        <RectRenderer size=\"%s %s\" blendColor=\"%s\" layerZ=\"%d\"/>\n"
                     % (fmt(2 * w), fmt(2 * h), colour, layer_z))
    lines.append("    </node>\n")
    return lines


def plank(name, position, half, colour):
    x, y = position
    w, h = half
    return ["    <node name=\"%s\" layer=\"main\" position=\"%s %s\">\n" % (name, fmt(x), fmt(y)),
            "        <Box2dBody bodyType=\"static\"/>\n",
            "        <Path points=\"%s %s, %s %s, %s %s, %s %s\"/>\n"
            % (fmt(-w), fmt(-h), fmt(w), fmt(-h), fmt(w), fmt(h), fmt(-w), fmt(h)),
            "        <Box2dFixture shapeType=\"polygon\" friction=\"0.8\" collisionCategory=\"environment\"/>\n",
            "        <RectRenderer size=\"%s %s\" blendColor=\"%s\" layerZ=\"0\"/>\n" % (fmt(2 * w), fmt(2 * h), colour),
            "    </node>\n"]


# "sp_forst_daw": the swallows' meadow and the old oak's crown (centre, half size).
MEADOW_AT, MEADOW_HALF = (-75, 5), (22, 18)
OAK_AT, OAK_HALF = (90, 22), (18, 14)


def daw_objects():
    """"sp_forst_daw": a meadow with five swallows before an old oak whose
    crown holds a colony of four daws, and a shard on a branch by it."""
    lines = path_grid()
    lines.append("    <!-- The meadow: its swallows turn back where they leave it. -->\n")
    lines.extend(sensor_box("meadow", MEADOW_AT, MEADOW_HALF, "creature", []))
    for i in range(5):
        x = MEADOW_AT[0] - 16 + 8 * i
        y = MEADOW_AT[1] - 6 + 4 * (i % 3)
        lines.append("    <node name=\"swallow%d\" ref=\"swallow\" position=\"%s %s\"/>\n" % (i + 1, fmt(x), fmt(y)))
    x, y = OAK_AT
    w, h = OAK_HALF
    ground = surface_y("sp_forst_daw", x)
    lines.append("    <!-- The old oak: a trunk, and a crown that counts the hoopoe as an intruder\n"
                 "         and houses the daws. -->\n")
    lines.append("    <node name=\"oakTrunk\" layer=\"main\" position=\"%s %s\">\n"
                 % (fmt(x), fmt((ground + y - h) / 2.0)))
    lines.append("        <SpriteRenderer texture=\"stormTreeTrunk\" size=\"14 %s\" layerZ=\"0\"/>\n"
                 % fmt(y - h - ground + 4))
    lines.append("    </node>\n")
    lines.append("    <node name=\"oak\" layer=\"main\" position=\"%s %s\">\n" % (fmt(x), fmt(y)))
    lines.append("        <Box2dBody bodyType=\"static\"/>\n")
    lines.append("        <Path points=\"%s %s, %s %s, %s %s, %s %s\"/>\n"
                 % (fmt(-w), fmt(-h), fmt(w), fmt(-h), fmt(w), fmt(h), fmt(-w), fmt(h)))
    lines.append("        <Box2dFixture shapeType=\"polygon\" sensor=\"true\" collisionCategory=\"creature\" "
                 "collisionMask=\"player\"/>\n")
    lines.append("        <Trigger/>\n")
    lines.append("        <Housing/>\n")
    lines.append("        <Spawner templateName=\"daw\" amount=\"4\"/>\n")
    # The crown's leaves reach a little past the box that houses the daws.
    lines.append("        <SpriteRenderer texture=\"stormTreeCrown\" size=\"%s %s\" layerZ=\"1\"/>\n"
                 % (fmt(2 * w + 8), fmt(2 * h + 6)))
    lines.append("    </node>\n")
    lines.append("    <!-- A branch by the crown with the shard on it. -->\n")
    lines.extend(plank("oakBranch", (x - 12, y - h - 4), (6, 0.6), "0.36 0.26 0.17 1"))
    lines[-2] = "        <SpriteRenderer texture=\"deadBranch\" size=\"14 3.5\" layerZ=\"0\"/>\n"
    lines.append("    <node name=\"shard\" ref=\"shard\" position=\"%s %s\"/>\n" % (fmt(x - 12), fmt(y - h - 1)))
    return lines


# "hoeschn": the gully the magpies keep the shard in (centre, half size).
GULLY_AT, GULLY_HALF = (95, -5), (25, 40)


def hoeschn_objects():
    """"hoeschn": a housing over a gully with five magpies that play keep-away
    with the shard lying in it."""
    lines = path_grid()
    x, y = GULLY_AT
    lines.append("    <!-- The gully: its trigger sees the shard, the magpies' controller runs while\n"
                 "         the shard is inside. -->\n")
    lines.extend(sensor_box("gully", GULLY_AT, GULLY_HALF, "shard",
                            ["<Housing/>", "<Spawner templateName=\"magpie\" amount=\"5\"/>",
                             "<HoeschnController/>"]))
    lines.append("    <node name=\"shard\" ref=\"shard\" position=\"%s %s\"/>\n" % (fmt(x), fmt(y + 10)))
    return lines


# "sp_karst_ascend": the hawk's perch (a ledge) and the climb its trigger spans.
PERCH_AT = (-60, 40)
CLIMB_AT, CLIMB_HALF = (-60, 40), (25, 40)


def ascend_objects():
    """"sp_karst_ascend": a hawk on a perch by the climb; a bird climbing past is
    chased and dashed at."""
    lines = ["    <!-- The perch, a ledge of rock. -->\n"]
    lines.extend(rock("perchLedge", [(-5, -1), (5, -1), (5, 1), (-5, 1)], (PERCH_AT[0] + 4, PERCH_AT[1] - 3)))
    lines.append("    <!-- The climb: the hawk's housing; a bird in it is its quarry. -->\n")
    lines.extend(sensor_box("perch", CLIMB_AT, CLIMB_HALF, "player",
                            ["<Housing/>", "<Spawner templateName=\"hawk\" amount=\"1\"/>"], None, 0,
                            "creature"))
    return lines


CHARACTER_LEVELS = {"sp_forst_daw": daw_objects, "hoeschn": hoeschn_objects, "sp_karst_ascend": ascend_objects}


def raptor_housing(name, position, trigger, template, amount, comment):
    """A housing of raptors at the position: its trigger (the box from
    trigger's first to its second corner, relative to it) sees the players'
    birds, its spawner makes the raptors there."""
    (x0, y0), (x1, y1) = trigger
    # Not centred: the housing's node is the raptors' home, its trigger elsewhere.
    return ["    <!-- %s -->\n" % comment,
            "    <node name=\"%s\" layer=\"main\" position=\"%s %s\">\n" % (name, fmt(position[0]), fmt(position[1])),
            "        <Box2dBody bodyType=\"static\"/>\n",
            "        <Path autoCenter=\"false\" points=\"%s %s, %s %s, %s %s, %s %s\"/>\n"
            % (fmt(x0), fmt(y0), fmt(x1), fmt(y0), fmt(x1), fmt(y1), fmt(x0), fmt(y1)),
            "        <Box2dFixture shapeType=\"polygon\" collisionCategory=\"creature\" collisionMask=\"player\"/>\n",
            "        <Trigger/>\n",
            "        <Housing/>\n",
            "        <Spawner templateName=\"%s\" amount=\"%d\"/>\n" % (template, amount),
            "    </node>\n"]


RAPTOR_LEVELS = ("sp_karst_gorge", "dropGorge")


# "sp_karst_gorge": the eyrie on the eastern cliff, its trigger over the gorge.
EYRIE_AT = (95, 34)


def karst_gorge_objects(name):
    """The karst gorge: a cliff in the east with the eagles' eyrie on top, its
    trigger filling the gorge to the west, and a cresset on a ledge."""
    x, y = EYRIE_AT
    lines = grid_lines()
    lines.extend(rock("eyrieCliff", [(-8, -70), (8, -70), (6, 0), (-6, 0)], (x, y - 3)))
    # The nest of sticks on the cliff top (make_images.py, "eyrie"), its base on the rock.
    lines.append("    <node name=\"eyrieNest\" layer=\"main\" position=\"%s %s\">\n" % (fmt(x), fmt(y - 1)))
    lines.append("        <SpriteRenderer texture=\"eyrie\" size=\"16 4\" layerZ=\"1\"/>\n")
    lines.append("    </node>\n")
    # The eagles keep to the air beside the cliff, where a catch hangs clear of the rock.
    lines.extend(raptor_housing("eyrie", (x - 13, y + 12), ((-137, -77), (1, 18)), "eagle", 2,
                                "The eyrie: two eagles; a bird in the gorge is their prey."))
    lines.append("    <!-- A cresset on a ledge: an eagle carrying the bird through its fire drops it. -->\n")
    lines.extend(rock("cressetLedge", [(-6, -2), (6, -2), (6, 2), (-6, 2)], (35, 16)))
    lines.extend(cressets(name, [35], every=["<IntervalIgnite igniteAtStartup=\"true\" "
                                             "timeTillReignitionRange=\"1 2\"/>"], y=21))
    return lines


# "dropGorge": the falcons' rim over the east side of the gorge floor.
FALCON_RIM_AT = (34, 40)


def drop_gorge_objects(name):
    """The drop gorge: a low western wall and the high eastern rim, the
    falcons' housing on the rim and its trigger over the gorge floor."""
    x, y = FALCON_RIM_AT
    lines = grid_lines()
    lines.extend(rock("gorgeWest", [(-5, -60), (5, -60), (5, 0), (-5, 0)], (-25, 0)))
    lines.extend(rock("gorgeEast", [(0, -100), (14, -100), (14, 0), (0, 0)], (x + 6, y - 4)))
    lines.extend(raptor_housing("falconRim", FALCON_RIM_AT, ((-54, -80), (1, -28)), "falcon", 2,
                                "The falcons on the rim: a bird low in the gorge is their prey."))
    return lines


def sky_dive_objects():
    """A cloud layer with the sky-dive area above it, across the level: a
    bird that flies up into it sky-dives until it dives out through the
    cloud tops."""
    lines = ["    <!-- Above the clouds a bird sky-dives: a row of cloud heaps (make_images.py,\n"
             "         \"clouds\"), their flat bases along 48. -->\n",
             "    <node name=\"clouds\" layer=\"main\" position=\"0 52\">\n"]
    for i in range(6):
        lines.append("        <node name=\"cloud%d\" position=\"%s %s\">\n" % (i + 1, fmt(-125 + 50 * i), fmt(4 - i % 2)))
        lines.append("            <SpriteRenderer texture=\"clouds\" frame=\"%d\" size=\"56 28\" "
                     "blendColor=\"1 1 1 0.9\" layerZ=\"5\"/>\n" % (i % 4))
        lines.append("        </node>\n")
    lines.append("    </node>\n")
    lines.extend(area("skyDive", (0, 65), (140, 5), ["<SkydiveTrigger/>"]))
    lines.append("    <!-- Only diving back out through the cloud tops ends the sky-dive; the gap\n"
                 "         above them is wider than a bird, so that one flying up has left them\n"
                 "         before it enters the sky. -->\n")
    lines.extend(area("skyDiveExit", (0, 53), (140, 1), ["<SkydiveTrigger isEnterArea=\"false\"/>"]))
    return lines


# The tutorial's pedestal level: the flap-button prompt's picture.
TUTORIAL_RESOURCES = (
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    "<!-- Written by tools/data/make_levels.py. The flap-button prompt's picture\n"
    "     (tools/data/make_images.py). -->\n"
    "<resources>\n"
    "    <texture name=\"flapButton\" filename=\"flapButton.png\"/>\n"
    "</resources>\n"
)


def drawn_resources(comment, textures):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            "<!-- Written by tools/data/make_levels.py. %s (tools/data/make_images.py). -->\n"
            "<resources>\n" % comment
            + "".join("    <texture name=\"%s\" filename=\"%s.png\"%s/>\n"
                      % (t, t, " cols=\"2\" rows=\"2\"" if t == "clouds" else "") for t in textures)
            + "</resources>\n")


# The pictures of levels whose water, clouds and trees are drawn.
DRAWN_RESOURCES = {
    "demo": drawn_resources("The pond's water and the grey cloud", ("waterBand", "clouds")),
    "sp_carpDive": drawn_resources("The pool's water", ("waterBand",)),
    "sp_karst_subpeak": drawn_resources("The pond's water", ("waterBand",)),
    "pathFinding": drawn_resources("The nest tree's trunk and crown", ("stormTreeTrunk", "stormTreeCrown")),
}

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
    write(os.path.join(project, "animations", "ram.xml"), ram_bundle())
    write(os.path.join(project, "animations", "elderOwl.xml"), elder_owl_bundle())
    write(os.path.join(project, "animations", "fox.xml"), fox_bundle())
    write(os.path.join(project, "animations", "lux.xml"), lux_bundle())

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
        write(os.path.join(project, "levels", name + ".resources.xml"),
              FLIGHT_RESOURCES if name == "test_flight" else
              DRAWN_RESOURCES[name] if name in DRAWN_RESOURCES else
              TUTORIAL_RESOURCES if name == TUTORIAL_PEDESTAL else
              WIND_COURSE_RESOURCES if name == "sp_forst_wind" else
              KARST_WATERFALLS_RESOURCES if name in ("sp_karst_waterfalls", "sp_lakeside") else HAZARD_RESOURCES.get(name, LEVEL_RESOURCES))
        write(os.path.join(project, "levels", name + ".config.xml"), level_config(name, lists[name]))
        write(os.path.join(project, "levels", name + ".objects.xml"), level_objects(name, modes[name], lists[name]))


if __name__ == "__main__":
    main()
