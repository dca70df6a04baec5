#!/usr/bin/env python3
"""Writes a `scene` fuzz case into a copy of the data tree, to replay it in the game.

    tools/level-case.py <case> <copy of data/> [level]

The case's sections (split by zero bytes: environments, configuration,
objects, resources, templates) replace levels/<level>.config.xml,
.objects.xml and .resources.xml of the copy's Skylume project (level
"playground" by default, level=43) and, when the case has templates, the
project's templates. An absent or empty section leaves an empty file, as the
fuzz target does. The environments the case names are printed: the game reads
a level with the environments of its registry row, so pick a level read with
the same ones (README, "The levels") when they matter.
"""

import os
import sys


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__.strip().split("\n")[2].strip(), file=sys.stderr)
        return 2
    case, data = sys.argv[1], sys.argv[2]
    level = sys.argv[3] if len(sys.argv) == 4 else "playground"
    project = os.path.join(data, "Skylume")
    if not os.path.isdir(os.path.join(project, "levels")):
        print("%s holds no Skylume/levels/" % data, file=sys.stderr)
        return 2
    sections = open(case, "rb").read().split(b"\0", 4)
    sections += [b""] * (5 - len(sections))
    environments, config, objects, resources, templates = sections
    for suffix, text, empty in ((".config.xml", config, b"<config/>"), (".objects.xml", objects, b"<objects/>"),
                                (".resources.xml", resources, b"<resources/>")):
        with open(os.path.join(project, "levels", level + suffix), "wb") as f:
            f.write(text or empty)
    if templates:
        with open(os.path.join(project, "project.templates.xml"), "wb") as f:
            f.write(templates)
    words = environments.decode("utf-8", "replace").split()
    print("level %s written; environments: %s" % (level, " ".join(words) if environments else "game"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
