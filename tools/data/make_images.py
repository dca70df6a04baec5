#!/usr/bin/env python3
"""Draws the images of the sample data tree and writes them as PNG files.

    python3 tools/data/make_images.py [data-folder]

The data folder defaults to data/ beside tools/. Everything is drawn from
code (signed distances, value noise), with the standard library only, and the
output is the same bytes on every run, so regenerated files diff cleanly.

Written files:
    global/textures/defaultTexture.png   64 x 64 checker, the fallback texture
    Skylume/textures/sky.png             512 x 288 evening sky with the sun, its middle 256 x 144
                                         the view at zoom 1, the rest for wider views
    Skylume/textures/mountains.png       1024 x 512, 1 x 2 grid: far range, near hills
    Skylume/textures/clouds.png          512 x 256, 2 x 2 grid of clouds
    Skylume/textures/bird.png            256 x 128, 4 x 2 grid: eight wing poses
    Skylume/textures/playground.png      256 x 256, 2 x 2 grid: crate, ball, ground, stone wall
    Skylume/textures/finch.png           256 x 128, 4 x 2 grid: finch body, head, four wing
                                         poses, a swinging paddle and a perch branch
    Skylume/textures/showcase.png        256 x 64, 4 x 1 grid: red, green, blue and yellow tiles,
                                         each a flat face in a dark frame with a white dot
    Skylume/textures/menu.png            256 x 128, 4 x 2 grid: five white option icons (sun, moon,
                                         star, leaf, drop), the knob's ring, its pointer and a
                                         "picked" tick; white so that blend colours tint them
    Skylume/textures/colorandlight.png   512 x 256, 4 x 2 grid: hue wheel, grey ramp, sky swatch,
                                         foliage swatch, warning sign, torch glow, flat mid-grey
                                         patch, torch
    Skylume/textures/cloudband.png       256 x 64 band of clouds that repeats across its width
    Skylume/textures/notch.png           64 x 32, 2 x 1 grid: a spent and a lit notch of the
                                         head-up display's countdown rings
    Skylume/textures/gear.png            64 x 64 gear wheel with a hub
    global/textures/linkPoint.png        16 x 16 ring, the marker of a curve's control point
    Skylume/textures/stone.png           64 x 64 repeating tile: four flat stones in mortar
    Skylume/textures/bezel.png           32 x 32 frame: a gold border 8 texels wide around a
                                         dark translucent centre
    Skylume/textures/puffs.png           64 x 64, 2 x 2 grid of soft smoke puffs, pale grey, each a
                                         little different; vertex colours tint them
    Skylume/textures/spark.png           32 x 32 white spark: a hot core with four short rays
    Skylume/textures/ribbon.png          64 x 16 ribbon gradient: fades in from u 0 and out toward
                                         u 1, soft at both edges across v
    Skylume/textures/grassTuft.png       32 x 32 tuft of grass blades rooted on the bottom row
    Skylume/textures/landscapeForst.png  1536 x 384 wooded hills, two ranges, clear above them; the
                                         ranges carry on to both sides, their foot on down
    Skylume/textures/landscapeKarst.png  1536 x 384 grey rock: jagged cliffs with streaked faces; the
                                         ranges carry on to both sides, their foot on down
    Skylume/textures/landscapeFrost.png  1536 x 384 snow-covered peaks in blue shade; the
                                         ranges carry on to both sides, their foot on down
    Skylume/textures/landscapeTutorial.png 1536 x 384 hills at dawn under a warm, translucent haze;
                                         as wide and deep as the others
    Skylume/textures/flames.png          128 x 32, 4 x 1 grid: a tongue of flame, white with a soft
                                         edge, its tip swaying from frame to frame; vertex colours
                                         tint it
    Skylume/textures/leaf.png            32 x 32 leaf with its stem and midrib, pale so that
                                         vertex colours tint it
    Skylume/textures/windStreak.png      64 x 8 streak of wind: a thin white line, bright in its
                                         front third, thinning and fading toward its tail
    Skylume/textures/windLeaf.png        32 x 32, 2 x 2 grid: a small rounded leaf seen flat, edge
                                         on and half turned, pale so that vertex colours tint it
    Skylume/textures/matchBar.png        16 x 16 white square with a soft rim: match bars
    Skylume/textures/matchRanks.png      160 x 32, 5 x 1 grid: rank badges with 1 to 5 pips
    Skylume/textures/matchPortraits.png  480 x 96, 5 x 1 grid: the five birds in their colours
    Skylume/textures/hearts.png          64 x 32, 2 x 1 grid: a lit heart (warm red) and a spent one
                                         (dark grey), the notches of a bird's ring of health
    Skylume/textures/indicator.png       64 x 96 white drop pointing up round a dark disc: the
                                         off-screen indicator, tinted in the player's colour
    Skylume/textures/vignette.png        256 x 144 black vignette: clear in the middle quarter, dark
                                         toward it and evenly dark around it, the backdrop of a
                                         bird's ring while it is hurt
    Skylume/textures/lightningStreak.png 16 x 128 faint warning streak of a bolt: a soft white line
                                         fading out at both ends
    Skylume/textures/lightningBolt.png   32 x 128 jagged bolt: a white-hot zigzag core in a blue glow,
                                         from the top edge to the bottom edge
    Skylume/textures/deadBranch.png      128 x 32 dead branch: a grey-brown bough with two snags
    Skylume/textures/stormTreeCrown.png  128 x 72 a tree's leafy crown: round clumps lit from the top
                                         left, the trunk's fork under it
    Skylume/textures/stormTreeTrunk.png  32 x 128 a tree's trunk: flared roots on the bottom row,
                                         furrowed bark, two stubs of lost boughs
    Skylume/textures/rockFace.png        64 x 64 repeating tile of weathered rock: mottled grey-brown,
                                         slanted strata, dark cracks; fills the outlines of rocks
    Skylume/textures/exitGlow.png        64 x 64 soft white glow fading to every edge: a way out of a
                                         level, tinted by it
    Skylume/textures/bramble.png         128 x 64 bramble hedge: dark tangled stems with thorns
    Skylume/textures/bubbles.png         16 x 16 air bubble: a pale ring with a highlight
    Skylume/textures/droplets.png        16 x 16 water droplet, pointed at its top
    Skylume/textures/beaconLink.png      16 x 32 iron chain link: an upright oval ring
    Skylume/textures/torchChainEnd.png   32 x 32 end of the beacon's chain: a ring with a
                                         grip bar, the handle birds take
    Skylume/textures/waterBand.png       64 x 64 still water: a bright rippled surface band on
                                         top, deepening blue below, half translucent
    Skylume/textures/fallingWater.png    32 x 64 falling water: pale streaks down a blue sheet
    Skylume/textures/log.png             64 x 16 a floating log: bark with rings at both ends
    Skylume/textures/reeds.png           64 x 64 a reed bed: stalks rooted on the bottom row,
                                         brown heads on the tallest
    Skylume/textures/ram.png             256 x 192, 4 x 4 grid of 64 x 48: a horned ram facing right,
                                         standing, grazing, four walking and two running steps,
                                         head lowered (two), crouched, leaping, falling, lying,
                                         sitting and halfway down
    Skylume/textures/elderOwl.png        128 x 64, 4 x 2 grid of 32 x 32: an old brown owl, asleep
                                         (two breaths), half awake, eyes open, blinking, looking
                                         left, looking right and ruffled
    Skylume/textures/fox.png             256 x 128, 4 x 2 grid: a red fox facing right standing,
                                         running, sitting and leaping; a bush; the den's mound;
                                         two empty cells
    Skylume/textures/lux.png             256 x 96, 4 x 2 grid of 64 x 48: a lynx-like lux facing
                                         right, standing, two stalking steps, crouched, leaping,
                                         lying, eating and biting
    Skylume/textures/eagleParts.png      the bird rig's parts as birdParts.png: a dark brown eagle
                                         with a pale golden head and a hooked yellow beak
    Skylume/textures/falconParts.png     the same for a slate grey falcon with a dark cap
    Skylume/textures/eyrie.png           128 x 32 the eagles' eyrie: a nest of criss-crossed sticks
    Skylume/textures/fish.png            128 x 96 the fish, facing right, 2 columns x 3 rows of
                                         64 x 32: a silver minnow, a barred green perch and
                                         a golden carp, each with its tail fin up (left) and
                                         down (right)
    Skylume/textures/lakeBed.png         256 x 16 a lake bed: brown silt, darker below, with
                                         pale pebbles half sunk along its top edge
    Skylume/textures/lakeStone.png       32 x 32 a grey stone on the lake bed: a rounded
                                         diamond lit from the top left, moss on its crown

Colours are stored straight (not premultiplied). Fully transparent pixels
carry the colour of the nearest shape so that linear filtering does not pull
a dark fringe into the edges.
"""

import math
import os
import struct
import sys
import zlib


# ---------------------------------------------------------------- PNG output

def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filter_row(kind, row, prev, bpp):
    if kind == 0:
        return row
    out = bytearray(len(row))
    for i, v in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = prev[i]
        if kind == 1:
            p = a
        elif kind == 2:
            p = b
        elif kind == 3:
            p = (a + b) >> 1
        else:
            c = prev[i - bpp] if i >= bpp else 0
            p = _paeth(a, b, c)
        out[i] = (v - p) & 0xFF
    return out


def _cost(data):
    # Smallest sum of the bytes read as signed values: the usual row heuristic.
    return sum(v if v < 128 else 256 - v for v in data)


def write_png(path, width, height, channels, pixels):
    """pixels: bytearray of height rows of width * channels bytes."""
    colour_type = {1: 0, 2: 4, 3: 2, 4: 6}[channels]
    stride = width * channels
    raw = bytearray()
    prev = bytes(stride)
    for y in range(height):
        row = pixels[y * stride:(y + 1) * stride]
        best = None
        for kind in range(5):
            f = _filter_row(kind, row, prev, channels)
            cost = _cost(f)
            if best is None or cost < best[0]:
                best = (cost, kind, f)
        raw.append(best[1])
        raw += best[2]
        prev = row

    def chunk(tag, body):
        c = struct.pack(">I", len(body)) + tag + body
        return c + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)
    print("wrote %s (%d x %d, %d channels, %d bytes)" % (path, width, height, channels, len(png)))


def render(width, height, channels, shade):
    """shade(x, y) -> (r, g, b, a) floats in 0..1 at the pixel centre."""
    px = bytearray(width * height * channels)
    i = 0
    for y in range(height):
        for x in range(width):
            r, g, b, a = shade(x + 0.5, y + 0.5)
            vals = (r, g, b, a)[:channels] if channels != 2 else (r, a)
            for v in vals:
                px[i] = max(0, min(255, int(v * 255.0 + 0.5)))
                i += 1
    return px


# ---------------------------------------------------------------- helpers

def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def smoothstep(e0, e1, x):
    t = clamp01((x - e0) / (e1 - e0))
    return t * t * (3.0 - 2.0 * t)


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def rgb(r, g, b):
    return (r / 255.0, g / 255.0, b / 255.0)


def over(dst, colour, alpha):
    """Straight-alpha 'over': dst (r, g, b, a), colour (r, g, b), alpha 0..1."""
    if alpha <= 0.0:
        return dst
    da = dst[3]
    oa = alpha + da * (1.0 - alpha)
    if da <= 0.0:
        return (colour[0], colour[1], colour[2], alpha)
    k = da * (1.0 - alpha)
    return tuple((colour[i] * alpha + dst[i] * k) / oa for i in range(3)) + (oa,)


def coverage(d):
    """Antialiased coverage of a shape from its signed distance in pixels."""
    return clamp01(0.5 - d)


def _hash(i, seed):
    # Integer hash to [0, 1): stable across Python versions, unlike random.
    h = (i * 374761393 + seed * 668265263) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFFFF) / float(0x1000000)


def noise1(x, seed):
    i = math.floor(x)
    t = x - i
    t = t * t * (3.0 - 2.0 * t)
    return _hash(i, seed) * (1.0 - t) + _hash(i + 1, seed) * t


def fbm1(x, seed, octaves):
    total, amp, norm = 0.0, 1.0, 0.0
    for o in range(octaves):
        total += noise1(x, seed + o * 17) * amp
        norm += amp
        x *= 2.03
        amp *= 0.5
    return total / norm


# Signed distances (negative inside), in pixels.

def sd_circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def sd_ellipse(px, py, cx, cy, rx, ry, angle=0.0):
    # Scaled-circle approximation: exact enough for edge antialiasing.
    dx, dy = px - cx, py - cy
    c, s = math.cos(angle), math.sin(angle)
    u, v = dx * c + dy * s, -dx * s + dy * c
    return (math.hypot(u / rx, v / ry) - 1.0) * min(rx, ry)


def sd_triangle(px, py, a, b, c):
    def seg(p0, p1):
        ex, ey = p1[0] - p0[0], p1[1] - p0[1]
        wx, wy = px - p0[0], py - p0[1]
        t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey))
        return (wx - ex * t) ** 2 + (wy - ey * t) ** 2, ex * wy - ey * wx
    d0, s0 = seg(a, b)
    d1, s1 = seg(b, c)
    d2, s2 = seg(c, a)
    d = math.sqrt(min(d0, d1, d2))
    inside = (s0 >= 0 and s1 >= 0 and s2 >= 0) or (s0 <= 0 and s1 <= 0 and s2 <= 0)
    return -d if inside else d


# ---------------------------------------------------------------- images

