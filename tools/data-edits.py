#!/usr/bin/env python3
"""Single edits of the sample data, as a modder makes them, each tried in the game.

Each edit changes one value, name or line of one file of a copy of the data
tree (a number to NaN, infinity, -1, a huge value or text; a name to one that
leads nowhere; a template defined twice; two siblings of one name; a line
removed; a count of a configuration set huge). The game runs the level the
edit touches (level=N) under the display for a few seconds in a 4 GiB address
space, then gets SIGTERM. Each edit gets a row: the game's exit status, the
seconds from SIGTERM to its end (or "self" when it ended before), and the
first line the log gained over the unedited level's log that names the edit's
source (its key, property or name), else the first new line marked "(other)",
else "none".

    tools/data-edits.py [--game PATH] [--data DIR] [--seconds S] [--only REGEX]
                        [--list] [--keep DIR] [--markdown FILE] [--address-space GiB]

--game defaults to build/release/games/Skylume/skylume, --data to data/. The
display is $DISPLAY (start an Xvfb first); ALSOFT_DRIVERS=null is set. Each
run's log and output stay in --keep (default a temporary folder, printed).
A sanitized game (build/test) needs --address-space 0 and the sanitizer
options of tools/run-tests.sh in the environment; its first report is added
to the row.
Status 1 when an edit aborted the game, hung on SIGTERM or left no line.
"""

import argparse
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
QUIT_LIMIT = 10.0  # seconds after SIGTERM before the game counts as hung


class Edit:
    """One change of one file. `kind` is one of
    sub:  the first match of the pattern `a` (a regular expression, searched
          from the first line matching `after` when given) becomes `b`;
    del:  the first line matching `a` is removed;
    dup:  the element whose first line matches `a` (to its closing line at the
          same indentation) is written twice;
    ins:  the text `b` is put after the first line matching `a`.
    `names` are the words a log line must hold to name the edit's source."""

    def __init__(self, name, level, path, kind, a, b=None, names=(), after=None):
        self.name, self.level, self.path, self.kind = name, level, path, kind
        self.a, self.b, self.names, self.after = a, b, list(names), after

    def apply(self, text):
        lines = text.split("\n")
        start = 0
        if self.after:
            start = next((i for i, l in enumerate(lines) if re.search(self.after, l)), None)
            if start is None:
                return None
        if self.kind == "sub":
            head, tail = "\n".join(lines[:start]), "\n".join(lines[start:])
            changed, n = re.subn(self.a, self.b, tail, count=1)
            return None if n == 0 else (head + "\n" if start else "") + changed
        at = next((i for i in range(start, len(lines)) if re.search(self.a, lines[i])), None)
        if at is None:
            return None
        if self.kind == "del":
            return "\n".join(lines[:at] + lines[at + 1:])
        if self.kind == "ins":
            return "\n".join(lines[:at + 1] + self.b.split("\n") + lines[at + 1:])
        if self.kind == "dup":
            end = at
            if not lines[at].rstrip().endswith("/>"):
                indent = len(lines[at]) - len(lines[at].lstrip())
                tag = re.match(r"\s*<(\w+)", lines[at]).group(1)
                end = next((i for i in range(at + 1, len(lines))
                            if lines[i].startswith(" " * indent + "</" + tag)), None)
                if end is None:
                    return None
            block = lines[at:end + 1]
            return "\n".join(lines[:end + 1] + block + lines[end + 1:])
        raise ValueError(self.kind)


L = "Skylume/levels/"
ENV = "Skylume/environments/"
GT = ENV + "game.templates.xml"

