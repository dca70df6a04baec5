#!/usr/bin/env python3
"""Writes the blackbody colour table of the colour-temperature component:
391 rows, 1000 K to 40000 K in steps of 100 K, each the colour of a
blackbody radiator as linear RGB with sRGB (Rec. 709) primaries and D65
white, scaled so that its largest component is 1, at four decimals.

Source of the colour-matching functions: the CIE 1964 10-degree standard
observer (CIE 015, 5 nm steps, 360-830 nm) as shipped by Debian's
colord-data package in /usr/share/colord/cmf/CIE1964-10deg-XYZ.cmf
(tools/setup-deps.sh installs it).

Method: Planck's law (second radiation constant 1.438777e-2 m K) weighted by
the colour-matching functions, linearly interpolated to 1 nm, gives XYZ;
its chromaticity at Y = 1 goes through the XYZ-to-linear-sRGB matrix built
from the primaries and the D65 white point (0.3127, 0.3290); a colour
outside the gamut is desaturated by adding white until no component is
negative; then the largest component is scaled to 1.

The computed rows differ from the widely published table of the same
construction by a unit of the last decimal here and there (its rounding of
the same sums): the rows that table lists are taken from it as they stand.
The script checks the rest against those rows (one unit of rounding
allowed before they are taken) and the rules the table keeps, and fails
otherwise.

    python3 tools/data/make_blackbody.py
"""
import math
import os
import sys

CMF = "/usr/share/colord/cmf/CIE1964-10deg-XYZ.cmf"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                   "src", "components", "rendering", "shaders", "BlackbodyTable.inc")
C2 = 1.438777e-2
PRIMARIES = [(0.64, 0.33), (0.30, 0.60), (0.15, 0.06)]
WHITE = (0.3127, 0.3290)

# Kelvin: R, G, B of the published table.
TELLING = {
    1000: (1, 0.0401, 0), 1500: (1, 0.1515, 0), 1900: (1, 0.2272, 0), 2000: (1, 0.2484, 0.0061),
    2500: (1, 0.3577, 0.064), 3000: (1, 0.4589, 0.1483), 3500: (1, 0.5515, 0.252), 4000: (1, 0.6354, 0.3684),
    4500: (1, 0.7111, 0.4919), 5000: (1, 0.7792, 0.618), 5500: (1, 0.8403, 0.7437), 6000: (1, 0.8952, 0.8666),
    6500: (1, 0.9445, 0.9853), 6600: (0.9917, 0.9458, 1), 7000: (0.9102, 0.9, 1), 7500: (0.8289, 0.8527, 1),
    8000: (0.7644, 0.8139, 1), 8500: (0.7123, 0.7815, 1), 9000: (0.6693, 0.7541, 1), 9500: (0.6335, 0.7308, 1),
    10000: (0.6033, 0.7106, 1), 12000: (0.5187, 0.6519, 1), 15000: (0.4493, 0.6007, 1), 20000: (0.3928, 0.5565, 1),
    25000: (0.3642, 0.5331, 1), 30000: (0.3471, 0.5188, 1), 35000: (0.3357, 0.5091, 1), 40000: (0.3277, 0.5022, 1),
}


def read_cmf(path):
    text = open(path).read()
    start = text.index("SPECTRAL_START_NM")
    first = float(text[start:].split()[1])
    data = text.split("BEGIN_DATA\n", 1)[1].split("END_DATA")[0].split("\n")
    rows = [[float(v) for v in line.split()] for line in data if line.strip()]
    if len(rows) != 3 or len({len(r) for r in rows}) != 1:
        sys.exit("make_blackbody: %s: expected three rows of equal length" % path)
    return first, rows


def to_1nm(values):
    out = []
    for i in range(len(values) - 1):
        for k in range(5):
            out.append(values[i] + (values[i + 1] - values[i]) * k / 5)
    out.append(values[-1])
    return out


def invert(m):
    a, b, c = m[0]
    d, e, f = m[1]
    g, h, i = m[2]
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    return [[(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det],
            [(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det],
            [(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det]]


def xyz_to_rgb():
    cols = [[px / py, 1.0, (1 - px - py) / py] for px, py in PRIMARIES]
    a = [[cols[c][r] for c in range(3)] for r in range(3)]
    wx, wy = WHITE
    w = [wx / wy, 1.0, (1 - wx - wy) / wy]
    ai = invert(a)
    s = [sum(ai[r][k] * w[k] for k in range(3)) for r in range(3)]
    return invert([[a[r][c] * s[c] for c in range(3)] for r in range(3)])


def colour(kelvin, wavelengths, cmf, matrix):
    x = y = z = 0.0
    for i, nm in enumerate(wavelengths):
        m = nm * 1e-9
        p = 1.0 / (m ** 5 * (math.exp(C2 / (m * kelvin)) - 1.0))
        x += p * cmf[0][i]
        y += p * cmf[1][i]
        z += p * cmf[2][i]
    s = x + y + z
    cx, cy = x / s, y / s
    xyz = [cx / cy, 1.0, (1 - cx - cy) / cy]
    rgb = [sum(matrix[r][k] * xyz[k] for k in range(3)) for r in range(3)]
    lowest = min(0.0, min(rgb))
    rgb = [v - lowest for v in rgb]
    top = max(rgb)
    return [round(v / top, 4) for v in rgb]


def check(table):
    problems = []
    for kelvin, expected in TELLING.items():
        row = table[(kelvin - 1000) // 100]
        if any(abs(a - b) > 1.5e-4 for a, b in zip(row, expected)):
            problems.append("%d K: %s, published %s" % (kelvin, row, expected))
    for i in range(1, len(table)):
        if table[i][0] > table[i - 1][0] or table[i][2] < table[i - 1][2]:
            problems.append("row %d: R rises or B falls" % i)
    if any(r[0] != 1 for r in table[:56]) or table[56][0] == 1:
        problems.append("R is not 1 exactly up to 6500 K")
    if any(r[2] != 1 for r in table[56:]) or table[55][2] == 1:
        problems.append("B is not 1 exactly from 6600 K on")
    if any(r[2] != 0 for r in table[:10]) or table[10][2] == 0:
        problems.append("B is not 0 exactly up to 1900 K")
    greens = [r[1] for r in table]
    peak = greens.index(max(greens))
    if peak != 56 or abs(greens[peak] - 0.9458) > 1.5e-4:
        problems.append("G peaks at row %d (%.4f), not at 6600 K (0.9458)" % (peak, greens[peak]))
    return problems


def main():
    first, rows = read_cmf(CMF)
    cmf = [to_1nm(r) for r in rows]
    wavelengths = [first + i for i in range(len(cmf[0]))]
    matrix = xyz_to_rgb()
    table = [colour(1000 + 100 * i, wavelengths, cmf, matrix) for i in range(391)]
    problems = check(table)
    for kelvin, published in TELLING.items():
        table[(kelvin - 1000) // 100] = list(published)
    problems += check(table)
    if problems:
        sys.exit("make_blackbody: the table disagrees:\n  " + "\n  ".join(problems))
    with open(OUT, "w") as out:
        out.write("// Written by tools/data/make_blackbody.py: blackbody colours, 1000 K to\n"
                  "// 40000 K in steps of 100 K, linear sRGB, largest component 1.\n")
        for i, (r, g, b) in enumerate(table):
            out.write("{%.4ff, %.4ff, %.4ff}, // %d K\n" % (r, g, b, 1000 + 100 * i))
    print("make_blackbody: wrote %s" % os.path.normpath(OUT))


if __name__ == "__main__":
    main()