def default_texture():
    dark, bright = rgb(48, 48, 56), rgb(230, 40, 200)

    def shade(x, y):
        c = bright if (int(x) // 8 + int(y) // 8) % 2 == 0 else dark
        return c + (1.0,)
    return 64, 64, 3, render(64, 64, 3, shade)


def sky():
    # The levels' 256 x 144 sky in the middle of a canvas twice as large: the
    # sky stays with the camera, and the margin, the gradient's ends carried
    # on, fills the widest view of any level (the front end's at zoom 0.5).
    w, h = 256, 144
    mx, my = w // 2, h // 2
    top, mid, horizon = rgb(38, 70, 150), rgb(98, 150, 214), rgb(250, 208, 160)
    sun_x, sun_y, sun_r = 0.70 * w, 0.32 * h, 7.0
    glow = rgb(255, 226, 170)

    def shade(x, y):
        x, y = x - mx, y - my
        t = y / h
        c = mix(top, mid, smoothstep(0.0, 0.55, t))
        c = mix(c, horizon, smoothstep(0.45, 1.0, t))
        d = math.hypot(x - sun_x, y - sun_y)
        c = mix(c, glow, 0.55 * math.exp(-d / 28.0))
        c = mix(c, rgb(255, 248, 222), coverage(d - sun_r))
        return c + (1.0,)
    return w + 2 * mx, h + 2 * my, 3, render(w + 2 * mx, h + 2 * my, 3, shade)


def mountains():
    w, cell = 1024, 256
    # Far range (cell 0): overlapping triangular peaks with rough flanks, lit
    # from the right (where the sun stands in the sky).
    peaks = []
    x = -40.0
    k = 0
    while x < w + 40:
        k += 1
        apex = cell * (0.14 + 0.30 * _hash(k, 21))
        slope = 0.55 + 0.45 * _hash(k, 22)
        lean = 0.5 * (_hash(k, 24) - 0.5)
        peaks.append((x, apex, slope, lean))
        x += 70.0 + 90.0 * _hash(k, 23)
    far_ridge, far_owner = [], []
    for x in range(w + 2):
        best, owner = 1e9, 0
        for i, (px, apex, slope, lean) in enumerate(peaks):
            y = apex + abs(x - px) * slope
            if y < best:
                best, owner = y, i
        far_ridge.append(best + 5.0 * (fbm1(x / 23.0, 31, 3) - 0.5))
        far_owner.append(owner)
    fore_ridge = [cell * (0.70 - 0.16 * fbm1(x / w * 11.0, 41, 4)) for x in range(w + 2)]
    far_top, far_low = rgb(104, 118, 172), rgb(156, 166, 206)
    far_lit, far_dark = rgb(140, 152, 198), rgb(84, 94, 148)
    fore = rgb(92, 104, 156)
    snow, snow_shadow = rgb(244, 246, 252), rgb(190, 200, 230)

    # Near hills (cell 1): smooth rolling line with a row of conifers.
    hill_ridge = [cell * (0.50 - 0.20 * fbm1(x / w * 5.0, 73, 3)) for x in range(w + 2)]
    hill_top, hill_low = rgb(104, 156, 88), rgb(48, 98, 70)
    grass_rim = rgb(150, 196, 110)
    tree = rgb(36, 82, 62)
    trees = []
    x = 10.0
    k = 0
    while x < w - 10:
        k += 1
        height = 22.0 + 26.0 * _hash(k, 5)
        base = hill_ridge[int(x)] + 6.0
        if _hash(k, 9) > 0.35:
            trees.append((x, base, height, height * 0.34))
        x += 14.0 + 34.0 * _hash(k, 7)

    def tree_distance(px, py):
        best = 1e9
        for tx, base, th, half in trees:
            if abs(px - tx) > half + 2 or py < base - th - 2 or py > base + 2:
                continue
            # Two stacked triangles: a stylised conifer.
            d = sd_triangle(px, py, (tx - half, base - th * 0.35), (tx + half, base - th * 0.35),
                            (tx, base - th))
            d = min(d, sd_triangle(px, py, (tx - half * 1.2, base), (tx + half * 1.2, base),
                                   (tx, base - th * 0.7)))
            best = min(best, d)
        return best

    def shade(x, y):
        xi = int(x)
        if y < cell:
            if y > cell - 2:
                # Transparent gutter: linear filtering at the cell border must
                # not bleed the range into the top row of the hills.
                return far_low + (0.0,)
            ridge = far_ridge[xi]
            px, apex, slope, lean = peaks[far_owner[xi]]
            # The crest between the lit and the shaded face leans a little.
            lit = x > px + (y - apex) * lean
            depth = y - ridge
            c = mix(far_top, far_low, smoothstep(ridge, cell, y))
            c = mix(c, far_lit if lit else far_dark, 0.85 * (1.0 - smoothstep(10.0, 90.0, depth)))
            # Snow on the tops of the high peaks, ragged at its lower edge.
            cap = (cell * 0.38 - apex) * 0.55 + 6.0 * (noise1(x / 6.0, 3) - 0.5)
            if cap > 0.0 and y - apex < cap:
                c = mix(c, snow if lit else snow_shadow, coverage(y - apex - cap))
            out = (c[0], c[1], c[2], coverage(ridge - y))
            out = over(out, fore, coverage(fore_ridge[xi] - y))
            return out
        y -= cell
        ridge = hill_ridge[xi]
        c = mix(hill_top, hill_low, smoothstep(ridge, cell, y))
        c = mix(c, grass_rim, 1.0 - smoothstep(0.0, 3.0, y - ridge))
        out = (c[0], c[1], c[2], coverage(ridge - y))
        if trees:
            td = tree_distance(x, y)
            if td < 1.0:
                out = over(out, tree, coverage(td))
        if out[3] <= 0.0:
            out = (tree[0], tree[1], tree[2], 0.0)
        return out
    return w, 2 * cell, 4, render(w, 2 * cell, 4, shade)


def smin(a, b, k):
    """Smooth minimum of two distances: rounds the joint over about k pixels."""
    h = clamp01(0.5 + 0.5 * (b - a) / k)
    return b + (a - b) * h - k * h * (1.0 - h)


def clouds():
    cw, ch = 256, 128
    shapes = []
    for k in range(4):
        # A flat-bottomed heap of round puffs, the biggest near the middle.
        puffs = []
        n = 4 + k % 3
        bottom = ch * (0.78 + 0.05 * _hash(k, 1))
        span = cw * (0.52 + 0.16 * _hash(k, 2))
        for i in range(n):
            t = (i + 0.5) / n
            px = cw * 0.5 + (t - 0.5) * span + 8.0 * (_hash(k * 13 + i, 5) - 0.5)
            r = ch * (0.13 + 0.24 * math.sin(t * math.pi) ** 1.5 * (0.7 + 0.6 * _hash(k * 13 + i, 3)))
            py = bottom - r * (0.35 + 0.45 * _hash(k * 13 + i, 4))
            puffs.append((px, py, r))
        shapes.append((puffs, bottom))
    light, shadow = rgb(255, 255, 255), rgb(188, 200, 226)

    def shade(x, y):
        col, row = int(x // cw), int(y // ch)
        puffs, bottom = shapes[row * 2 + col]
        lx, ly = x - col * cw, y - row * ch
        d, n, weights = 1e9, 0.0, 0.0
        for px, py, r in puffs:
            pd = math.hypot(lx - px, ly - py) - r
            d = smin(d, pd, 6.0)
            # Each puff is lit from the upper right; the outermost puff under
            # the pixel counts most, blended so that no seam shows between puffs.
            wgt = math.exp(-max(pd, -r) / 5.0)
            n += wgt * ((lx - px) * 0.45 - (ly - py) * 0.9) / r
            weights += wgt
        n /= weights
        d = max(d, ly - bottom)
        a = smoothstep(1.5, -1.5, d)
        c = mix(shadow, light, clamp01(0.55 + 0.45 * n))
        # The base of the heap lies in its own shadow.
        c = mix(c, shadow, 0.6 * smoothstep(bottom - 16.0, bottom, ly))
        return c + (a,)
    return 2 * cw, 2 * ch, 4, render(2 * cw, 2 * ch, 4, shade)


def bird():
    cell = 64
    outline = rgb(52, 30, 36)
    body, belly = rgb(236, 132, 52), rgb(252, 204, 128)
    wing_near, wing_far = rgb(186, 76, 44), rgb(136, 56, 40)
    beak, eye = rgb(250, 200, 64), rgb(28, 20, 24)

    def wing(px, py, sx, sy, angle):
        # A long leaf from the shoulder with a smaller leaf for the flight feathers.
        dx, dy = -math.cos(angle), -math.sin(angle)
        d = sd_ellipse(px, py, sx + dx * 11.0, sy + dy * 11.0, 12.5, 5.0, math.atan2(dy, dx))
        a2 = angle - 0.25
        ex, ey = -math.cos(a2), -math.sin(a2)
        d2 = sd_ellipse(px, py, sx + dx * 15.0 + ex * 6.0, sy + dy * 15.0 + ey * 6.0,
                        9.0, 3.6, math.atan2(ey, ex))
        return min(d, d2)

    def pose(frame):
        phase = 2.0 * math.pi * frame / 8.0
        angle = math.radians(12.0 + 58.0 * math.cos(phase))
        bob = 1.6 * math.cos(phase)

        def shapes(px, py):
            y = py - bob
            s = {}
            s["far"] = wing(px, y, 31.0, 31.0, angle + 0.18)
            s["tail"] = sd_triangle(px, y, (20.0, 35.0), (5.0, 30.0), (8.0, 42.0))
            s["body"] = sd_ellipse(px, y, 30.0, 37.0, 15.0, 10.5, -0.18)
            s["belly"] = max(sd_ellipse(px, y, 33.0, 42.0, 10.0, 5.0, -0.1), s["body"])
            s["head"] = sd_circle(px, y, 44.0, 29.5, 8.5)
            s["beak"] = sd_triangle(px, y, (50.5, 27.0), (59.5, 31.0), (50.5, 33.5))
            s["eye"] = sd_circle(px, y, 46.5, 27.5, 1.9)
            s["glint"] = sd_circle(px, y, 47.1, 26.9, 0.7)
            s["near"] = wing(px, y, 29.0, 34.0, angle)
            return s
        return shapes

    poses = [pose(f) for f in range(8)]

    def shade(x, y):
        col, row = int(x // cell), int(y // cell)
        s = poses[row * 4 + col](x - col * cell, y - row * cell)
        silhouette = min(s["far"], s["tail"], s["body"], s["head"], s["beak"], s["near"])
        out = (outline[0], outline[1], outline[2], 0.0)
        out = over(out, outline, coverage(silhouette - 1.3))
        out = over(out, wing_far, coverage(s["far"]))
        out = over(out, body, coverage(s["tail"]))
        out = over(out, body, coverage(s["body"]))
        out = over(out, belly, coverage(s["belly"]))
        out = over(out, outline, coverage(s["head"] - 1.0))
        out = over(out, body, coverage(s["head"]))
        out = over(out, beak, coverage(s["beak"]))
        out = over(out, eye, coverage(s["eye"]))
        out = over(out, rgb(255, 255, 255), coverage(s["glint"]))
        out = over(out, outline, coverage(s["near"] - 1.1))
        out = over(out, wing_near, coverage(s["near"]))
        return out
    return 4 * cell, 2 * cell, 4, render(4 * cell, 2 * cell, 4, shade)


def sd_box(px, py, cx, cy, hx, hy):
    dx, dy = abs(px - cx) - hx, abs(py - cy) - hy
    outside = math.hypot(max(dx, 0.0), max(dy, 0.0))
    return outside + min(max(dx, dy), 0.0)


def playground():
    cell = 128
    wood, wood_dark, wood_edge = rgb(196, 140, 74), rgb(150, 98, 46), rgb(92, 58, 30)
    red, white, blue, ink = rgb(222, 58, 52), rgb(246, 242, 232), rgb(54, 110, 206), rgb(40, 30, 34)
    grass, grass_dark, dirt, dirt_dark = rgb(96, 170, 72), rgb(62, 128, 52), rgb(136, 96, 62), rgb(104, 70, 46)
    stone, stone_dark, mortar = rgb(150, 150, 158), rgb(112, 112, 122), rgb(84, 80, 86)

    def crate(x, y):
        # Planks with a frame and a diagonal brace, filling the whole cell.
        grain = fbm1(y * 0.35 + 7.0 * math.floor(x / 32.0), 11, 3)
        c = mix(wood_dark, wood, 0.55 + 0.45 * grain)
        c = mix(c, wood_edge, coverage(1.5 - abs(math.fmod(x, 32.0) - 0.5)))
        frame = -sd_box(x, y, 64.0, 64.0, 50.0, 50.0)
        c = mix(c, wood, coverage(-frame))
        brace = abs((x - 14.0) - (y - 14.0)) / math.sqrt(2.0) - 8.0
        inside = sd_box(x, y, 64.0, 64.0, 50.0, 50.0)
        c = mix(c, mix(wood, wood_dark, 0.3), coverage(max(brace, inside)))
        for d in (frame, -sd_box(x, y, 64.0, 64.0, 62.0, 62.0), max(abs(brace) - 1.0, inside)):
            c = mix(c, wood_edge, coverage(abs(d) - 1.2))
        return c + (1.0,)

    def ball(x, y):
        d = sd_circle(x, y, 64.0, 64.0, 60.0)
        out = (ink[0], ink[1], ink[2], 0.0)
        # Six segments, alternating colours, as a beach ball seen from the side.
        a = math.atan2(y - 64.0, x - 64.0)
        seg = int(math.floor((a + math.pi) / (math.pi / 3.0))) % 6
        c = (red, white, blue, white, red, white)[seg]
        light = clamp01(1.0 - math.hypot(x - 44.0, y - 40.0) / 110.0)
        c = mix(mix(c, ink, 0.25), c, light)
        out = over(out, ink, coverage(d))
        out = over(out, c, coverage(d + 3.0))
        out = over(out, white, coverage(sd_circle(x, y, 64.0, 64.0, 10.0)))
        return out

    def ground(x, y):
        # A grass band along the top edge, then dirt with pebbles.
        edge = 18.0 + 6.0 * fbm1(x * 0.12, 23, 3)
        n = fbm1(x * 0.2 + y * 0.05, 31, 3)
        c = mix(dirt_dark, dirt, 0.5 + 0.5 * n)
        for i in range(6):
            px, py = 10.0 + 21.0 * i, 50.0 + 60.0 * _hash(i, 5)
            c = mix(c, dirt_dark, coverage(sd_ellipse(x, y, px, py, 5.0, 3.5)))
        g = mix(grass_dark, grass, clamp01(1.0 - y / edge + 0.3 * n))
        return mix(c, g, coverage(y - edge)) + (1.0,)

    def wall(x, y):
        row = int(y // 32.0)
        shift = 32.0 if row % 2 else 0.0
        bx = math.fmod(x + shift, 64.0)
        by = math.fmod(y, 32.0)
        d = sd_box(bx, by, 32.0, 16.0, 29.0, 13.0)
        n = fbm1(x * 0.3 + row * 13.0, 41, 3)
        c = mix(stone_dark, stone, 0.4 + 0.6 * n)
        return mix(mortar, c, coverage(d)) + (1.0,)

    cells = [crate, ball, ground, wall]

    def shade(x, y):
        col, row = int(x // cell), int(y // cell)
        return cells[row * 2 + col](x - col * cell, y - row * cell)
    return 2 * cell, 2 * cell, 4, render(2 * cell, 2 * cell, 4, shade)


def finch():
    cell = 64
    outline = rgb(44, 32, 40)
    plum, plum_dark, breast = rgb(112, 84, 150), rgb(78, 56, 112), rgb(236, 176, 110)
    wing_light, wing_dark = rgb(96, 150, 196), rgb(58, 98, 150)
    beak, eye = rgb(246, 210, 80), rgb(24, 18, 22)
    wood, wood_dark = rgb(176, 124, 70), rgb(112, 74, 40)
    leaf = rgb(92, 160, 80)

    def body(x, y):
        d = sd_ellipse(x, y, 34.0, 34.0, 20.0, 15.0, 0.15)
        tail = sd_triangle(x, y, (18.0, 30.0), (2.0, 22.0), (4.0, 34.0))
        belly = max(sd_ellipse(x, y, 38.0, 41.0, 14.0, 7.0, 0.1), d)
        out = (outline[0], outline[1], outline[2], 0.0)
        out = over(out, outline, coverage(min(d, tail) - 1.5))
        out = over(out, plum_dark, coverage(tail))
        out = over(out, plum, coverage(d))
        return over(out, breast, coverage(belly))

    def head(x, y):
        d = sd_circle(x, y, 30.0, 34.0, 17.0)
        b = sd_triangle(x, y, (44.0, 30.0), (60.0, 36.0), (44.0, 40.0))
        out = (outline[0], outline[1], outline[2], 0.0)
        out = over(out, outline, coverage(min(d, b) - 1.5))
        out = over(out, beak, coverage(b))
        out = over(out, plum, coverage(d))
        out = over(out, breast, coverage(max(sd_circle(x, y, 36.0, 42.0, 9.0), d)))
        out = over(out, eye, coverage(sd_circle(x, y, 37.0, 30.0, 3.2)))
        return over(out, rgb(255, 255, 255), coverage(sd_circle(x, y, 38.0, 29.0, 1.1)))

    def wing(angle, length):
        # A leaf from the shoulder at (44, 32) of the cell, pointing back.
        def shade(x, y):
            dx, dy = -math.cos(angle), -math.sin(angle)
            cx, cy = 44.0 + dx * length * 0.5, 32.0 + dy * length * 0.5
            d = sd_ellipse(x, y, cx, cy, length * 0.5, 7.0, math.atan2(dy, dx))
            tip = sd_ellipse(x, y, cx + dx * length * 0.25, cy + dy * length * 0.25, length * 0.3, 4.0,
                             math.atan2(dy, dx))
            out = (outline[0], outline[1], outline[2], 0.0)
            out = over(out, outline, coverage(d - 1.5))
            out = over(out, wing_light, coverage(d))
            return over(out, wing_dark, coverage(tip))
        return shade

    def paddle(x, y):
        d = sd_box(x, y, 32.0, 32.0, 28.0, 6.0)
        out = (wood_dark[0], wood_dark[1], wood_dark[2], 0.0)
        out = over(out, wood_dark, coverage(d))
        out = over(out, wood, coverage(d + 2.0))
        return over(out, wood_dark, coverage(sd_circle(x, y, 32.0, 32.0, 3.0)))

    def branch(x, y):
        d = sd_box(x, y, 32.0, 36.0, 30.0, 4.0)
        twig = sd_ellipse(x, y, 46.0, 26.0, 7.0, 3.0, 0.6)
        out = (wood_dark[0], wood_dark[1], wood_dark[2], 0.0)
        out = over(out, wood_dark, coverage(d))
        out = over(out, wood, coverage(d + 1.5))
        return over(out, leaf, coverage(twig))

    cells = [body, head, wing(math.radians(-10.0), 34.0), wing(math.radians(20.0), 38.0),
             wing(math.radians(55.0), 40.0), wing(math.radians(-50.0), 36.0), paddle, branch]

    def shade(x, y):
        col, row = int(x // cell), int(y // cell)
        return cells[row * 4 + col](x - col * cell, y - row * cell)
    return 4 * cell, 2 * cell, 4, render(4 * cell, 2 * cell, 4, shade)
# Flat colours of the showcase sheet's frames 0 to 3; the pixel tests of the
# showcase levels read them back.
SHOWCASE_COLOURS = [(220, 60, 50), (60, 180, 80), (60, 100, 220), (240, 200, 40)]


def showcase():
    cell = 64

    def shade(x, y):
        col = int(x // cell)
        lx, ly = x - col * cell, y
        r, g, b = (c / 255.0 for c in SHOWCASE_COLOURS[col])
        # A dark frame 4 texels wide, a white dot off centre (top left) so a
        # mirrored frame shows, and a flat face around the centre.
        if lx < 4 or ly < 4 or lx > cell - 4 or ly > cell - 4:
            return (0.1, 0.1, 0.1, 1.0)
        if (lx - 16) ** 2 + (ly - 16) ** 2 < 36:
            return (1.0, 1.0, 1.0, 1.0)
        return (r, g, b, 1.0)
    return 4 * cell, cell, 4, render(4 * cell, cell, 4, shade)


def menu():
    cell = 64
    white = (1.0, 1.0, 1.0)
    outline = rgb(40, 44, 56)
    c = cell / 2.0

    def icon(shape):
        # A white shape with a dark rim, so the blend colour shows plainly;
        # the centre texels of sun, moon and star are inside (the menu's
        # pixel test reads them).
        def shade(x, y):
            d = shape(x, y)
            out = (outline[0], outline[1], outline[2], 0.0)
            out = over(out, outline, coverage(d - 2.0))
            return over(out, white, coverage(d))
        return shade

    def sun(x, y):
        d = sd_circle(x, y, c, c, 14.0)
        a = math.atan2(y - c, x - c)
        r = math.hypot(x - c, y - c)
        ray = max(abs(math.sin(4.0 * a)) * r - 2.5, abs(r - 22.0) - 6.0)
        return min(d, ray)

    def moon(x, y):
        return max(sd_circle(x, y, c, c, 22.0), -sd_circle(x, y, c + 13.0, c - 11.0, 15.0))

    def polygon(x, y, points):
        # Signed distance to a closed polygon: negative inside (even-odd).
        d = 1e9
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            vx, vy = bx - ax, by - ay
            t = clamp01(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy))
            d = min(d, math.hypot(x - ax - vx * t, y - ay - vy * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * vx / vy:
                inside = not inside
        return -d if inside else d

    star_points = []
    for i in range(10):
        a = -math.pi / 2.0 + i * math.pi / 5.0
        r = 27.0 if i % 2 == 0 else 12.0
        star_points.append((c + r * math.cos(a), c + 2.0 + r * math.sin(a)))

    def star(x, y):
        return polygon(x, y, star_points)

    def leaf(x, y):
        body = sd_ellipse(x, y, c, c, 22.0, 13.0, math.radians(-40.0))
        stem = polygon(x, y, [(c - 14.0, c + 12.0), (c - 12.0, c + 14.0), (c - 24.0, c + 26.0), (c - 26.0, c + 24.0)])
        vein = polygon(x, y, [(c - 14.0, c + 13.0), (c - 13.0, c + 14.0), (c + 14.0, c - 13.0), (c + 13.0, c - 14.0)])
        return max(min(body, stem), -vein)

    def drop(x, y):
        round_part = sd_circle(x, y, c, c + 6.0, 16.0)
        tip = sd_triangle(x, y, (c - 14.5, c + 0.0), (c + 14.5, c + 0.0), (c, c - 26.0))
        return min(round_part, tip)

    def ring(x, y):
        # A thin circle at the cell's edge: a 2 x 2 sprite of it scaled by
        # half the widget's box is the box's rim, and the inside stays free
        # for the options and their captions.
        r = math.hypot(x - c, y - c)
        d = abs(r - 30.3) - 1.1
        return over((1.0, 1.0, 1.0, 0.0), white, coverage(d))

    def pointer(x, y):
        # A marker on the rim pointing in at the chosen option: the knob's
        # pointer turns about the cell's centre, zero pointing up (image rows
        # run down), drawn as large as the ring.
        d = polygon(x, y, [(c - 6.5, 0.8), (c + 6.5, 0.8), (c, 5.2)])
        return over((1.0, 1.0, 1.0, 0.0), white, coverage(d))

    def tick(x, y):
        def seg(px, py, ax, ay, bx, by, w):
            vx, vy = bx - ax, by - ay
            t = clamp01(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy))
            return math.hypot(px - ax - vx * t, py - ay - vy * t) - w
        d = min(seg(x, y, 14.0, 34.0, 27.0, 47.0, 5.0), seg(x, y, 27.0, 47.0, 51.0, 17.0, 5.0))
        out = (0.3, 0.9, 0.4, 0.0)
        out = over(out, outline, coverage(d - 2.0))
        return over(out, (0.4, 0.95, 0.5), coverage(d))

    cells = [icon(sun), icon(moon), icon(star), icon(leaf), icon(drop), ring, pointer, tick]

    def shade(x, y):
        col, row = int(x // cell), int(y // cell)
        return cells[row * 4 + col](x - col * cell, y - row * cell)
    return 4 * cell, 2 * cell, 4, render(4 * cell, 2 * cell, 4, shade)


def hsv(h, s, v):
    h = (h % 1.0) * 6.0
    i = int(h)
    f = h - i
    p, q, t = v * (1 - s), v * (1 - s * f), v * (1 - s * (1 - f))
    return [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i % 6]


# The flat grey of the colour-and-light sheet's frame 6; the pixel tests read
# it back.
CL_GREY = 128


def colorandlight():
    cell = 128

    def wheel(x, y):
        dx, dy = x - 64.0, y - 64.0
        r = math.hypot(dx, dy)
        a = coverage(r - 60.0)
        c = hsv(math.atan2(dy, dx) / (2 * math.pi), clamp01(r / 60.0), 1.0)
        return c + (a,)

    def ramp(x, y):
        # Eight flat steps from black to white, inside a clear margin that
        # keeps the black step out of the neighbour's filtered edge.
        step = min(7, int(x // 16))
        v = step / 7.0
        inside = 2.0 <= x <= cell - 2.0 and 2.0 <= y <= cell - 2.0
        return (v, v, v, 1.0 if inside else 0.0)

    def sky(x, y):
        t = y / cell
        c = mix(rgb(40, 90, 190), rgb(170, 210, 245), t)
        return c + (1.0,)

    def foliage(x, y):
        n = fbm1(x * 0.09 + 31.0 * math.floor(y / 9.0), 7, 3)
        c = mix(rgb(30, 90, 35), rgb(120, 180, 60), clamp01(n * 1.2 + 0.1 * math.sin(y * 0.2)))
        return c + (1.0,)

    def sign(x, y):
        a, b, c = (64.0, 10.0), (118.0, 112.0), (10.0, 112.0)
        d = sd_triangle(x, y, a, b, c)
        if d > 1.0:
            return rgb(240, 200, 30) + (coverage(d),)
        inner = sd_triangle(x, y, (64.0, 28.0), (104.0, 104.0), (24.0, 104.0))
        col = rgb(25, 25, 25) if inner > 0.0 else rgb(245, 200, 30)
        mark = min(sd_box(x, y, 64.0, 62.0, 5.0, 18.0), sd_circle(x, y, 64.0, 92.0, 6.0))
        if mark < 0.0:
            col = rgb(25, 25, 25)
        return col + (coverage(d),)

    def glow(x, y):
        # Fully opaque about the centre, fading out towards the cell's edge.
        r = math.hypot(x - 64.0, y - 64.0) / 60.0
        a = clamp01((1.0 - r) * 1.5) ** 2
        return mix(rgb(255, 120, 30), rgb(255, 230, 150), clamp01(1.0 - r * 1.5)) + (a,)

    def grey(x, y):
        v = CL_GREY / 255.0
        return (v, v, v, 1.0)

    def torch(x, y):
        d = sd_box(x, y, 64.0, 80.0, 8.0, 44.0)
        head = sd_box(x, y, 64.0, 36.0, 13.0, 6.0)
        c = rgb(90, 60, 35) if head > 0.0 else rgb(60, 60, 64)
        return c + (coverage(min(d, head)),)

    cells = [wheel, ramp, sky, foliage, sign, glow, grey, torch]

    def shade(x, y):
        col, row = int(x // cell), int(y // cell)
        return cells[row * 4 + col](x - col * cell, y - row * cell)
    return 4 * cell, 2 * cell, 4, render(4 * cell, 2 * cell, 4, shade)


def cloudband():
    w, h = 256, 64
    puffs = []
    for i in range(7):
        px = w * (i + 0.4 * _hash(i, 21)) / 7.0
        r = h * (0.2 + 0.16 * _hash(i, 22))
        py = h * 0.8 - r * (0.5 + 0.5 * _hash(i, 23))
        puffs.append((px, py, r))
    light, shadow = rgb(255, 255, 255), rgb(196, 206, 228)

    def shade(x, y):
        d = 1e9
        for px, py, r in puffs:
            # Across the width the band wraps round: it repeats seamlessly.
            for shift in (-w, 0, w):
                d = smin(d, math.hypot(x - px - shift, y - py) - r, 5.0)
        d = max(d, y - h * 0.86)
        a = smoothstep(1.5, -1.5, d)
        c = mix(light, shadow, smoothstep(h * 0.4, h * 0.86, y))
        return c + (a,)
    return w, h, 4, render(w, h, 4, shade)
# Flat faces of the notch frames: 0 spent (dark), 1 lit (amber); a countdown
# ring shows its elapsed notches spent. The head-up display's pixel
# test reads them back.
NOTCH_COLOURS = [(70, 80, 95), (250, 190, 60)]


def notch():
    cell = 32

    def shade(x, y):
        col = int(x // cell)
        lx, ly = x - col * cell, y
        r, g, b = (c / 255.0 for c in NOTCH_COLOURS[col])
        # A thin dark rim so neighbouring notches stay apart.
        if lx < 2 or ly < 2 or lx > cell - 2 or ly > cell - 2:
            return (0.05, 0.05, 0.05, 1.0)
        return (r, g, b, 1.0)
    return 2 * cell, cell, 4, render(2 * cell, cell, 4, shade)


def hearts():
    cell = 32

    def heart_distance(x, y):
        # Two lobes and a point, in cell units centred on the cell.
        u, v = (x - 16.0) / 13.0, (16.5 - y) / 13.0
        lobe = min(math.hypot(u - 0.42, v - 0.3), math.hypot(u + 0.42, v - 0.3)) - 0.45
        tip = sd_triangle(u, v, (-0.85, 0.18), (0.85, 0.18), (0.0, -0.95))
        return min(lobe, tip) * 13.0

    def shade(x, y):
        col = int(x // cell)
        d = heart_distance(x - col * cell, y)
        colour = rgb(222, 40, 52) if col == 0 else rgb(70, 64, 66)
        rim = (0.08, 0.04, 0.04)
        inner = coverage(d + 1.5)
        c = mix(rim, colour, inner)
        return (c[0], c[1], c[2], coverage(d))
    return 2 * cell, cell, 4, render(2 * cell, cell, 4, shade)


# The birds' colours by character id (as tools/data/make_levels.py gives them).
MATCH_BIRD_COLOURS = [(255, 186, 0), (0, 190, 63), (15, 145, 255), (203, 0, 48), (194, 244, 252)]


def match_bar():
    """A white square with a soft dark rim: the match blocks' bars and backs,
    tinted by the level."""
    w = h = 16

    def shade(x, y):
        edge = min(x, y, w - 1 - x, h - 1 - y)
        v = 0.8 + 0.2 * smoothstep(0.0, 2.0, edge)
        return (v, v, v, 1.0)
    return w, h, 4, render(w, h, 4, shade)


def match_ranks():
    """Five white badges in a row: frame k is the rank k + 1, shown as that
    many pips in a ring; the level tints each in its bird's colour."""
    cell = 32

    def shade(x, y):
        col = int(x // cell)
        u, v = x - col * cell - 16.0, y - 16.0
        ring = abs(math.hypot(u, v) - 13.0) - 1.5
        d = ring
        n = col + 1
        for k in range(n):
            a = 2.0 * math.pi * k / n + math.pi / 2.0
            r = 0.0 if n == 1 else 6.0
            d = min(d, math.hypot(u - r * math.cos(a), v + r * math.sin(a)) - 3.0)
        return (1.0, 1.0, 1.0, coverage(d))
    return 5 * cell, cell, 4, render(5 * cell, cell, 4, shade)


def match_portraits():
    """The five birds side by side, each the player's hoopoe in its colour
    (crest, head, long beak, barred wing, dark tail) over a dark disc: the
    player menu's choices and the end panel's winner, so drawn at 96 texels
    a cell to stay sharp at either size."""
    cell = 96
    k = cell / 32.0

    def shade(x, y):
        col = int(x // cell)
        # In the 32-texel design frame of a cell; distances back in texels.
        u, v = (x - col * cell) / k, y / k
        base = tuple(c / 255.0 for c in MATCH_BIRD_COLOURS[col])
        light = mix(base, (1.0, 1.0, 1.0), 0.45)
        deep = tuple(c * 0.55 for c in base)
        ink = (0.1, 0.08, 0.1)
        disc = sd_circle(u, v, 16.0, 16.0, 15.5) * k
        colour = mix((0.1, 0.1, 0.15), (0.16, 0.17, 0.24), smoothstep(16.0, 2.0, math.hypot(u - 12.0, v - 10.0)))
        tail = sd_triangle(u, v, (9.0, 18.0), (9.0, 23.0), (2.0, 26.5)) * k
        colour = mix(colour, ink, coverage(tail))
        body = sd_ellipse(u, v, 14.5, 19.5, 8.5, 6.0, 0.15) * k
        colour = mix(colour, base, coverage(body))
        breast = sd_ellipse(u, v, 17.5, 21.5, 5.0, 3.2, 0.3) * k
        colour = mix(colour, light, coverage(max(breast, body)) * 0.8)
        # The barred wing over the body.
        wing = sd_ellipse(u, v, 12.0, 18.0, 6.5, 3.0, 0.25) * k
        bars = 0.5 + 0.5 * math.sin((u + 0.3 * v) * 2.2)
        colour = mix(colour, mix(ink, (0.95, 0.93, 0.88), smoothstep(0.35, 0.65, bars)), coverage(wing))
        outline = abs(sd_ellipse(u, v, 12.0, 18.0, 6.5, 3.0, 0.25)) * k - 0.6 * k
        colour = mix(colour, ink, coverage(outline) * 0.8)
        # The crest: a fan of feathers swept back, coloured with dark tips.
        crest = min(sd_ellipse(u, v, 16.0 + 2.2 * i, 7.5 - 0.5 * i, 1.3, 3.8, -1.05 + 0.25 * i)
                    for i in range(4)) * k
        tips = smoothstep(5.0, 2.5, v)
        colour = mix(colour, mix(base, ink, tips), coverage(crest))
        head = sd_circle(u, v, 22.0, 12.0, 4.6) * k
        colour = mix(colour, base, coverage(head))
        cheek = sd_circle(u, v, 21.0, 13.5, 2.6) * k
        colour = mix(colour, light, coverage(max(cheek, head)) * 0.5)
        # A long, slightly downcurved beak.
        t = clamp01((u - 25.5) / 6.0)
        beak = (math.hypot(u - (25.5 + 5.5 * t), v - (12.5 + 1.5 * t * t)) - (1.0 - 0.6 * t)) * k
        colour = mix(colour, (0.62, 0.52, 0.44), coverage(beak))
        eye = coverage(sd_circle(u, v, 23.2, 11.2, 1.1) * k)
        colour = mix(colour, ink, eye)
        glint = coverage(sd_circle(u, v, 23.5, 10.8, 0.4) * k)
        colour = mix(colour, (1.0, 1.0, 1.0), glint)
        rim = coverage(abs(disc) - 0.8 * k)
        colour = mix(colour, mix(base, (1.0, 1.0, 1.0), 0.2), rim * 0.9)
        return (colour[0], colour[1], colour[2], coverage(disc))
    return 5 * cell, cell, 4, render(5 * cell, cell, 4, shade)


def indicator():
    """The off-screen indicator: a white drop whose tip points up, at the
    bird, round a dark disc where the bird's head shows; tinted in the
    player's colour."""
    w, h = 64, 96

    def shade(x, y):
        drop = min(sd_circle(x, y, 32.0, 62.0, 30.0), sd_triangle(x, y, (32.0, 2.0), (7.0, 50.0), (57.0, 50.0)))
        disc = sd_circle(x, y, 32.0, 62.0, 23.0)
        colour = mix((1.0, 1.0, 1.0), (0.1, 0.1, 0.12), coverage(disc))
        return (colour[0], colour[1], colour[2], coverage(drop))
    return w, h, 4, render(w, h, 4, shade)


def vignette():
    """Clear in the middle quarter, dark toward its edges and evenly dark in
    the three quarters around it: drawn at four times the screen's size, a
    ring closed round the bird still leaves no edge in view."""
    w, h = 256, 144

    def shade(x, y):
        u, v = (x / w - 0.5) * 8.0, (y / h - 0.5) * 8.0
        r = math.hypot(u, v * 0.9)
        return (0.0, 0.0, 0.0, 0.85 * smoothstep(0.45, 1.25, r))
    return w, h, 4, render(w, h, 4, shade)


def gear():
    size = 64
    c = size / 2.0
    teeth = 10

    def shade(x, y):
        dx, dy = x - c, y - c
        r = math.hypot(dx, dy)
        a = math.atan2(dy, dx)
        # Teeth as a squared-off wave on the rim.
        wave = 0.5 + 0.5 * math.cos(a * teeth)
        rim = 22.0 + 6.0 * smoothstep(0.35, 0.65, wave)
        body = coverage(r - rim)
        hole = coverage(r - 6.0)
        alpha = body * (1.0 - hole)
        shadeTone = 0.75 + 0.25 * smoothstep(14.0, 22.0, r)
        col = (0.62 * shadeTone, 0.64 * shadeTone, 0.68 * shadeTone)
        if r < 11.0:
            col = (0.85, 0.55, 0.2)
        return (col[0], col[1], col[2], alpha)
    return size, size, 4, render(size, size, 4, shade)


# The stone tile's faces, quadrant by quadrant (top left, top right, bottom
# left, bottom right in the image) and its mortar; the pixel tests of the
# paths showcase read them back.
STONE_COLOURS = [(150, 140, 120), (110, 100, 90), (125, 135, 140), (170, 150, 110)]
STONE_MORTAR = (70, 64, 58)


def stone():
    size = 64

    def shade(x, y):
        half = size // 2
        # Mortar 3 texels wide on each stone's left and top edge, so the
        # repeated tile joins without a doubled line.
        lx, ly = x % half, y % half
        if lx < 3 or ly < 3:
            return rgb(*STONE_MORTAR) + (1.0,)
        quadrant = (0 if y < half else 2) + (0 if x < half else 1)
        return rgb(*STONE_COLOURS[quadrant]) + (1.0,)
    return size, size, 4, render(size, size, 4, shade)


BEZEL_BORDER = (200, 170, 80)
BEZEL_CENTRE = (30, 40, 70)


def bezel():
    size = 32

    def shade(x, y):
        # Symmetric in both axes: the nine cells look the same whichever way
        # the grid maps the rows.
        if x < 8 or y < 8 or x > size - 8 or y > size - 8:
            return rgb(*BEZEL_BORDER) + (1.0,)
        return rgb(*BEZEL_CENTRE) + (0.85,)
    return size, size, 4, render(size, size, 4, shade)


def link_point():
    size = 16

    def shade(x, y):
        d = sd_circle(x, y, 8.0, 8.0, 6.0)
        ring = coverage(abs(d) - 1.2)
        return (1.0, 0.55, 0.2, ring)
    return size, size, 4, render(size, size, 4, shade)


def water_band():
    size = 64

    def shade(x, y):
        # Image rows run down: y 0 is the surface.
        ripple = 0.5 + 0.5 * math.sin(x / size * 2.0 * math.pi * 3.0 + y * 0.4)
        band = clamp01(1.0 - y / 5.0)
        depth = y / size
        colour = mix(rgb(70, 140, 200), rgb(20, 55, 110), depth)
        colour = mix(colour, rgb(200, 230, 250), band * (0.6 + 0.4 * ripple))
        return colour + (0.55 + 0.35 * depth + 0.1 * band,)
    return size, size, 4, render(size, size, 4, shade)


def falling_water():
    width, height = 32, 64

    def shade(x, y):
        streak = 0.0
        for sx, phase in ((5, 0.0), (11, 1.3), (16, 2.1), (22, 0.7), (27, 1.9)):
            streak = max(streak, coverage(abs(x - sx - math.sin(y * 0.2 + phase)) - 1.2))
        colour = mix(rgb(60, 130, 200), rgb(225, 240, 255), streak)
        edge = min(clamp01(x / 3.0), clamp01((width - x) / 3.0))
        return colour + ((0.55 + 0.4 * streak) * edge,)
    return width, height, 4, render(width, height, 4, shade)


def log_image():
    width, height = 64, 16

    def shade(x, y):
        inside = coverage(max(abs(x - 32.0) - 31.0, abs(y - 8.0) - 7.0))
        grain = 0.5 + 0.5 * math.sin(y * 1.7 + math.sin(x * 0.3))
        colour = mix(rgb(90, 60, 35), rgb(140, 100, 60), grain)
        for cx in (4.0, 60.0):
            r = math.hypot((x - cx) * 2.0, y - 8.0)
            if r < 7.0:
                colour = mix(rgb(190, 150, 100), rgb(120, 85, 50), 0.5 + 0.5 * math.sin(r * 2.2))
        return colour + (inside,)
    return width, height, 4, render(width, height, 4, shade)


def reeds():
    size = 64
    # Stalks as (root x, lean at the top, top y); the tallest carry heads.
    stalks = [(4, 2, 10), (9, -1, 4), (14, 3, 14), (19, 1, 2), (25, -2, 8), (30, 2, 16), (35, 0, 3), (41, -3, 9),
              (46, 2, 5), (51, -1, 13), (56, 3, 6), (61, -2, 11)]
    green = rgb(90, 130, 60)
    pale = rgb(170, 180, 100)

    def shade(x, y):
        alpha = 0.0
        colour = green
        for rx, lean, top in stalks:
            t = clamp01((size - y) / (size - top))
            cx = rx + lean * t * t
            a = coverage(abs(x - cx) - 0.9) if y >= top else 0.0
            if a > alpha:
                alpha, colour = a, mix(green, pale, t)
            if top <= 5:
                head = coverage(math.hypot((x - (rx + lean)) * 2.2, y - (top + 5.0)) - 4.0)
                if head > alpha * 0.5 and head > 0.0:
                    alpha, colour = max(alpha, head), rgb(120, 80, 45)
        return colour + (alpha,)
    return size, size, 4, render(size, size, 4, shade)


def fish_sheet():
    """Three fish facing right, one per row, with two fin frames each: the tail
    and the belly fin swung up in the left cell, down in the right."""
    cell_w, cell_h = 64, 32
    # (back colour, belly colour, fin colour, body half length, half height,
    # dark bars across the back).
    kinds = [(rgb(120, 135, 150), rgb(225, 232, 238), rgb(150, 165, 180), 22.0, 7.0, 0),
             (rgb(70, 110, 45), rgb(205, 215, 150), rgb(205, 90, 50), 21.0, 10.0, 5),
             (rgb(175, 110, 35), rgb(240, 200, 110), rgb(200, 120, 50), 24.0, 11.0, 0)]
    width, height = 2 * cell_w, 3 * cell_h

    def shade(x, y):
        col, row = int(x // cell_w), int(y // cell_h)
        back, belly, fin, hl, hh, bars = kinds[min(row, 2)]
        swing = 1.0 if col == 0 else -1.0
        px = x - col * cell_w - 36.0
        py = y - row * cell_h - cell_h / 2.0
        body = sd_ellipse(px, py, 0.0, 0.0, hl, hh)
        # The tail behind the body: a triangle that swings up or down.
        tail = sd_triangle(px, py, (-hl + 3.0, 0.0), (-hl - 10.0, -hh + swing * 3.0),
                           (-hl - 10.0, hh * 0.9 + swing * 3.0))
        dorsal = sd_triangle(px, py, (-6.0, -hh + 2.0), (6.0, -hh + 1.0), (-2.0, -hh - 4.0))
        pelvic = sd_triangle(px, py, (-2.0, hh - 2.0), (6.0, hh - 1.0), (0.0 - swing * 2.0, hh + 3.5))
        fins = min(tail, dorsal, pelvic)
        a_body = coverage(body)
        a_fin = coverage(fins)
        alpha = max(a_body, a_fin)
        if alpha <= 0.0:
            return back + (0.0,)
        t = smoothstep(-hh, hh, py)
        colour = mix(back, belly, t)
        if bars:
            stripe = 0.5 + 0.5 * math.cos((px + hl) / (2.0 * hl) * bars * 2.0 * math.pi)
            colour = mix(colour, mix(back, rgb(30, 45, 20), 0.6), stripe * (1.0 - t) * 0.7)
        # Scales: a soft lattice, then the eye near the head.
        lattice = 0.5 + 0.25 * (math.sin(px * 1.3 + py * 0.8) + math.sin(px * 1.3 - py * 0.8))
        colour = mix(colour, belly, 0.15 * lattice)
        eye = math.hypot(px - (hl - 6.0), py + hh * 0.25)
        if eye < 2.2:
            colour = rgb(20, 20, 25) if eye < 1.4 else rgb(235, 235, 230)
        if a_fin > a_body:
            colour = mix(colour, fin, 0.85)
        return colour + (alpha,)
    return width, height, 4, render(width, height, 4, shade)


def lake_bed():
    """Silt under a lake, darker with depth, pebbles half sunk along the top."""
    width, height = 256, 16
    top, deep = rgb(120, 100, 70), rgb(62, 50, 36)
    pebble = rgb(170, 160, 140)
    # Pebbles as (centre x, half width, half height); centred on the top row.
    pebbles = [(10 + 23 * i + 9 * noise1(i * 1.7, 41), 3.0 + 2.0 * noise1(i * 2.3, 43),
                2.0 + 1.5 * noise1(i * 3.1, 47)) for i in range(11)]

    def shade(x, y):
        t = clamp01(y / height)
        grain = fbm1(x * 0.35 + y * 7.3, 53, 3)
        colour = mix(top, deep, t * 0.8 + 0.2 * grain)
        for cx, hx, hy in pebbles:
            d = sd_ellipse(x, y, cx, 1.5, hx, hy)
            a = coverage(d)
            if a > 0.0:
                lit = clamp01(0.5 - (y - 1.5) / (2.0 * hy) * 0.5)
                colour = mix(colour, mix(mix(pebble, deep, 0.35), pebble, lit), a)
        return colour + (1.0,)
    return width, height, 4, render(width, height, 4, shade)


def lake_stone():
    """A grey stone for the lake bed: a diamond with rounded corners (its
    body's outline), lit from the top left, a little moss on top."""
    size = 32
    grey, dark, moss = rgb(150, 146, 138), rgb(70, 68, 66), rgb(80, 110, 60)

    def shade(x, y):
        px, py = (x - 16.0) / 15.0, (y - 16.0) / 15.0
        # Distance in texels to the rounded diamond |x| + |y| = 1.
        d = (abs(px) + abs(py) - 0.92) * 15.0 * 0.7071 - 0.6
        a = coverage(d)
        if a <= 0.0:
            return grey + (0.0,)
        lit = clamp01(0.55 - 0.35 * (px + py))
        speck = fbm1(x * 0.9 + y * 3.7, 61, 3)
        colour = mix(dark, grey, lit * (0.85 + 0.3 * speck))
        colour = mix(colour, moss, clamp01(-py - 0.55) * 1.6 * speck)
        return colour + (a,)
    return size, size, 4, render(size, size, 4, shade)


def grass_tuft():
    size = 32
    # Blades as (root x, tip x, tip y, half width at the root).
    blades = [(8, 3, 6, 2.2), (13, 12, 2, 2.4), (17, 22, 4, 2.4), (22, 29, 10, 2.0), (11, 6, 12, 1.8),
              (20, 17, 9, 1.8)]
    green = rgb(70, 150, 60)
    light = rgb(140, 200, 90)

    def shade(x, y):
        alpha = 0.0
        t_best = 0.0
        for rx, tx, ty, w in blades:
            # Along the blade from the root (bottom row) to the tip.
            t = clamp01((size - y) / (size - ty))
            cx = rx + (tx - rx) * t * t
            half = w * (1.0 - t)
            a = coverage(abs(x - cx) - half) if y >= ty else 0.0
            if a > alpha:
                alpha, t_best = a, t
        colour = mix(green, light, t_best)
        return colour + (alpha,)
    return size, size, 4, render(size, size, 4, shade)


# The ram's frames on its 4 x 4 sheet (64 x 48 each, facing right): body
# drop, head (dx, dy from the standing head), the four legs' swing, and
# whether it lies (legs folded away) or sits (rear on the ground).
RAM_FRAMES = [
    # 0 standing, 1 grazing
    (0, (0, 0), (0, 0, 0, 0), None), (0, (3, 13), (0, 0, 0, 0), None),
    # 2-5 walking
    (0, (0, 0), (3, -3, -3, 3), None), (-1, (0, -1), (1, -1, -1, 1), None),
    (0, (0, 0), (-3, 3, 3, -3), None), (-1, (0, -1), (-1, 1, 1, -1), None),
    # 6-7 running
    (1, (2, 2), (7, -6, -7, 6), None), (-1, (2, 1), (-6, 7, 6, -7), None),
    # 8-9 head lowered, horns forward
    (2, (5, 11), (1, 0, 0, 1), None), (2, (6, 12), (2, 0, 0, -1), None),
    # 10 crouched, 11 leaping, 12 falling
    (6, (1, 4), (0, 0, 0, 0), "crouch"), (-2, (1, -3), (6, 6, -6, -6), "tuck"),
    (0, (0, -2), (-2, 2, -2, 2), "reach"),
    # 13 lying, 14 sitting, 15 halfway down
    (12, (0, 6), (0, 0, 0, 0), "lie"), (0, (0, -2), (0, 0, 0, 0), "sit"), (6, (0, 3), (0, 0, 0, 0), "crouch"),
]


def ram():
    fw, fh, cols = 64, 48, 4
    width, height = fw * cols, fh * 4
    fleece = rgb(222, 214, 190)
    shade_fleece = rgb(180, 170, 145)
    dark = rgb(78, 66, 56)
    horn = rgb(160, 134, 90)
    horn_ridge = rgb(120, 98, 62)
    eye = rgb(30, 24, 20)

    def frame_shade(f, x, y):
        drop, (hdx, hdy), swing, pose = RAM_FRAMES[f]
        col = (0.0, 0.0, 0.0, 0.0)
        body_y = 24 + drop
        rear_y = body_y + (6 if pose == "sit" else 0)
        # Legs (behind the body): two back, two front, from the body to the ground.
        if pose != "lie":
            bend = 5 if pose == "crouch" else 0
            for i, (lx, near) in enumerate(((16, False), (22, True), (40, False), (46, True))):
                top = (rear_y if lx < 30 else body_y) + 5
                foot = 46 - bend
                if pose == "tuck":
                    foot = top + 6
                if pose == "sit" and lx < 30:
                    continue
                fx = lx + swing[i]
                t = clamp01((y - top) / max(1.0, foot - top))
                cx = lx + (fx - lx) * t
                d = max(abs(x - cx) - 2.2, max(top - y, y - foot))
                a = coverage(d)
                if a > 0:
                    col = over(col, mix(dark, rgb(50, 42, 36), 0.0 if near else 1.0), a)
        # The fleece: a woolly ellipse with a bumpy rim.
        tilt = -0.18 if pose == "sit" else 0.0
        bump = 1.2 * math.sin(x * 0.9) * math.sin(y * 0.8)
        d = sd_ellipse(x, y, 30, (body_y + rear_y) / 2.0 + 1, 17, 10, tilt) + bump
        a = coverage(d)
        if a > 0:
            col = over(col, mix(fleece, shade_fleece, clamp01((y - body_y) / 14.0)), a)
        if pose == "sit":
            d = sd_ellipse(x, y, 20, rear_y + 8, 9, 6) + bump
            col = over(col, shade_fleece, coverage(d))
        # The head: a long dark muzzle in front, the curled horn over it.
        hx, hy = 50 + hdx, 17 + hdy + (drop if pose in ("lie", "crouch") else 0)
        d = sd_ellipse(x, y, hx, hy, 6.5, 4.5, 0.35 + 0.05 * hdy)
        col = over(col, dark, coverage(d))
        d = sd_circle(x, y, hx + 1.5, hy - 1.5, 1.1)
        col = over(col, eye, coverage(d))
        # The horn: a thick ring round the ear, ridged.
        r = math.hypot(x - (hx - 4), y - (hy - 1))
        d = abs(r - 4.2) - 1.8
        a = coverage(d)
        if a > 0:
            ridge = 0.5 + 0.5 * math.sin(math.atan2(y - (hy - 1), x - (hx - 4)) * 6.0)
            col = over(col, mix(horn, horn_ridge, ridge * 0.6), a)
        # The tail: a small tuft at the rear.
        d = sd_circle(x, y, 13, rear_y - 3, 2.5)
        col = over(col, fleece, coverage(d))
        return col

    def shade(x, y):
        f = int(y // fh) * cols + int(x // fw)
        return frame_shade(f, x - (f % cols) * fw, y - (f // cols) * fh)
    return width, height, 4, render(width, height, 4, shade)


# The old owl's frames on its 4 x 2 sheet (32 x 32 each): eyes open (0 shut,
# 0.5 half, 1 open), the look (pupils and head turn) and the plumage's swell.
OWL_FRAMES = [(0.0, 0, 0.0), (0.0, 0, 1.0), (0.5, 0, 0.3), (1.0, 0, 0.3),
              (0.1, 0, 0.3), (1.0, -1, 0.3), (1.0, 1, 0.3), (1.0, 0, 1.4)]


def elder_owl():
    fw, fh, cols = 32, 32, 4
    width, height = fw * cols, fh * 2
    plumage = rgb(128, 104, 82)
    breast = rgb(190, 168, 136)
    dark = rgb(70, 54, 42)
    iris = rgb(240, 200, 80)

    def frame_shade(f, x, y):
        open_, look, swell = OWL_FRAMES[f]
        col = (0.0, 0.0, 0.0, 0.0)
        turn = 2.0 * look
        d = sd_ellipse(x, y, 16, 20, 10 + swell, 11 + swell * 0.5)
        col = over(col, plumage, coverage(d))
        d = sd_ellipse(x, y, 16, 23, 6 + swell * 0.5, 7)
        col = over(col, breast, coverage(d))
        # Ear tufts.
        for side in (-1, 1):
            d = sd_triangle(x, y, (16 + turn + side * 4, 9), (16 + turn + side * 9, 2), (16 + turn + side * 8, 10))
            col = over(col, dark, coverage(d))
        # The eyes: discs whose lids close from above.
        for side in (-1, 1):
            ex, ey = 16 + turn + side * 4.5, 12
            d = sd_circle(x, y, ex, ey, 3.6)
            a = coverage(d)
            if a > 0:
                lid = ey - 3.6 + 7.2 * (1.0 - open_)
                if y < lid:
                    col = over(col, dark, a)
                else:
                    col = over(col, iris, a)
                    dp = sd_circle(x, y, ex + look * 1.5, ey + 0.5, 1.4)
                    col = over(col, rgb(20, 16, 12), coverage(dp))
        # The beak.
        d = sd_triangle(x, y, (14.5 + turn, 15), (17.5 + turn, 15), (16 + turn, 19))
        col = over(col, rgb(200, 170, 90), coverage(d))
        return col

    def shade(x, y):
        f = int(y // fh) * cols + int(x // fw)
        return frame_shade(f, x - (f % cols) * fw, y - (f // cols) * fh)
    return width, height, 4, render(width, height, 4, shade)


# The puffs' colour; the particle level's pixel test looks for it (tinted by
# the smoke's vertex colour) in the smoke column.
PUFF_COLOUR = (236, 236, 240)


def puffs():
    cell = 32
    # Per frame: blobs as (centre x, centre y, radius) in the cell.
    frames = []
    for f in range(4):
        blobs = []
        for i in range(4):
            a = 2.0 * math.pi * (i / 4.0 + 0.2 * _hash(f * 4 + i, 31))
            d = 4.0 + 3.0 * _hash(f * 4 + i, 32)
            blobs.append((cell / 2 + d * math.cos(a), cell / 2 + d * math.sin(a), 6.0 + 3.0 * _hash(f * 4 + i, 33)))
        frames.append(blobs)
    light = rgb(*PUFF_COLOUR)
    shadow = rgb(200, 200, 208)

    def shade(x, y):
        f = int(y // cell) * 2 + int(x // cell)
        lx, ly = x % cell, y % cell
        d = 1e9
        for bx, by, r in frames[f]:
            d = smin(d, math.hypot(lx - bx, ly - by) - r, 4.0)
        # Soft all the way in: smoke has no hard edge.
        a = smoothstep(2.0, -6.0, d) * 0.9
        c = mix(light, shadow, smoothstep(cell * 0.3, cell * 0.9, ly))
        return c + (a,)
    return 2 * cell, 2 * cell, 4, render(2 * cell, 2 * cell, 4, shade)


def spark():
    size = 32
    hot, warm = rgb(255, 255, 255), rgb(255, 220, 140)

    def shade(x, y):
        dx, dy = x - size / 2, y - size / 2
        r = math.hypot(dx, dy)
        core = smoothstep(6.0, 1.0, r)
        rays = max(smoothstep(1.6, 0.0, abs(dx)), smoothstep(1.6, 0.0, abs(dy))) * smoothstep(15.0, 4.0, r)
        a = clamp01(max(core, rays))
        return mix(warm, hot, core) + (a,)
    return size, size, 4, render(size, size, 4, shade)


def hud_icons(kind):
    """Two 64-pixel cells of a head-up display icon: "hearts" 0 an empty
    heart's outline, 1 a full heart; "shards" 0 a lit shard (returned),
    1 a dim shard still to find."""
    cell = 64
    outline = rgb(40, 34, 60)
    red, dim, lit = rgb(226, 60, 72), rgb(90, 96, 120), rgb(150, 230, 255)

    def heart(x, y, full):
        d = min(sd_circle(x, y, 23.0, 26.0, 11.0), sd_circle(x, y, 41.0, 26.0, 11.0),
                sd_triangle(x, y, (13.0, 31.0), (51.0, 31.0), (32.0, 54.0)))
        out = over((0.0, 0.0, 0.0, 0.0), outline, coverage(d - 2.0))
        return over(out, red if full else dim, coverage(d + (0.0 if full else 3.0)) * (1.0 if full else 0.5))

    def shard(x, y, returned):
        d = min(sd_triangle(x, y, (32.0, 6.0), (46.0, 40.0), (32.0, 58.0)),
                sd_triangle(x, y, (32.0, 6.0), (32.0, 58.0), (20.0, 36.0)))
        out = over((0.0, 0.0, 0.0, 0.0), outline, coverage(d - 1.5))
        return over(out, lit if returned else dim, coverage(d))

    def shade(x, y):
        col = int(x // cell)
        lx = x - col * cell
        if kind == "hearts":
            return heart(lx, y, col == 1)
        return shard(lx, y, col == 0)
    return 2 * cell, cell, 4, render(2 * cell, cell, 4, shade)


def flap_button():
    """The flap-button prompt: a round pad button with a cross on the left,
    the long Space key on the right, light on a dark bezel."""
    width, height = 256, 96
    bezel, face, mark = rgb(30, 28, 48), rgb(232, 236, 246), rgb(70, 110, 210)

    def shade(x, y):
        out = (0.0, 0.0, 0.0, 0.0)
        # The pad button.
        d = sd_circle(x, y, 48.0, 48.0, 38.0)
        out = over(out, bezel, coverage(d - 4.0))
        out = over(out, face, coverage(d))
        u, v = (x - 48.0 + y - 48.0) * 0.7071, (x - 48.0 - (y - 48.0)) * 0.7071
        cross = min(sd_box(u, v, 0.0, 0.0, 20.0, 5.0), sd_box(u, v, 0.0, 0.0, 5.0, 20.0))
        out = over(out, mark, coverage(cross))
        # The Space key.
        key = sd_box(x, y, 176.0, 48.0, 70.0, 24.0) - 6.0
        out = over(out, bezel, coverage(key - 4.0))
        out = over(out, face, coverage(key))
        bar = sd_box(x, y, 176.0, 56.0, 40.0, 3.0)
        return over(out, mark, coverage(bar))
    return width, height, 4, render(width, height, 4, shade)


def ribbon():
    w, h = 64, 16
    white = rgb(255, 255, 255)

    def shade(x, y):
        u = x / w
        v = y / h
        a = smoothstep(0.0, 0.15, u) * smoothstep(1.0, 0.6, u) * smoothstep(0.0, 0.3, v) * smoothstep(1.0, 0.7, v)
        return white + (a,)
    return w, h, 4, render(w, h, 4, shade)



# ---------------------------------------------------------------- landscapes
# One backdrop per environment of the game's levels, drawn over the shared
# sky: a far and a near range, transparent above them.

def _ridge(x, w, base, height, seed, octaves, freq, shape):
    """Height of a ridge line in pixels from the bottom at column x."""
    v = fbm1(x / w * freq, seed, octaves)
    return base + height * shape(v, x)


def landscape(far, near, far_ridge, near_ridge, detail=None, haze=None):
    # The 512 x 192 backdrop in the top middle of a canvas three times as
    # wide and twice as high: the ranges carry on to both sides and their
    # foot on down, so that the backdrop fills the widest view wherever the
    # camera goes.
    w, h = 512, 192

    def shade(x, y):
        x -= w
        up = h - y  # pixels above the backdrop's old bottom edge
        c = (0.0, 0.0, 0.0, 0.0)
        if haze:
            colour, strength = haze
            # Faded out toward the top edge too: the backdrop ends in the sky.
            c = (colour[0], colour[1], colour[2],
                 strength * smoothstep(h * 0.9, h * 0.2, y) * smoothstep(0.0, h * 0.3, y))
        rf = far_ridge(x)
        a = coverage(up - rf)
        if a > 0.0:
            t = clamp01(up / max(rf, 1.0))
            c = over(c, mix(far[0], far[1], t), a)
        rn = near_ridge(x)
        a = coverage(up - rn)
        if a > 0.0:
            t = clamp01(up / max(rn, 1.0))
            colour = mix(near[0], near[1], t)
            if detail:
                colour = detail(x, up, rn, colour)
            c = over(c, colour, a)
        return c
    return 3 * w, 2 * h, 4, render(3 * w, 2 * h, 4, shade)


def landscape_forst():
    def crowns(x):
        # Rounded tree crowns on a rolling hill.
        hill = 70 + 30 * fbm1(x / 512 * 3.0, 41, 3)
        k = (x % 11) / 11.0
        return hill + 7.0 * math.sqrt(max(0.0, 1.0 - (2 * k - 1) ** 2))
    return landscape(
        (rgb(70, 110, 90), rgb(110, 150, 120)), (rgb(22, 60, 32), rgb(52, 110, 48)),
        lambda x: 100 + 40 * fbm1(x / 512 * 2.0, 31, 4), crowns)


def landscape_karst():
    def jagged(x, seed, base, height):
        v = fbm1(x / 512 * 5.0, seed, 5)
        return base + height * abs(2.0 * v - 1.0) ** 0.6

    def streaks(x, up, top, colour):
        return mix(colour, rgb(70, 72, 78), 0.35 * noise1(x * 0.35, 77))
    return landscape(
        (rgb(120, 124, 134), rgb(160, 164, 172)), (rgb(78, 80, 88), rgb(140, 142, 150)),
        lambda x: jagged(x, 51, 80, 80), lambda x: jagged(x, 61, 40, 70), streaks)


def landscape_frost():
    def peaks(x, seed, base, height, spacing):
        k = (x % spacing) / spacing
        tri = 1.0 - abs(2.0 * k - 1.0)
        return base + height * (0.6 * tri + 0.4 * fbm1(x / 512 * 4.0, seed, 3))

    def snow(x, up, top, colour):
        # Blue shade on the left flank of each peak.
        return mix(colour, rgb(170, 195, 230), 0.4 * smoothstep(0.0, 1.0, noise1(x / 24.0, 91)))
    return landscape(
        (rgb(200, 215, 240), rgb(240, 246, 255)), (rgb(215, 228, 245), rgb(255, 255, 255)),
        lambda x: peaks(x, 71, 70, 100, 128), lambda x: peaks(x + 40, 81, 30, 60, 96), snow)


def landscape_tutorial():
    return landscape(
        (rgb(150, 100, 140), rgb(210, 140, 150)), (rgb(60, 40, 80), rgb(120, 70, 110)),
        lambda x: 90 + 40 * fbm1(x / 512 * 2.5, 101, 4), lambda x: 40 + 35 * fbm1(x / 512 * 3.0, 111, 3),
        haze=(rgb(255, 170, 110), 0.55))


def bird_parts(plumage=rgb(226, 150, 96), breast=rgb(244, 196, 150), black=rgb(34, 28, 30),
               white=rgb(246, 240, 230), hooked=None, cap=None):
    """The player's bird, a hoopoe, in parts for its jointed rig: 4 x 2 cells
    of 64 px. Frame 0 torso, 1 head with its crest and beak, 2 neck, 3 leg,
    4 to 7 the wing raised (build-up), spread (flight), beaten down (the
    flap) and folded (the dive). Each part lies centred on its joint: the
    wings, the neck and the leg grow from the cell's centre, where the
    shoulder, the throat and the hip sit."""
    cell = 64
    outline = rgb(48, 30, 30)
    beak, eye, leg = rgb(70, 54, 50), rgb(20, 16, 18), rgb(120, 96, 90)

    def empty():
        return (outline[0], outline[1], outline[2], 0.0)

    def torso(x, y):
        d = sd_ellipse(x, y, 32.0, 32.0, 22.0, 12.0, 0.0)
        tail = sd_triangle(x, y, (14.0, 30.0), (0.0, 24.0), (0.0, 36.0))
        belly = max(sd_ellipse(x, y, 36.0, 38.0, 14.0, 6.0, 0.0), d)
        out = over(empty(), outline, coverage(min(d, tail) - 1.5))
        out = over(out, black, coverage(tail))
        out = over(out, plumage, coverage(d))
        return over(out, breast, coverage(belly))

    def raptor_head(x, y):
        # A raptor's head: no crest, a cap of its own colour and a hooked beak
        # (the colour `hooked`) bending down at its tip.
        d = sd_circle(x, y, 32.0, 32.0, 10.0)
        b = min(sd_triangle(x, y, (39.0, 27.0), (52.0, 31.0), (39.0, 36.0)),
                sd_ellipse(x, y, 51.0, 34.0, 2.4, 3.6, 0.5))
        out = over(empty(), outline, coverage(min(d, b) - 1.5))
        out = over(out, hooked, coverage(b))
        out = over(out, plumage, coverage(d))
        out = over(out, cap, coverage(max(d, sd_ellipse(x, y, 30.0, 25.0, 11.0, 6.0, 0.15))))
        out = over(out, breast, coverage(max(d, sd_ellipse(x, y, 36.0, 38.0, 7.0, 4.0, 0.0))))
        out = over(out, rgb(236, 196, 60), coverage(sd_circle(x, y, 36.0, 30.0, 2.8)))
        out = over(out, eye, coverage(sd_circle(x, y, 36.4, 30.0, 1.5)))
        return over(out, white, coverage(sd_circle(x, y, 37.0, 29.4, 0.6)))

    def head(x, y):
        if hooked is not None:
            return raptor_head(x, y)
        d = sd_circle(x, y, 32.0, 32.0, 10.0)
        b = sd_triangle(x, y, (40.0, 30.0), (62.0, 36.0), (40.0, 35.0))
        crest = min(sd_ellipse(x, y, 24.0 - 4.0 * k, 22.0 - 2.0 * k, 7.0, 2.6, 0.9 - 0.35 * k)
                    for k in range(3))
        tips = min(sd_circle(x, y, 21.0 - 4.0 * k, 16.5 - 2.0 * k, 2.0) for k in range(3))
        out = over(empty(), outline, coverage(min(d, b, crest) - 1.5))
        out = over(out, beak, coverage(b))
        out = over(out, plumage, coverage(crest))
        out = over(out, black, coverage(max(tips, crest)))
        out = over(out, plumage, coverage(d))
        out = over(out, eye, coverage(sd_circle(x, y, 36.0, 30.0, 2.4)))
        return over(out, white, coverage(sd_circle(x, y, 36.8, 29.2, 0.8)))

    def neck(x, y):
        d = sd_ellipse(x, y, 38.0, 32.0, 8.0, 5.0, 0.0)
        out = over(empty(), outline, coverage(d - 1.2))
        return over(out, plumage, coverage(d))

    def leg_part(x, y):
        shank = sd_box(x, y, 32.0, 40.0, 1.6, 9.0)
        toes = sd_ellipse(x, y, 35.0, 49.0, 5.0, 1.4, 0.0)
        out = over(empty(), outline, coverage(min(shank, toes) - 0.8))
        return over(out, leg, coverage(min(shank, toes)))

    def wing(angle, length, width):
        # From the shoulder at the cell's centre, pointing back (angle 0) or
        # up (positive); black with white bars.
        def shade(x, y):
            dx, dy = -math.cos(angle), math.sin(angle)
            cx, cy = 32.0 + dx * length * 0.5, 32.0 - dy * length * 0.5
            a = math.atan2(-dy, dx)
            d = sd_ellipse(x, y, cx, cy, length * 0.5, width, a)
            along = (x - 32.0) * dx - (y - 32.0) * dy
            bars = 0.5 + 0.5 * math.cos(along * 0.9)
            out = over(empty(), outline, coverage(d - 1.4))
            out = over(out, black, coverage(d))
            return over(out, white, coverage(d) * smoothstep(0.55, 0.75, bars) * (1.0 if along > 6.0 else 0.0))
        return shade

    cells = [torso, head, neck, leg_part,
             wing(math.radians(60.0), 30.0, 6.0), wing(math.radians(5.0), 30.0, 6.5),
             wing(math.radians(-55.0), 30.0, 6.0), wing(math.radians(-5.0), 24.0, 4.0)]

    def shade(x, y):
        col, row = int(x // cell), int(y // cell)
        return cells[row * 4 + col](x - col * cell, y - row * cell)
    return 4 * cell, 2 * cell, 4, render(4 * cell, 2 * cell, 4, shade)
def with_rim(sheet, cell, colour, radius, cells=None):
    """A sheet of cells (width, height, 4, pixels) with a rim of the colour,
    `radius` pixels wide, under what each cell draws (its coverage spread
    outwards within the cell): a dark drawing reads on a dark ground. Only
    the listed cell indices get one (all when None)."""
    w, h, channels, px = sheet
    cols = w // cell
    reach = int(math.ceil(radius))
    offsets = [(dx, dy, clamp01(radius + 0.5 - math.hypot(dx, dy)))
               for dy in range(-reach, reach + 1) for dx in range(-reach, reach + 1) if dx or dy]
    out = bytearray(px)
    for y in range(h):
        for x in range(w):
            col, row = x // cell, y // cell
            if cells is not None and row * cols + col not in cells:
                continue
            i = (y * w + x) * 4
            a = px[i + 3] / 255.0
            if a >= 1.0:
                continue
            spread = 0.0
            for dx, dy, weight in offsets:
                nx, ny = x + dx, y + dy
                if weight > spread and nx // cell == col and ny // cell == row:
                    spread = max(spread, weight * px[(ny * w + nx) * 4 + 3] / 255.0)
            if spread <= 0.0:
                continue
            c = over((colour[0], colour[1], colour[2], spread), tuple(v / 255.0 for v in px[i:i + 3]), a)
            for k in range(4):
                out[i + k] = max(0, min(255, int(c[k] * 255.0 + 0.5)))
    return w, h, channels, out


def flames():
    cell = 32
    # Per frame: the tip's sideways sway and the tongue's height.
    sways = [-3.0, 1.5, 3.5, -1.0]
    heights = [24.0, 26.0, 23.0, 27.0]

    def shade(x, y):
        f = int(x // cell)
        lx = x % cell - cell / 2
        # Upward from the bottom row: 0 at the base, 1 at the tip.
        up = (cell - 2.0 - y) / heights[f]
        # A round base narrowing to a tip that leans by the frame's sway.
        half = 7.0 * math.sqrt(max(0.0, 1.0 - up)) * smoothstep(-0.25, 0.2, up)
        centre = sways[f] * up * up
        d = abs(lx - centre) - half
        a = smoothstep(1.5, -2.5, d) * smoothstep(1.05, 0.7, up) * smoothstep(-0.3, 0.0, up)
        core = smoothstep(0.6, 0.1, up) * smoothstep(0.0, -4.0, d)
        return mix(rgb(255, 236, 200), rgb(255, 255, 255), core) + (clamp01(a),)
    return 4 * cell, cell, 4, render(4 * cell, cell, 4, shade)


def leaf():
    size = 32
    pale, vein = rgb(236, 240, 220), rgb(200, 206, 180)

    def shade(x, y):
        # Along the leaf from its stem (bottom left) to its tip (top right).
        px, py = x - size / 2, y - size / 2
        c = math.cos(math.pi / 4)
        u = (px - py) * c
        v = (px + py) * c
        blade = sd_ellipse(u, v, 1.0, 0.0, 11.0, 6.0)
        stem = max(abs(v) - 0.8, u + 14.0, -(u + 9.0))
        d = min(blade, stem)
        a = coverage(d)
        rib = smoothstep(1.2, 0.2, abs(v)) * smoothstep(-11.0, -8.0, u) * smoothstep(11.0, 8.0, u)
        return mix(pale, vein, rib) + (a,)
    return size, size, 4, render(size, size, 4, shade)


def wind_streak():
    width, height = 64, 8

    def shade(x, y):
        # The head at the right end, the tail drawn out to the left.
        along = x / width
        half = 0.4 + 1.6 * smoothstep(0.0, 0.7, along) * smoothstep(1.0, 0.85, along)
        d = abs(y - height / 2) - half
        a = coverage(d) * smoothstep(0.0, 0.6, along) * smoothstep(1.0, 0.9, along)
        return rgb(255, 255, 255) + (clamp01(a),)
    return width, height, 4, render(width, height, 4, shade)


def wind_leaf():
    cell = 16
    # Per frame: the leaf's half length and half width as it tumbles.
    shapes = [(6.0, 3.5, 0.6), (6.5, 1.0, 0.2), (6.0, 2.2, -0.5), (5.5, 3.0, 1.2)]

    def shade(x, y):
        f = int(y // cell) * 2 + int(x // cell)
        rx, ry, angle = shapes[f]
        px, py = x % cell, y % cell
        d = sd_ellipse(px, py, cell / 2, cell / 2, rx, ry, angle)
        return rgb(240, 244, 226) + (coverage(d),)
    return 2 * cell, 2 * cell, 4, render(2 * cell, 2 * cell, 4, shade)


def shard_parts():
    """The shards and their pedestal, 64-pixel cells in a 4 x 2 atlas: 0 a
    crystal shard, 1 a ring triangle's outline, 2 a lit triangle, 3 the
    pedestal's stone, 4 the beacon's torch, 5 its stone, 6 the "full" sign
    (a sun of rays), 7 empty."""
    cell = 64
    outline = rgb(40, 34, 60)
    crystal, crystal_light = rgb(120, 200, 236), rgb(224, 248, 255)
    glow = rgb(255, 226, 128)
    rock, rock_dark = rgb(128, 120, 112), rgb(84, 78, 74)
    wood, flame, flame_core = rgb(120, 74, 40), rgb(250, 140, 40), rgb(255, 236, 150)

    def clear():
        return (0.0, 0.0, 0.0, 0.0)

    def shard(x, y):
        d = sd_triangle(x, y, (32.0, 6.0), (46.0, 40.0), (32.0, 58.0))
        d = min(d, sd_triangle(x, y, (32.0, 6.0), (32.0, 58.0), (20.0, 36.0)))
        facet = sd_triangle(x, y, (32.0, 10.0), (43.0, 39.0), (32.0, 52.0))
        out = over(clear(), outline, coverage(d - 1.5))
        out = over(out, crystal, coverage(d))
        return over(out, crystal_light, 0.7 * coverage(facet))

    # The ring's triangle points outwards (up) from the pedestal.
    tri = ((32.0, 8.0), (56.0, 52.0), (8.0, 52.0))

    def triangle_outline(x, y):
        d = sd_triangle(x, y, *tri)
        return over(clear(), glow, 0.9 * coverage(abs(d) - 1.5))

    def triangle_lit(x, y):
        d = sd_triangle(x, y, *tri)
        out = over(clear(), glow, 0.35 * clamp01(1.0 - max(d, 0.0) / 6.0))
        return over(out, glow, coverage(d))

    def pedestal(x, y):
        top = sd_ellipse(x, y, 32.0, 22.0, 26.0, 7.0)
        column = sd_box(x, y, 32.0, 40.0, 14.0, 18.0)
        base = sd_box(x, y, 32.0, 58.0, 24.0, 5.0)
        d = min(top, column, base)
        out = over(clear(), outline, coverage(d - 1.5))
        out = over(out, rock_dark, coverage(d))
        return over(out, rock, coverage(min(top, base)))

    def torch(x, y):
        handle = sd_box(x, y, 32.0, 44.0, 4.0, 16.0)
        fire = sd_ellipse(x, y, 32.0, 18.0, 9.0, 14.0)
        core = sd_ellipse(x, y, 32.0, 21.0, 4.5, 8.0)
        out = over(clear(), outline, coverage(handle - 1.2))
        out = over(out, wood, coverage(handle))
        out = over(out, flame, coverage(fire))
        return over(out, flame_core, coverage(core))

    def stone(x, y):
        d = sd_ellipse(x, y, 32.0, 38.0, 26.0, 18.0)
        out = over(clear(), outline, coverage(d - 1.5))
        out = over(out, rock_dark, coverage(d))
        return over(out, rock, coverage(sd_ellipse(x, y, 28.0, 32.0, 16.0, 9.0)))

    def sign(x, y):
        dx, dy = x - 32.0, y - 32.0
        r = math.hypot(dx, dy)
        rays = 0.5 + 0.5 * math.cos(8.0 * math.atan2(dy, dx))
        out = over(clear(), glow, coverage(r - (20.0 + 8.0 * rays)) * 0.8)
        out = over(out, outline, coverage(r - 15.5))
        return over(out, glow, coverage(r - 14.0))

    def nothing(x, y):
        return clear()

    cells = [shard, triangle_outline, triangle_lit, pedestal, torch, stone, sign, nothing]

    def shade(x, y):
        col, row = int(x // cell), int(y // cell)
        return cells[row * 4 + col](x - col * cell, y - row * cell)
    return 4 * cell, 2 * cell, 4, render(4 * cell, 2 * cell, 4, shade)


def lightning_streak():
    width, height = 16, 128

    def shade(x, y):
        along = y / height
        a = smoothstep(2.5, 0.0, abs(x - width / 2)) * smoothstep(0.0, 0.15, along) * smoothstep(1.0, 0.85, along)
        return rgb(235, 240, 255) + (clamp01(0.8 * a),)
    return width, height, 4, render(width, height, 4, shade)


def lightning_bolt():
    width, height = 32, 128
    # The zigzag's x at each of its kinks, top to bottom, reaching both ends.
    kinks = [16, 21, 12, 19, 9, 17, 23, 14, 18, 11, 16]
    step = height / (len(kinks) - 1)

    def centre(y):
        i = min(len(kinks) - 2, int(y // step))
        t = (y - i * step) / step
        return kinks[i] + (kinks[i + 1] - kinks[i]) * t

    def shade(x, y):
        d = abs(x - centre(y))
        core = smoothstep(1.6, 0.4, d)
        glow = smoothstep(7.0, 1.0, d)
        colour = mix(rgb(120, 150, 255), rgb(255, 255, 255), core)
        return colour + (clamp01(max(core, 0.6 * glow)),)
    return width, height, 4, render(width, height, 4, shade)


def dead_branch():
    width, height = 128, 32
    bark, dark = rgb(120, 105, 90), rgb(70, 60, 52)

    def shade(x, y):
        half = 5.0 - 2.0 * x / width + 0.8 * (fbm1(x * 0.2, 74, 3) - 0.5)
        d = abs(y - height / 2) - half
        for sx, length in ((40.0, 9.0), (85.0, 7.0)):
            # A snag: a thin twig up to the right.
            t = clamp01((x - sx) / length)
            d = min(d, math.hypot(x - (sx + t * length), y - (height / 2 - 4.0 - t * length)) - 1.4)
        streak = 0.5 + 0.5 * math.sin(y * 1.7 + fbm1(x * 0.1, 7, 2) * 6.0)
        return mix(dark, bark, streak) + (coverage(d),)
    return width, height, 4, render(width, height, 4, shade)


def storm_tree_crown():
    """A broad leafy crown: overlapping round clumps with a ragged noisy edge,
    lit from the top left, darker underneath, the trunk's fork showing
    through below."""
    w, h = 128, 72
    clumps = [(64, 22, 24), (38, 36, 20), (90, 34, 21), (22, 50, 14), (106, 50, 15), (62, 46, 22),
              (46, 16, 14), (84, 16, 15)]
    light, mid, dark = rgb(88, 138, 64), rgb(48, 94, 42), rgb(22, 52, 28)
    bark = rgb(64, 48, 34)

    def shade(x, y):
        d = 1e9
        for cx, cy, r in clumps:
            a = math.atan2(y - cy, x - cx)
            wobble = (fbm1(a * 3.0 + cx * 0.37, 91, 3) - 0.5) * 0.28 * r
            d = min(d, math.hypot(x - cx, y - cy) - (r + wobble))
        # The fork of the trunk under the crown's middle.
        fork = min(abs(x - 64 - (y - 72) * 0.45) - 2.5, abs(x - 64 + (y - 72) * 0.45) - 2.5)
        fork = max(fork, 52 - y)
        leaves = 0.5 + 0.5 * math.sin(x * 0.9 + fbm1(y * 0.3 + x * 0.05, 23, 3) * 9.0) * math.sin(y * 0.8)
        lit = clamp01(0.55 - (y - 10) / 70.0 + (64 - x) / 260.0 + 0.25 * (leaves - 0.5))
        colour = mix(dark, mid, smoothstep(0.1, 0.45, lit))
        colour = mix(colour, light, smoothstep(0.5, 0.85, lit))
        # A darker rim inside the edge gives the clumps their shape.
        colour = mix(colour, dark, smoothstep(-3.0, 0.0, d) * 0.5)
        a = coverage(d)
        if a < 1.0 and coverage(fork) > 0.0:
            return over(colour + (a,), bark, coverage(fork))
        return colour + (a,)
    return w, h, 4, render(w, h, 4, shade)


def storm_tree_trunk():
    """A trunk from its flared roots on the bottom row up to the top edge,
    tapering, with furrowed bark and two stubs of lost boughs."""
    w, h = 32, 128
    bark, furrow, lit = rgb(74, 56, 40), rgb(40, 30, 22), rgb(112, 90, 66)

    def shade(x, y):
        t = y / h  # 0 at the top, 1 at the roots
        half = 4.0 + 2.0 * t + 7.0 * smoothstep(0.82, 1.0, t) ** 2
        cx = w / 2 + 1.2 * (fbm1(y * 0.05, 31, 2) - 0.5)
        d = abs(x - cx) - half
        for sy, side, length in ((46.0, -1.0, 8.0), (78.0, 1.0, 7.0)):
            k = clamp01((x - cx) * side / length)
            d = min(d, math.hypot(x - (cx + side * k * length), y - (sy - k * 5.0)) - (2.2 - k))
        grain = 0.5 + 0.5 * math.sin((x - cx) * 1.6 + fbm1(y * 0.12 + x * 0.2, 57, 3) * 5.0)
        colour = mix(furrow, bark, smoothstep(0.2, 0.6, grain))
        colour = mix(colour, lit, clamp01((cx - x) / max(half, 1.0)) * 0.45 * smoothstep(0.3, 0.7, grain))
        return colour + (coverage(d),)
    return w, h, 4, render(w, h, 4, shade)


def _tile_noise(x, y, period, seed):
    """Value noise that repeats every period texels in x and in y."""
    ix, iy = math.floor(x), math.floor(y)
    tx, ty = x - ix, y - iy
    tx, ty = tx * tx * (3.0 - 2.0 * tx), ty * ty * (3.0 - 2.0 * ty)

    def corner(i, j):
        return _hash((i % period) * 7919 + (j % period), seed)
    top = corner(ix, iy) * (1.0 - tx) + corner(ix + 1, iy) * tx
    bottom = corner(ix, iy + 1) * (1.0 - tx) + corner(ix + 1, iy + 1) * tx
    return top * (1.0 - ty) + bottom * ty


def rock_face():
    """A repeating tile of weathered rock: grey-brown, mottled, with slanted
    strata and dark cracks; it fills the outlines of rocks, cliffs and ledges."""
    size = 64
    dark, mid, pale = rgb(74, 68, 62), rgb(118, 110, 100), rgb(160, 150, 136)

    def shade(x, y):
        n = (0.5 * _tile_noise(x / 8.0, y / 8.0, 8, 301) + 0.3 * _tile_noise(x / 4.0, y / 4.0, 16, 302)
             + 0.2 * _tile_noise(x / 2.0, y / 2.0, 32, 303))
        # Strata: bands slanting gently, bent by the noise; they repeat with the tile.
        band = math.sin(2.0 * math.pi * (y + x / 4.0) / 16.0 + 3.0 * n)
        colour = mix(dark, mid, smoothstep(0.25, 0.6, n))
        colour = mix(colour, pale, smoothstep(0.6, 0.85, n) * 0.8)
        colour = mix(colour, dark, smoothstep(0.85, 0.98, band) * 0.6)
        # Cracks where a second noise crosses its middle value.
        crack = abs(_tile_noise(x / 8.0, y / 8.0, 8, 304) - 0.5)
        colour = mix(colour, rgb(40, 36, 32), smoothstep(0.035, 0.0, crack) * 0.7)
        return colour + (1.0,)
    return size, size, 4, render(size, size, 4, shade)


def exit_glow():
    """A soft white glow, brightest in its middle and fading to nothing at
    every edge: stretched over a way out of a level, tinted by it."""
    size = 64

    def shade(x, y):
        u, v = (x / size - 0.5) * 2.0, (y / size - 0.5) * 2.0
        r = math.hypot(u, v)
        a = smoothstep(1.0, 0.15, r) ** 1.5
        return (1.0, 1.0, 1.0, a)
    return size, size, 4, render(size, size, 4, shade)


def bramble():
    width, height = 128, 64
    stem, thorn = rgb(70, 45, 50), rgb(150, 120, 90)

    def shade(x, y):
        out = (stem[0], stem[1], stem[2], 0.0)
        for k in range(7):
            # Arching stems across the hedge.
            cx = 10.0 + 18.0 * k
            yy = height - 6.0 - 40.0 * math.sin(math.pi * clamp01((x - cx + 30.0) / 60.0)) * (0.6 + 0.4 * _hash(k, 3))
            out = over(out, stem, coverage(abs(y - yy) - 1.6))
            if int(x) % 9 == k % 9:
                out = over(out, thorn, coverage(abs(y - yy + 2.5) - 1.0))
        return out
    return width, height, 4, render(width, height, 4, shade)


def bubbles():
    size = 16

    def shade(x, y):
        r = math.hypot(x - 8.0, y - 8.0)
        ring = coverage(abs(r - 6.0) - 0.9) * 0.9
        shine = coverage(sd_circle(x, y, 6.0, 6.0, 1.5))
        return rgb(220, 240, 255) + (clamp01(max(ring, shine) + 0.15 * coverage(r - 6.0)),)
    return size, size, 4, render(size, size, 4, shade)


def droplets():
    size = 16

    def shade(x, y):
        d = sd_circle(x, y, 8.0, 10.0, 4.5)
        d = min(d, sd_triangle(x, y, (8.0, 1.5), (4.2, 8.5), (11.8, 8.5)))
        shine = coverage(sd_circle(x, y, 6.5, 9.5, 1.2))
        colour = mix(rgb(150, 200, 255), rgb(255, 255, 255), shine)
        return colour + (coverage(d) * 0.9,)
    return size, size, 4, render(size, size, 4, shade)


def _iron(x, y, d):
    """Dark iron with a lighter upper edge, over transparency."""
    dark, light = rgb(58, 56, 62), rgb(150, 146, 150)
    shine = clamp01(1.0 - y / 12.0)
    return mix(dark, light, 0.5 * shine) + (coverage(d),)


def beacon_link():
    w, h = 16, 32

    def shade(x, y):
        # The ring: an ellipse's outline 2.5 texels thick.
        outer = sd_ellipse(x, y, w / 2, h / 2, 6.5, 14.5)
        inner = sd_ellipse(x, y, w / 2, h / 2, 3.5, 11.5)
        return _iron(x, y, max(outer, -inner))
    return w, h, 4, render(w, h, 4, shade)


def torch_chain_end():
    size = 32

    def shade(x, y):
        ring = max(sd_circle(x, y, 16, 16, 13.0), -sd_circle(x, y, 16, 16, 9.0))
        bar = sd_box(x, y, 16, 16, 10.0, 2.0)
        return _iron(x, y, min(ring, bar))
    return size, size, 4, render(size, size, 4, shade)


def fox():
    """A red fox seen from the side, facing right, in four poses, a bush of
    the fox holes and the earth mound of its den, on 64 x 64 cells."""
    cell = 64
    fur, fur_dark = rgb(204, 92, 32), rgb(150, 60, 22)
    white, sock, nose = rgb(246, 240, 230), rgb(40, 28, 24), rgb(24, 18, 16)
    leaf, leaf_dark, twig = rgb(70, 128, 58), rgb(42, 88, 40), rgb(96, 70, 44)
    earth, earth_dark, hole_dark = rgb(122, 96, 70), rgb(88, 66, 48), rgb(30, 22, 18)
    outline = rgb(60, 30, 16)

    def limb(x, y, top, bottom):
        # A leg from `top` down to `bottom`, with a dark sock on its lower half.
        (x0, y0), (x1, y1) = top, bottom
        length = math.hypot(x1 - x0, y1 - y0)
        angle = math.atan2(y1 - y0, x1 - x0)
        cx, cy = (x0 + x1) * 0.5, (y0 + y1) * 0.5
        d = sd_ellipse(x, y, cx, cy, length * 0.5 + 1.0, 2.4, angle)
        lower = sd_ellipse(x, y, x0 + (x1 - x0) * 0.75, y0 + (y1 - y0) * 0.75, length * 0.3, 2.6, angle)
        return d, max(d, lower)

    def fox_pose(body, head, tail, legs, crouch=0.0):
        # body: (cx, cy, rx, ry, angle); head: (cx, cy); tail: (cx, cy, rx, ry, angle);
        # legs: list of (top, bottom).
        def shade(x, y):
            bx, by, brx, bry, ba = body
            hx, hy = head
            tx, ty, trx, try_, ta = tail
            d_body = sd_ellipse(x, y, bx, by, brx, bry, ba)
            d_belly = max(sd_ellipse(x, y, bx + 2.0, by + bry * 0.55, brx * 0.7, bry * 0.45, ba), d_body)
            d_head = sd_circle(x, y, hx, hy, 6.0)
            d_snout = sd_triangle(x, y, (hx + 2.0, hy - 2.5), (hx + 12.0, hy + 2.0), (hx + 2.0, hy + 4.0))
            d_ear1 = sd_triangle(x, y, (hx - 4.5, hy - 3.0), (hx - 2.0, hy - 12.0), (hx + 0.5, hy - 4.0))
            d_ear2 = sd_triangle(x, y, (hx - 1.0, hy - 4.0), (hx + 2.5, hy - 12.0), (hx + 4.0, hy - 3.0))
            d_cheek = max(sd_ellipse(x, y, hx + 3.0, hy + 3.0, 5.0, 2.5), min(d_head, d_snout))
            d_tail = sd_ellipse(x, y, tx, ty, trx, try_, ta)
            tip_x = tx - math.cos(ta) * trx * 0.75
            tip_y = ty - math.sin(ta) * trx * 0.75
            d_tip = max(sd_ellipse(x, y, tip_x, tip_y, trx * 0.35, try_ * 1.1, ta), d_tail)
            shapes = [d_body, d_head, d_snout, d_ear1, d_ear2, d_tail]
            leg_shapes = [limb(x, y, top, bottom) for top, bottom in legs]
            shapes.extend(d for d, _ in leg_shapes)
            out = (outline[0], outline[1], outline[2], 0.0)
            out = over(out, outline, coverage(min(shapes) - 1.2))
            for d, lower in leg_shapes:
                out = over(out, fur_dark, coverage(d))
                out = over(out, sock, coverage(lower))
            out = over(out, fur_dark, coverage(d_tail))
            out = over(out, fur, coverage(d_tail + 1.5))
            out = over(out, white, coverage(d_tip))
            out = over(out, fur, coverage(d_body))
            out = over(out, white, coverage(d_belly))
            for d in (d_ear1, d_ear2):
                out = over(out, fur_dark, coverage(d))
            out = over(out, fur, coverage(min(d_head, d_snout)))
            out = over(out, white, coverage(d_cheek))
            out = over(out, nose, coverage(sd_circle(x, y, hx + 11.0, hy + 1.8, 1.5)))
            out = over(out, nose, coverage(sd_ellipse(x, y, hx + 2.5, hy - 0.8, 1.6, 1.0, -0.3)))
            return out
        return shade

    standing = fox_pose((30, 34, 14, 7, 0.0), (46, 24), (12, 30, 11, 5, 0.5),
                        [((22, 38), (20, 54)), ((26, 38), (27, 54)), ((36, 38), (35, 54)), ((40, 38), (42, 54))])
    running = fox_pose((30, 33, 16, 6, 0.05), (48, 25), (10, 30, 12, 4.5, 0.15),
                       [((20, 36), (8, 46)), ((24, 37), (16, 50)), ((38, 36), (50, 46)), ((42, 36), (54, 42))])
    sitting = fox_pose((31, 35, 9, 12, -1.2), (36, 21), (26, 52, 13, 5, 0.05),
                       [((34, 40), (36, 55)), ((38, 40), (41, 55)), ((24, 48), (32, 55))])
    leaping = fox_pose((32, 30, 16, 6, -0.35), (50, 18), (12, 40, 12, 4.5, -0.2),
                       [((22, 36), (10, 44)), ((26, 37), (14, 48)), ((40, 28), (50, 22)), ((44, 27), (54, 26))])

    def bush(x, y):
        out = (leaf_dark[0], leaf_dark[1], leaf_dark[2], 0.0)
        blobs = [(20, 40, 14), (34, 34, 16), (46, 42, 13), (30, 48, 14), (14, 50, 10), (50, 52, 10)]
        d = min(sd_circle(x, y, bx, by, r) for bx, by, r in blobs)
        out = over(out, twig, coverage(sd_box(x, y, 32, 58, 3, 5)))
        out = over(out, leaf_dark, coverage(d))
        n = fbm1(x * 0.35 + y * 0.9, 73, 3)
        light = min(sd_circle(x, y, bx - 3, by - 4, r * 0.6) for bx, by, r in blobs)
        return over(out, mix(leaf, leaf_dark, 0.5 * n), coverage(light))

    def den(x, y):
        mound = sd_ellipse(x, y, 32, 50, 30, 14)
        mouth = sd_ellipse(x, y, 34, 53, 11, 8)
        out = (earth_dark[0], earth_dark[1], earth_dark[2], 0.0)
        out = over(out, earth_dark, coverage(mound))
        out = over(out, earth, coverage(mound + 2.5))
        return over(out, hole_dark, coverage(mouth))

    def empty(x, y):
        return (0.0, 0.0, 0.0, 0.0)

    cells = [standing, running, sitting, leaping, bush, den, empty, empty]

    def shade(x, y):
        col, row = int(x // cell), int(y // cell)
        return cells[row * 4 + col](x - col * cell, y - row * cell)
    return 4 * cell, 2 * cell, 4, render(4 * cell, 2 * cell, 4, shade)


def eyrie():
    """The eagles' eyrie: a wide nest of criss-crossed sticks, its bowl
    darker inside, on a 128 x 32 texture."""
    width, height = 128, 32
    bark, bark_dark, bowl = rgb(120, 88, 56), rgb(74, 52, 32), rgb(46, 32, 20)
    # Sticks: (centre x, centre y, half length, angle, shade), a fixed scatter.
    sticks = []
    for i in range(46):
        cx = 22.0 + 84.0 * _hash(i, 11)
        edge = abs(cx - 64.0) / 42.0
        cy = 15.0 + 9.0 * _hash(i, 12) + 4.0 * edge * edge
        sticks.append((cx, cy, 6.0 + 8.0 * _hash(i, 13), (_hash(i, 14) - 0.5) * 0.9, _hash(i, 15)))

    def shade(x, y):
        mass = sd_ellipse(x, y, 64.0, 20.0, 56.0, 9.0)
        inside = sd_ellipse(x, y, 64.0, 13.0, 42.0, 4.0)
        out = (bark_dark[0], bark_dark[1], bark_dark[2], 0.0)
        out = over(out, bark_dark, coverage(mass + 1.0))
        for cx, cy, half, angle, tone in sticks:
            d = sd_ellipse(x, y, cx, cy, half, 1.3, angle)
            out = over(out, bark_dark, coverage(d - 0.6))
            out = over(out, mix(bark, bark_dark, 0.6 * tone), coverage(d))
        return over(out, bowl, coverage(max(inside, -mass)) * 0.9)
    return width, height, 4, render(width, height, 4, shade)


# The lux's poses on its 64 x 48 cells: the frame index by pose (make_levels.py
# names the same indices).
LUX_POSES = ("standing", "stalkA", "stalkB", "crouching", "jumping", "lying", "eating", "biting")


def lux():
    """A lynx-like hunter seen from the side, facing right: tawny with dark
    spots, tufted ears, a cheek ruff and a short black-tipped tail; 4 x 2
    cells of 64 x 48, its feet on row 46: standing, two stalking steps,
    crouched to jump, leaping, lying, eating (head down) and biting (jaws
    shut on its prey, head jerked up)."""
    fw, fh = 64, 48
    fur, fur_dark, belly = rgb(196, 150, 92), rgb(150, 108, 62), rgb(236, 220, 190)
    spot, black, nose = rgb(104, 72, 40), rgb(30, 24, 20), rgb(170, 92, 80)
    outline = rgb(66, 44, 26)

    def limb(x, y, top, bottom, width=2.6):
        (x0, y0), (x1, y1) = top, bottom
        length = math.hypot(x1 - x0, y1 - y0)
        angle = math.atan2(y1 - y0, x1 - x0)
        return sd_ellipse(x, y, (x0 + x1) * 0.5, (y0 + y1) * 0.5, length * 0.5 + 1.2, width, angle)

    def pose(body, head, tail, legs, mouth=0.0, eyes=1.0):
        # body: (cx, cy, rx, ry, angle); head: (cx, cy, tilt); tail: (cx, cy, angle);
        # legs: (top, bottom) pairs, the far ones first; mouth: how far the jaw drops.
        bx, by, brx, bry, ba = body
        hx, hy, tilt = head
        tx, ty, ta = tail
        c, s = math.cos(tilt), math.sin(tilt)

        def at(u, v):
            return hx + u * c - v * s, hy + u * s + v * c

        def shade(x, y):
            d_body = sd_ellipse(x, y, bx, by, brx, bry, ba)
            d_belly = max(sd_ellipse(x, y, bx + 1.0, by + bry * 0.6, brx * 0.75, bry * 0.45, ba), d_body)
            d_head = sd_circle(x, y, hx, hy, 6.5)
            mx, my = at(6.5, 1.5)
            d_muzzle = sd_ellipse(x, y, mx, my, 4.5, 3.2, tilt)
            jx, jy = at(6.0, 4.0 + mouth)
            d_jaw = sd_ellipse(x, y, jx, jy, 4.0, 1.6, tilt + 0.25 * mouth)
            ears = [sd_triangle(x, y, at(-4.5 + k, -4.0), at(-3.0 + k, -9.5), at(-0.5 + k, -5.0)) for k in (0.0, 3.0)]
            tufts = [sd_ellipse(x, y, *at(-3.0 + k, -10.5), 0.5, 1.3, tilt) for k in (0.0, 3.0)]
            rx, ry = at(-2.0, 4.5)
            d_ruff = sd_ellipse(x, y, rx, ry, 4.5, 3.5, tilt + 0.4)
            d_tail = sd_ellipse(x, y, tx, ty, 5.0, 2.4, ta)
            d_tip = max(sd_ellipse(x, y, tx - math.cos(ta) * 4.0, ty - math.sin(ta) * 4.0, 2.2, 2.8, ta), d_tail)
            d_legs = [limb(x, y, top, bottom) for top, bottom in legs]
            shapes = [d_body, d_head, d_muzzle, d_jaw, d_ruff, d_tail] + ears + tufts + d_legs
            out = (outline[0], outline[1], outline[2], 0.0)
            out = over(out, outline, coverage(min(shapes) - 1.2))
            for i, d in enumerate(d_legs):
                out = over(out, fur_dark if i < len(d_legs) // 2 else fur, coverage(d))
            out = over(out, fur, coverage(d_tail))
            out = over(out, black, coverage(d_tip))
            out = over(out, fur, coverage(d_body))
            out = over(out, belly, coverage(d_belly))
            # Dark spots along the flank and haunch.
            for i in range(9):
                sx = bx + (_hash(i, 31) - 0.5) * brx * 1.4
                sy = by + (_hash(i, 32) - 0.7) * bry * 1.0
                out = over(out, spot, coverage(max(sd_circle(x, y, sx, sy, 1.3), d_body + 1.5)) * 0.8)
            for d in ears:
                out = over(out, black, coverage(d))
            for d in tufts:
                out = over(out, black, coverage(d))
            out = over(out, belly, coverage(d_jaw))
            out = over(out, fur, coverage(min(d_head, d_muzzle)))
            out = over(out, belly, coverage(max(d_muzzle, sd_circle(x, y, mx, my + 1.0, 3.0))))
            out = over(out, mix(fur, belly, 0.5), coverage(d_ruff))
            nx, ny = at(10.2, 0.2)
            out = over(out, nose, coverage(sd_circle(x, y, nx, ny, 1.2)))
            ex, ey = at(2.2, -1.5)
            out = over(out, black, coverage(sd_ellipse(x, y, ex, ey, 1.4, 1.4 * eyes + 0.25, tilt)))
            if eyes > 0.5:
                out = over(out, rgb(214, 190, 70), coverage(sd_ellipse(x, y, ex + 0.2, ey, 0.8, 0.9, tilt)))
            return out
        return shade

    standing = pose((28, 28, 14, 7, 0.0), (46, 20, 0.0), (13, 24, 0.6),
                    [((21, 31), (19, 46)), ((36, 31), (38, 46)), ((24, 31), (25, 46)), ((39, 31), (41, 46))])
    stalk_a = pose((28, 31, 14, 6.5, 0.05), (46, 27, 0.15), (13, 28, 0.2),
                   [((21, 34), (15, 46)), ((36, 33), (42, 46)), ((24, 34), (27, 46)), ((39, 33), (36, 46))])
    stalk_b = pose((28, 31, 14, 6.5, -0.03), (46, 27, 0.15), (13, 28, 0.25),
                   [((21, 34), (26, 46)), ((36, 33), (34, 46)), ((24, 34), (18, 46)), ((39, 33), (44, 46))])
    crouching = pose((29, 36, 14, 6, 0.08), (46, 33, 0.1), (14, 35, 0.05),
                     [((22, 38), (18, 46)), ((36, 38), (40, 46)), ((25, 39), (22, 46)), ((39, 38), (43, 46))])
    jumping = pose((31, 24, 16, 6, -0.3), (48, 14, -0.3), (13, 32, -0.4),
                   [((22, 29), (8, 36)), ((38, 21), (52, 18)), ((25, 30), (12, 40)), ((41, 21), (54, 24))])
    lying = pose((30, 39, 16, 6, 0.0), (47, 36, 0.0), (12, 42, -0.05),
                 [((36, 42), (50, 46)), ((24, 43), (32, 46)), ((38, 43), (54, 46)), ((27, 43), (36, 46))], eyes=0.0)
    eating = pose((26, 30, 14, 7, 0.25), (44, 37, 0.6), (12, 22, 0.7),
                  [((19, 31), (17, 46)), ((35, 35), (37, 46)), ((22, 31), (23, 46)), ((38, 35), (40, 46))], mouth=2.0)
    biting = pose((26, 30, 14, 7, 0.12), (45, 30, 0.25), (12, 22, 0.8),
                  [((19, 31), (17, 46)), ((35, 34), (38, 46)), ((22, 31), (23, 46)), ((38, 34), (41, 46))], mouth=0.0)
    cells = [standing, stalk_a, stalk_b, crouching, jumping, lying, eating, biting]
    assert len(cells) == len(LUX_POSES)

    def shade(x, y):
        col, row = int(x // fw), int(y // fh)
        return cells[row * 4 + col](x - col * fw, y - row * fh)
    return 4 * fw, 2 * fh, 4, render(4 * fw, 2 * fh, 4, shade)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "data")
    data = os.path.normpath(data)
    jobs = [
        ("global/textures/defaultTexture.png", default_texture),
        ("Skylume/textures/sky.png", sky),
        ("Skylume/textures/mountains.png", mountains),
        ("Skylume/textures/clouds.png", clouds),
        ("Skylume/textures/bird.png", bird),
        # The player's hoopoe in a deep cinnamon with a pale rim: it reads on
        # the evening sky and on dark hills at night.
        ("Skylume/textures/birdParts.png", lambda: with_rim(bird_parts(plumage=rgb(206, 116, 66)), 64,
                                                            rgb(255, 244, 214), 2.5)),
        # The flying creatures on the same rig, each in its own plumage.
        ("Skylume/textures/dawParts.png", lambda: bird_parts(rgb(60, 60, 66), rgb(128, 130, 138), rgb(22, 22, 26),
                                                             rgb(150, 154, 162))),
        ("Skylume/textures/swallowParts.png", lambda: bird_parts(rgb(38, 52, 110), rgb(236, 228, 214),
                                                                 rgb(24, 30, 70), rgb(200, 90, 70))),
        ("Skylume/textures/magpieParts.png", lambda: bird_parts(rgb(24, 26, 34), rgb(244, 244, 246),
                                                                rgb(30, 60, 96), rgb(250, 250, 252))),
        ("Skylume/textures/hawkParts.png", lambda: bird_parts(rgb(128, 86, 52), rgb(226, 206, 168),
                                                              rgb(76, 50, 32), rgb(210, 190, 150))),
        # The raptors: the eagle dark brown with a pale golden head, the falcon
        # slate grey with a dark cap and a barred pale breast; both hook-beaked.
        ("Skylume/textures/eagleParts.png", lambda: bird_parts(rgb(92, 60, 36), rgb(120, 82, 50), rgb(52, 34, 22),
                                                               rgb(196, 170, 120), rgb(232, 186, 56),
                                                               rgb(214, 184, 120))),
        ("Skylume/textures/falconParts.png", lambda: bird_parts(rgb(96, 104, 120), rgb(226, 218, 200),
                                                                rgb(50, 54, 66), rgb(170, 176, 188), rgb(236, 196, 60),
                                                                rgb(40, 42, 52))),
        ("Skylume/textures/eyrie.png", eyrie),
        ("Skylume/textures/playground.png", playground),
        ("Skylume/textures/finch.png", finch),
        ("Skylume/textures/showcase.png", showcase),
        ("Skylume/textures/menu.png", menu),
        ("Skylume/textures/colorandlight.png", colorandlight),
        ("Skylume/textures/cloudband.png", cloudband),
        ("Skylume/textures/notch.png", notch),
        ("Skylume/textures/gear.png", gear),
        ("Skylume/textures/hearts.png", hearts),
        ("Skylume/textures/vignette.png", vignette),
        ("global/textures/linkPoint.png", link_point),
        ("Skylume/textures/stone.png", stone),
        ("Skylume/textures/bezel.png", bezel),
        ("Skylume/textures/grassTuft.png", grass_tuft),
        ("Skylume/textures/puffs.png", puffs),
        ("Skylume/textures/spark.png", spark),
        ("Skylume/textures/ribbon.png", ribbon),
        ("Skylume/textures/landscapeForst.png", landscape_forst),
        ("Skylume/textures/landscapeKarst.png", landscape_karst),
        ("Skylume/textures/landscapeFrost.png", landscape_frost),
        ("Skylume/textures/landscapeTutorial.png", landscape_tutorial),
        ("Skylume/textures/flames.png", flames),
        ("Skylume/textures/leaf.png", leaf),
        # The shard (cell 0) with a pale rim, to be found in the dark.
        ("Skylume/textures/shardParts.png", lambda: with_rim(shard_parts(), 64, rgb(255, 250, 230), 2.5, [0])),
        ("Skylume/textures/windStreak.png", wind_streak),
        ("Skylume/textures/windLeaf.png", wind_leaf),
        ("Skylume/textures/lightningStreak.png", lightning_streak),
        ("Skylume/textures/lightningBolt.png", lightning_bolt),
        ("Skylume/textures/deadBranch.png", dead_branch),
        ("Skylume/textures/bramble.png", bramble),
        ("Skylume/textures/stormTreeCrown.png", storm_tree_crown),
        ("Skylume/textures/stormTreeTrunk.png", storm_tree_trunk),
        ("Skylume/textures/rockFace.png", rock_face),
        ("Skylume/textures/exitGlow.png", exit_glow),
        ("Skylume/textures/bubbles.png", bubbles),
        ("Skylume/textures/droplets.png", droplets),
        ("Skylume/textures/beaconLink.png", beacon_link),
        ("Skylume/textures/torchChainEnd.png", torch_chain_end),
        ("Skylume/textures/hudHearts.png", lambda: hud_icons("hearts")),
        ("Skylume/textures/hudShards.png", lambda: hud_icons("shards")),
        ("Skylume/textures/waterBand.png", water_band),
        ("Skylume/textures/fallingWater.png", falling_water),
        ("Skylume/textures/log.png", log_image),
        ("Skylume/textures/reeds.png", reeds),
        ("Skylume/textures/ram.png", ram),
        ("Skylume/textures/elderOwl.png", elder_owl),
        ("Skylume/textures/fox.png", fox),
        ("Skylume/textures/lux.png", lux),
        ("Skylume/textures/fish.png", fish_sheet),
        ("Skylume/textures/lakeBed.png", lake_bed),
        ("Skylume/textures/lakeStone.png", lake_stone),
        ("Skylume/textures/flapButton.png", flap_button),
        ("Skylume/textures/matchBar.png", match_bar),
        ("Skylume/textures/matchRanks.png", match_ranks),
        ("Skylume/textures/matchPortraits.png", match_portraits),
        ("Skylume/textures/indicator.png", indicator),
    ]
    for rel, make in jobs:
        w, h, channels, px = make()
        write_png(os.path.join(data, rel), w, h, channels, px)


if __name__ == "__main__":
    main()