EDITS = [
    # Counts and values of level configurations.
    Edit("config shardsInArea huge", 1, L + "sp_tut_pedestal.config.xml", "sub",
         r'<shardsInArea value="3"/>', '<shardsInArea value="2000000000"/>', ["shardsInArea"]),
    Edit("config shardsInArea -1", 1, L + "sp_tut_pedestal.config.xml", "sub",
         r'<shardsInArea value="3"/>', '<shardsInArea value="-1"/>', ["shardsInArea"]),
    Edit("config shardsInArea text", 2, L + "sp_forst_pedestalDark.config.xml", "sub",
         r'<shardsInArea value="\d+"/>', '<shardsInArea value="three"/>', ["shardsInArea"]),
    Edit("config shardsInArea 0", 3, L + "sp_forst_pedestal.config.xml", "sub",
         r'<shardsInArea value="\d+"/>', '<shardsInArea value="0"/>', ["shardsInArea"]),
    Edit("config camera worldFrame nan", 1, L + "sp_tut_pedestal.config.xml", "sub",
         r'<worldFrame value="[^"]*"/>', '<worldFrame value="nan -20 120 40"/>', ["worldFrame"]),
    Edit("config camera size inf", 12, L + "sp_karst_gorge.config.xml", "sub",
         r'<size value="[^"]*"/>', '<size value="inf 135"/>', ["size", "camera1"]),
    Edit("config camera size 0", 30, L + "mp_summit.config.xml", "sub",
         r'<size value="[^"]*"/>', '<size value="0 0"/>', ["size", "camera1"]),
    Edit("config camera zoomRange -1", 5, L + "sp_lakeside.config.xml", "sub",
         r'<zoomRange value="[^"]*"/>', '<zoomRange value="-1 0"/>', ["zoomRange"]),
    Edit("config camera rotation nan", 13, L + "sp_karst_ascend.config.xml", "sub",
         r'<rotation value="[^"]*"/>', '<rotation value="nan"/>', ["rotation"]),
    Edit("config camera position text", 7, L + "hoeschn.config.xml", "sub",
         r'<position value="[^"]*"/>', '<position value="left"/>', ["position"]),
    Edit("config trackNode missing", 8, L + "sp_karst_hole.config.xml", "sub",
         r'<trackNode value="[^"]*"/>', '<trackNode value="nobodyHere"/>', ["nobodyHere"]),
    Edit("config daytime nan", 1, L + "sp_tut_pedestal.config.xml", "sub",
         r'<daytime value="[^"]*"/>', '<daytime value="nan"/>', ["daytime"]),
    Edit("config daytime 1e30", 2, L + "sp_forst_pedestalDark.config.xml", "sub",
         r'<daytime value="[^"]*"/>', '<daytime value="1e30"/>', ["daytime"]),
    Edit("config gravity nan", 43, L + "playground.config.xml", "sub",
         r'<gravity value="[^"]*"/>', '<gravity value="0 nan"/>', ["gravity"]),
    Edit("config gravity huge", 43, L + "playground.config.xml", "sub",
         r'<gravity value="[^"]*"/>', '<gravity value="0 -1e30"/>', ["gravity"]),
    Edit("config viewPort nan", 43, L + "playground.config.xml", "sub",
         r'<viewPort value="[^"]*"/>', '<viewPort value="0 nan 0.5 1"/>', ["viewPort"]),
    Edit("config timeScale -1", 1, "global/levels/config.xml", "sub",
         r'<timeScale value="[^"]*"/>', '<timeScale value="-1"/>', ["timeScale"]),
    Edit("config timeScale huge", 43, "global/levels/config.xml", "sub",
         r'<timeScale value="[^"]*"/>', '<timeScale value="1e9"/>', ["timeScale"]),
    Edit("config collision category 99", 43, "global/levels/config.xml", "sub",
         r'<object value="3"/>', '<object value="99"/>', ["object", "99"]),
    Edit("config music bpm 0", 43, "Skylume/project.config.xml", "sub",
         r'<bpm value="[^"]*"/>', '<bpm value="0"/>', ["bpm"]),
    Edit("config music beatsPerBar huge", 43, "Skylume/project.config.xml", "sub",
         r'<beatsPerBar value="[^"]*"/>', '<beatsPerBar value="2000000000"/>', ["beatsPerBar"]),
    Edit("config mergeDuration nan", 1, ENV + "singleplayer.config.xml", "sub",
         r'<mergeDuration value="[^"]*"/>', '<mergeDuration value="nan"/>', ["mergeDuration"]),
    Edit("config AStarMaxIterations huge", 38, L + "pathFinding.config.xml", "ins",
         r"<config>", '    <AStarMaxIterations value="4000000000"/>', ["AStarMaxIterations"]),
    Edit("config camera1 removed", 9, L + "sp_karst_waterfalls.config.xml", "sub",
         r"(?s)<camera1>.*</camera1>", "", ["camera1"]),
    Edit("config worldFrame removed (collision grid)", 38, L + "pathFinding.config.xml", "del",
         r"<worldFrame ", None, ["worldFrame", "CollisionGrid"]),
    Edit("config pedestalLevel missing", 14, L + "sp_tut_age.config.xml", "sub",
         r'<pedestalLevel value="[^"]*"/>', '<pedestalLevel value="noSuchLevel"/>', ["noSuchLevel"]),

    # Numbers of components in levels.
    Edit("Timer duration nan", 1, L + "sp_tut_pedestal.objects.xml", "sub",
         r'<Timer duration="2"', '<Timer duration="nan"', ["duration"]),
    Edit("Timer duration -1", 3, L + "sp_forst_pedestal.objects.xml", "sub",
         r'<Timer duration="[^"]*"', '<Timer duration="-1"', ["duration"]),
    Edit("ground Path point nan", 1, L + "sp_tut_pedestal.objects.xml", "sub",
         r'points="-140 -75,', 'points="-140 nan,', ["points", "nan"]),
    Edit("ground Path point inf", 30, L + "mp_summit.objects.xml", "sub",
         r'points="(-?[\d.]+) (-?[\d.]+),', r'points="inf \2,', ["points", "inf"]),
    Edit("ground Path point 1e30", 12, L + "sp_karst_gorge.objects.xml", "sub",
         r'points="(-?[\d.]+) (-?[\d.]+),', r'points="1e30 \2,', ["points", "1e+30", "1e30"]),
    Edit("ParticleSystem emissionRate huge", 1, L + "sp_tut_pedestal.objects.xml", "sub",
         r'emissionRate="30"', 'emissionRate="1e9"', ["emissionRate"]),
    Edit("ParticleSystem lifetime huge", 1, L + "sp_tut_pedestal.objects.xml", "sub",
         r'lifetime="1.6"', 'lifetime="1e30"', ["lifetime"]),
    Edit("ParticleSystem speed nan", 24, L + "test_particles.objects.xml", "sub",
         r'speed="[\d.]+"', 'speed="nan"', ["speed"]),
    Edit("RepeatedEventSender interval 0", 46, L + "logic.objects.xml", "sub",
         r'<RepeatedEventSender interval="0.25"', '<RepeatedEventSender interval="0"', ["interval"]),
    Edit("RepeatedEventSender interval nan", 24, L + "test_particles.objects.xml", "sub",
         r'<RepeatedEventSender interval="2"', '<RepeatedEventSender interval="nan"', ["interval"]),
    Edit("Blink number huge", 49, L + "hud.objects.xml", "sub",
         r'number="6"', 'number="4000000000"', ["number"]),
    Edit("Blink interval 0", 48, L + "colorAndLight.objects.xml", "sub",
         r'interval="0.25 0.25"', 'interval="0 0"', ["interval"]),
    Edit("MoveAlongPath speed huge", 47, L + "movement.objects.xml", "sub",
         r'<MoveAlongPath pathNodeName="seekerRoute" speed="10"', '<MoveAlongPath pathNodeName="seekerRoute" speed="1e30"',
         ["speed"]),
    Edit("MoveAlongPath speed nan", 25, L + "test_pedestal.objects.xml", "sub",
         r'<MoveAlongPath pathNodeName="craneRail" speed="10"', '<MoveAlongPath pathNodeName="craneRail" speed="nan"',
         ["speed"]),
    Edit("Move speed inf", 0, L + "gameIntro.objects.xml", "sub",
         r'speed="5" turnAround', 'speed="inf" turnAround', ["speed"]),
    Edit("Spawner amount huge", 38, L + "pathFinding.objects.xml", "sub",
         r'<Spawner templateName="nestBird" amount="3"', '<Spawner templateName="nestBird" amount="4000000000"',
         ["amount"]),
    Edit("Daytime cycleDuration tiny", 39, L + "demo.objects.xml", "sub",
         r'cycleDuration="60"', 'cycleDuration="1e-30"', ["cycleDuration"]),
    Edit("LightningArea amount huge", 19, L + "sp_forst_storm.objects.xml", "sub",
         r'<LightningArea amount="6"', '<LightningArea amount="4000000000"', ["amount"]),
    Edit("Twister twistAngleRange nan", 17, L + "sp_forst_wind.objects.xml", "sub",
         r'twistAngleRange="20 35"', 'twistAngleRange="nan 35"', ["twistAngleRange"]),
    Edit("WindBooster sustainDuration 0", 17, L + "sp_forst_wind.objects.xml", "sub",
         r'sustainDuration="1.5" decayDuration="1.5"', 'sustainDuration="0" decayDuration="0"',
         ["sustainDuration", "decayDuration"]),
    Edit("LocalWindGust blowPause 0", 17, L + "sp_forst_wind.objects.xml", "sub",
         r'blowPause="3 5" blowDuration="1 1.5"', 'blowPause="0 0" blowDuration="0 0"', ["blowPause", "blowDuration"]),
    Edit("CollisionGrid cellSize 0", 38, L + "pathFinding.objects.xml", "sub",
         r'<CollisionGrid cellSize="2"', '<CollisionGrid cellSize="0"', ["cellSize"]),
    Edit("CollisionGrid cellSize tiny", 6, L + "sp_carpDive.objects.xml", "sub",
         r'<CollisionGrid cellSize="2"', '<CollisionGrid cellSize="1e-6"', ["cellSize"]),
    Edit("ProgressCircle notches huge", 49, L + "hud.objects.xml", "sub",
         r'<ProgressCircle texture="notch" size="60 60"',
         '<ProgressCircle texture="notch" size="60 60" notches="4000000000"', ["notches"]),
    Edit("Knob notches huge", 50, L + "menu.objects.xml", "sub",
         r'<Knob playerID="0"', '<Knob notches="4000000000" playerID="0"', ["notches"]),
    Edit("IntervalIgnite range 0", 33, L + "mp_tree.objects.xml", "sub",
         r'timeTillIgnitionRange="5 15" timeTillReignitionRange="10 20"',
         'timeTillIgnitionRange="0 0" timeTillReignitionRange="0 0"', ["timeTillIgnitionRange"]),
    Edit("Water waterfallForce inf", 9, L + "sp_karst_waterfalls.objects.xml", "sub",
         r'waterfallForce="0 -100"', 'waterfallForce="0 -inf"', ["waterfallForce"]),
    Edit("MarkovChain weights negative", 46, L + "logic.objects.xml", "sub",
         r'weights="1, 1, 1, 1, 1, 1, 1, 1, 1"', 'weights="-1, -1, -1, -1, -1, -1, -1, -1, -1"', ["weights"]),
    Edit("MarkovChain weights 1000 entries", 46, L + "logic.objects.xml", "sub",
         r'weights="1, 1, 1, 1, 1, 1, 1, 1, 1"', 'weights="' + ", ".join(["1"] * 1000) + '"', ["weights"]),
    Edit("Rotator speed nan", 49, L + "hud.objects.xml", "sub",
         r'<Rotator speed="1"', '<Rotator speed="nan"', ["speed"]),
    Edit("Pulser frequency huge", 48, L + "colorAndLight.objects.xml", "sub",
         r'<Pulser frequency="0.5"', '<Pulser frequency="1e30"', ["frequency"]),
    Edit("revolute joint limits nan", 43, L + "playground.objects.xml", "sub",
         r'lowerLimit="-0.5"', 'lowerLimit="nan"', ["lowerLimit"]),
    Edit("Box2dFixture density -1", 43, L + "playground.objects.xml", "sub",
         r'density="[\d.]+"', 'density="-1"', ["density"]),
    Edit("Box2dFixture friction inf", 43, L + "playground.objects.xml", "sub",
         r'friction="[\d.]+"', 'friction="inf"', ["friction"]),
    Edit("Box2dBody gravityScale text", 43, L + "playground.objects.xml", "sub",
         r'bodyType="dynamic"', 'bodyType="dynamic" gravityScale="heavy"', ["gravityScale"]),
    Edit("SpriteRenderer size nan", 1, L + "sp_tut_pedestal.objects.xml", "sub",
         r'size="12 12" layerZ="1"', 'size="nan 12" layerZ="1"', ["size"]),
    Edit("SpriteRenderer frame huge", 1, L + "sp_tut_pedestal.objects.xml", "sub",
         r'frame="3" size="12 12"', 'frame="4000000000" size="12 12"', ["frame"]),
    Edit("ShardProgressCircle radius nan", 1, L + "sp_tut_pedestal.objects.xml", "sub",
         r'<ShardProgressCircle radius="6"', '<ShardProgressCircle radius="nan"', ["radius"]),
    Edit("ShardDropZone timeToFinish -1", 1, L + "sp_tut_pedestal.objects.xml", "sub",
         r'timeToFinish="2"', 'timeToFinish="-1"', ["timeToFinish"]),

    # Numbers in the game's templates (every campaign level and arena reads them).
    Edit("Beacon linkCount huge", 20, GT, "sub",
         r'<Beacon jointNode', '<Beacon linkCount="4000000000" jointNode', ["linkCount"]),
    Edit("Beacon linkCount 100000", 20, GT, "sub",
         r'<Beacon jointNode', '<Beacon linkCount="100000" jointNode', ["linkCount"]),
    Edit("player Box2dFixture density nan", 1, GT, "sub",
         r'name="torsoMain" shapeType="circle" density="1"', 'name="torsoMain" shapeType="circle" density="nan"',
         ["density"]),
    Edit("player Path point nan", 15, GT, "sub",
         r'<Path points="2.2 0, 0 2.2', '<Path points="nan 0, 0 2.2', ["points", "nan"]),
    Edit("player joint maxMotorTorque inf", 15, GT, "sub",
         r'maxMotorTorque="200"', 'maxMotorTorque="inf"', ["maxMotorTorque"]),
    Edit("Swim diveSpeed nan", 6, GT, "sub",
         r'<Swim diveSpeed="1200"', '<Swim diveSpeed="nan"', ["diveSpeed"]),
    Edit("player ParticleSystem emissionRate huge", 15, GT, "sub",
         r'emissionRate="80"', 'emissionRate="1e12"', ["emissionRate"]),
    Edit("AnimationStateMachine allStates 2000 names", 1, GT, "sub",
         r'allStates="empty, full, merge, charge, final"',
         'allStates="' + ", ".join("s%d" % i for i in range(2000)) + '"', ["allStates"]),

    # Names that lead nowhere.
    Edit("texture name missing", 1, L + "sp_tut_pedestal.objects.xml", "sub",
         r'texture="flapButton"', 'texture="noSuchTexture"', ["noSuchTexture"]),
    Edit("sound name missing", 15, GT, "sub",
         r'sound="flap" volume', 'sound="noSuchSound" volume', ["noSuchSound"]),
    Edit("animation bundle missing", 15, GT, "sub",
         r'<AnimationController bundleName="bird"/>', '<AnimationController bundleName="noSuchBundle"/>',
         ["noSuchBundle"]),
    Edit("font name missing", 49, L + "hud.objects.xml", "sub",
         r'font="defaultFont"', 'font="noSuchFont"', ["noSuchFont"]),
    Edit("template ref missing", 1, L + "sp_tut_pedestal.objects.xml", "sub",
         r'<node name="hoopoe" ref="player"', '<node name="hoopoe" ref="noSuchTemplate"', ["noSuchTemplate"]),
    Edit("Spawner template missing", 38, L + "pathFinding.objects.xml", "sub",
         r'<Spawner templateName="nestBird"', '<Spawner templateName="noSuchTemplate"', ["noSuchTemplate"]),
    Edit("CreatureBrain state missing", 38, GT, "sub",
         r'<CreatureBrain/>', '<CreatureBrain currentState="noSuchState"/>', ["noSuchState"]),
    Edit("AnimationStateMachine defaultState missing", 44, L + "animation.objects.xml", "sub",
         r'<AnimationStateMachine defaultState="perch"/>', '<AnimationStateMachine defaultState="noSuchState"/>',
         ["noSuchState"]),
    Edit("MoveAlongPath path node missing", 47, L + "movement.objects.xml", "sub",
         r'pathNodeName="seekerRoute"', 'pathNodeName="noSuchPath"', ["noSuchPath"]),
    Edit("LoadLevel level missing", 1, L + "sp_tut_pedestal.objects.xml", "sub",
         r'<LoadLevel levelName="sp_tut_age"', '<LoadLevel levelName="noSuchLevel"', ["noSuchLevel"]),
    Edit("EventPropertyCallback property missing", 46, L + "logic.objects.xml", "sub",
         r'property="nextIndex"', 'property="noSuchProperty"', ["noSuchProperty"]),
    Edit("EventPropertyCallback component missing", 46, L + "logic.objects.xml", "sub",
         r'component="MarkovChainComponent" property', 'component="NoSuchComponent" property', ["NoSuchComponent"]),
    Edit("unknown component element", 43, L + "playground.objects.xml", "sub",
         r'<Box2dBody', '<Box2dBodyy', ["Box2dBodyy"]),
    Edit("unknown attribute", 43, L + "playground.objects.xml", "sub",
         r'<Box2dBody ', '<Box2dBody bodyTipe="static" ', ["bodyTipe"]),
    Edit("enum label missing", 43, L + "playground.objects.xml", "sub",
         r'bodyType="dynamic"', 'bodyType="floaty"', ["floaty"]),
    Edit("collision category missing", 1, L + "sp_tut_pedestal.objects.xml", "sub",
         r'collisionMask="shard"', 'collisionMask="noSuchCategory"', ["noSuchCategory"]),
    Edit("forcegrid resource name missing", 17, L + "sp_forst_wind.resources.xml", "sub",
         r'name="forestBreeze"', 'name="otherBreeze"', ["forestBreeze", "otherBreeze"]),
    Edit("texture file missing", 1, ENV + "env.tutorial.resources.xml", "sub",
         r'filename="landscapeTutorial.png"', 'filename="noSuchFile.png"', ["noSuchFile"]),
    Edit("Teleporter destination missing", 27, L + "test_life.objects.xml", "sub",
         r'destinationNode="[^"]*"', 'destinationNode="noSuchNode"', ["noSuchNode"]),

    # Node attributes and template-instance overrides.
    Edit("node position nan", 1, L + "sp_tut_pedestal.objects.xml", "sub",
         r'<node name="hoopoe" ref="player" position="50 15"', '<node name="hoopoe" ref="player" position="nan 15"',
         ["position", "hoopoe"]),
    Edit("node position text", 43, L + "playground.objects.xml", "sub",
         r'position="-16 20"', 'position="left up"', ["position"]),
    Edit("node rotation inf", 1, L + "sp_tut_pedestal.objects.xml", "sub",
         r'position="15.56 15.56" rotation="0.785"', 'position="15.56 15.56" rotation="inf"', ["rotation"]),
    Edit("node scale 0", 1, L + "sp_tut_pedestal.objects.xml", "sub",
         r'<node name="hoopoe" ref="player" position="50 15"',
         '<node name="hoopoe" ref="player" position="50 15" scale="0 0"', ["scale"]),
    Edit("node layer missing", 1, L + "sp_tut_pedestal.objects.xml", "sub",
         r'<node name="ground" layer="main"', '<node name="ground" layer="noSuchLayer"', ["noSuchLayer"]),
    Edit("node name empty", 1, L + "sp_tut_pedestal.objects.xml", "sub",
         r'<node name="ground"', '<node name=""', ["name"]),
    Edit("override nan on template instance", 30, L + "mp_summit.objects.xml", "ins",
         r'<node name="player1" ref="player"', '        <BirdFlyingMovement maxVelocity="nan"/>', ["maxVelocity"]),
    Edit("override -1 on template instance", 1, L + "sp_tut_pedestal.objects.xml", "sub",
         r'<node name="hoopoe" ref="player" position="50 15"/>',
         '<node name="hoopoe" ref="player" position="50 15"><Box2dBody linearDamping="-1"/></node>',
         ["linearDamping"]),
    Edit("override text on template instance", 20, L + "sp_forst_fog.objects.xml", "ins",
         r'<node name="beacon" ref="beacon"', '        <Beacon densityFactor="heavy"/>', ["densityFactor"]),
    Edit("node rotation text on template instance", 21, L + "mp_4stone.objects.xml", "sub",
         r'<node name="shard1" ref="shard"', '<node name="shard1" ref="shard" rotation="north"', ["rotation"]),

    # Doubled names.
    Edit("template defined twice", 15, GT, "dup",
         r'<node templateName="shard" layer="main">', None, ["shard", "twice"]),
    Edit("template defined twice (player)", 1, GT, "dup",
         r'<node templateName="player" layer="main">', None, ["player", "twice"]),
    Edit("sibling names doubled", 1, L + "sp_tut_pedestal.objects.xml", "dup",
         r'<node name="exitToAge"', None, ["exitToAge"]),
    Edit("sibling names doubled (bird)", 30, L + "mp_summit.objects.xml", "dup",
         r'<node name="player2" ref="player"', None, ["player2"]),
    Edit("resource defined twice", 17, L + "sp_forst_wind.resources.xml", "dup",
         r'<forcegrid name="forestBreeze"', None, ["forestBreeze"]),
    Edit("config key twice", 1, L + "sp_tut_pedestal.config.xml", "ins",
         r'<shardsInArea value="3"/>', '    <shardsInArea value="5"/>', ["shardsInArea"]),

    # Removed lines.
    Edit("arena start position removed", 30, L + "mp_summit.objects.xml", "del",
         r'<node name="player2startPosition"', None, ["player2startPosition", "startPosition"]),
    Edit("arena all start positions removed", 29, L + "mp_doublepit.objects.xml", "sub",
         r'<node name="player(\d)startPosition"', r'<node name="player\1start"', ["startPosition"]),
    Edit("campaign start position removed", 1, L + "sp_tut_pedestal.objects.xml", "del",
         r'<node name="player1startPosition"', None, ["player1startPosition", "startPosition"]),
    Edit("campaign bird removed", 1, L + "sp_tut_pedestal.objects.xml", "del",
         r'<node name="hoopoe" ref="player"', None, ["hoopoe"]),
    Edit("beacon stone removed", 30, L + "mp_summit.objects.xml", "del",
         r'<node name="torchSpawnStone"', None, ["torchSpawnStone"]),
    Edit("pedestal ring child removed", 1, L + "sp_tut_pedestal.objects.xml", "del",
         r'<ShardProgressCircle', None, ["ShardProgressCircle"]),
    Edit("closing tag removed", 5, L + "sp_lakeside.objects.xml", "del",
         r'^    </node>', None, ["sp_lakeside.objects.xml"]),
    Edit("forcegrid file removed from resources", 17, L + "sp_forst_wind.resources.xml", "sub",
         r'cells="160 80"', 'cells="160 80" filename="noSuchGrid.bfg"', ["noSuchGrid"]),

    # Resource values.
    Edit("forcegrid cells huge", 17, L + "sp_forst_wind.resources.xml", "sub",
         r'cells="160 80"', 'cells="100000 100000"', ["cells"]),
    Edit("forcegrid cells 0", 17, L + "sp_forst_wind.resources.xml", "sub",
         r'cells="160 80"', 'cells="0 0"', ["cells"]),
    Edit("texture grid huge", 1, ENV + "env.tutorial.resources.xml", "sub",
         r'filename="landscapeTutorial.png"', 'filename="landscapeTutorial.png" grid="100000 100000"', ["grid"]),
    Edit("animation frameRate 0", 51, L + "paths.resources.xml", "sub",
         r'frameRate="30"', 'frameRate="0"', ["frameRate"]),
    Edit("animation frameRate nan", 44, L + "animation.resources.xml", "sub",
         r'frameRate="30"', 'frameRate="nan"', ["frameRate"]),
]


def run_game(game, data, level, rundir, seconds, display, address_space):
    """Runs the game on the level; (status, quit seconds or 'self', log lines, output)."""
    if os.path.isdir(rundir):
        shutil.rmtree(rundir)
    os.makedirs(rundir)
    env = dict(os.environ, VARNEL_DATA_DIR=data.rstrip("/") + "/", XDG_DOCUMENTS_DIR=rundir,
               ALSOFT_DRIVERS="null", DISPLAY=display)

    def limit():
        if address_space:
            resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
        os.setsid()

    log = os.path.join(rundir, "Varnel.log")
    with open(os.path.join(rundir, "output.txt"), "wb") as out:
        proc = subprocess.Popen([game, "level=%d" % level], env=env, stdout=out, stderr=subprocess.STDOUT,
                                preexec_fn=limit)
        # The seconds count from the level's entry (a loaded machine starts slowly).
        start = time.monotonic()
        entered = None
        while proc.poll() is None:
            now = time.monotonic()
            if entered is None and (now - start > 60 or (os.path.exists(log) and
                                                         "entering level" in open(log, errors="replace").read())):
                entered = now
            if entered is not None and now - entered >= seconds:
                break
            time.sleep(0.1)
        quit_time = "self"
        if proc.poll() is None:
            sent = time.monotonic()
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(timeout=QUIT_LIMIT)
                quit_time = "%.2f" % (time.monotonic() - sent)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
                quit_time = "hung"
    lines = open(log, errors="replace").read().splitlines() if os.path.exists(log) else []
    # The banners carry the date.
    lines = [l for l in lines if l.strip() and not l.startswith("--- ")]
    output = open(os.path.join(rundir, "output.txt"), errors="replace").read()
    return proc.returncode, quit_time, lines, output


def status_text(code):
    return "signal %d" % -code if code < 0 else str(code)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--game", default=os.path.join(ROOT, "build/release/games/Skylume/skylume"))
    parser.add_argument("--data", default=os.path.join(ROOT, "data"))
    parser.add_argument("--seconds", type=float, default=4.0, help="seconds the level runs before SIGTERM")
    parser.add_argument("--only", help="regular expression: the edits whose name matches")
    parser.add_argument("--list", action="store_true", help="lists the edits (and those that no longer apply) and ends")
    parser.add_argument("--keep", help="folder for the copy, logs and outputs")
    parser.add_argument("--markdown", help="writes the table to this file too")
    parser.add_argument("--address-space", type=float, default=4.0,
                        help="GiB of address space the game gets (ulimit -v); 0 for no limit (a sanitized game "
                             "reserves terabytes for its shadow memory)")
    args = parser.parse_args()

    edits = [e for e in EDITS if not args.only or re.search(args.only, e.name)]
    if args.list:
        stale = 0
        for e in edits:
            applies = e.apply(open(os.path.join(args.data, e.path), encoding="utf-8").read()) is not None
            stale += not applies
            print("%-45s level=%-3d %s%s" % (e.name, e.level, e.path, "" if applies else "  (does not apply)"))
        return 1 if stale else 0
    display = os.environ.get("DISPLAY")
    if not display:
        print("no DISPLAY: start an Xvfb and set it", file=sys.stderr)
        return 2
    if not os.access(args.game, os.X_OK):
        print("no game at %s" % args.game, file=sys.stderr)
        return 2
    address_space = int(args.address_space * 1024 ** 3)
    work = args.keep or tempfile.mkdtemp(prefix="data-edits-")
    os.makedirs(work, exist_ok=True)
    data = os.path.join(work, "data")
    if os.path.isdir(data):
        shutil.rmtree(data)
    shutil.copytree(args.data, data)
    print("work folder: %s" % work, file=sys.stderr)

    # The unedited levels: what their logs hold already. Lines are compared
    # with their numbers blanked (frame counts, addresses).
    def shape(line):
        return re.sub(r"\d+", "#", line)

    baseline = {}
    for level in sorted({e.level for e in edits}):
        status, quit_time, lines, _ = run_game(args.game, data, level, os.path.join(work, "level-%d" % level),
                                               args.seconds, display, address_space)
        baseline[level] = {shape(l) for l in lines}
        print("baseline level=%d: status %s, quit %s, %d log lines" % (level, status_text(status), quit_time,
                                                                       len(lines)), file=sys.stderr)

    rows = []
    failed = 0
    for number, e in enumerate(edits, 1):
        path = os.path.join(data, e.path)
        original = open(path, encoding="utf-8").read()
        changed = e.apply(original)
        if changed is None:
            rows.append((e, "-", "-", "edit did not apply (the data changed)"))
            failed += 1
            continue
        with open(path, "w", encoding="utf-8") as f:
            f.write(changed)
        try:
            rundir = os.path.join(work, "edit-%03d" % number)
            status, quit_time, lines, output = run_game(args.game, data, e.level, rundir, args.seconds, display,
                                                        address_space)
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original)
        new = [l for l in lines if shape(l) not in baseline[e.level]]
        named = [l for l in new if any(n in l for n in e.names)]
        if named:
            line = named[0]
        elif new:
            line = "(other) " + new[0]
        else:
            line = "none"
        # A sanitized game's first report, else the output's last line.
        reports = [l for l in output.splitlines() if "runtime error" in l or "Sanitizer:" in l]
        tail = reports[:1] or [l for l in output.splitlines() if l.strip()][-1:]
        if (status != 0 or reports) and tail:
            line += "  [output: %s]" % tail[0][:160]
        if status != 0 or quit_time == "hung" or not named:
            failed += 1
        rows.append((e, status_text(status), quit_time, line))
        print("%3d %-45s level=%-3d status %-9s quit %-5s %s" % (number, e.name, e.level, status_text(status),
                                                                   quit_time, line[:160]), file=sys.stderr)

    table = ["| edit | level | file | status | quit s | line |", "|---|---|---|---|---|---|"]
    for e, status, quit_time, line in rows:
        table.append("| %s | %d | %s | %s | %s | %s |" % (e.name, e.level, e.path.split("/")[-1], status, quit_time,
                                                          line.replace("|", "\\|")[:300]))
    print("\n".join(table))
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write("\n".join(table) + "\n")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
