#!/usr/bin/env python3
"""Writes the sample sound effects: 16-bit mono WAV files at 44100 Hz.

Every sound is synthesised here from sines and seeded noise, so each run writes
the same bytes:

    data/global/sounds/defaultSound.wav   a two-note blip: heard for every
                                          sound name that is not defined
    data/Skylume/sounds/knock1..3.wav     short wooden knocks, three pitches
    data/Skylume/sounds/splash.wav        a splash of water
    data/Skylume/sounds/rumble.wav        a rolling rumble that loops without
                                          a seam (2 s)
    data/Skylume/sounds/chime.wav         a small bell struck once
    data/Skylume/sounds/dawChatter.wav    a daw's chatter: four hoarse calls,
                                          falling
    data/Skylume/sounds/raptorCry.wav     a raptor's cry: a rasping scream
                                          falling in pitch
    data/Skylume/sounds/pickupChime.wav   a seed picked up: two quick bright
                                          notes, rising
    data/Skylume/sounds/menu_select_0..4.wav  a soft pluck for a menu choice, one
                                          pitch per player
    data/Skylume/sounds/menu_NA_0..4.wav  a low buzz for a refused choice, one
                                          pitch per player
    data/Skylume/sounds/flap.wav          a soft wing beat: a short whoosh of
                                          air
    data/Skylume/sounds/flapStrong.wav    a strong wing beat: a fuller whoosh
                                          over a low thump
    data/Skylume/sounds/birdBurn.wav      a bird catching fire: a rushing whoosh
                                          with crackles, dying away
    data/Skylume/sounds/crackle.wav       a bolt charging: a buzzing hiss with
                                          sharp electric ticks
    data/Skylume/sounds/thunder.wav       a bolt striking: a hard crack rolling
                                          off into low thunder
    data/Skylume/sounds/rush.wav          water rushing past a diving bird: a
                                          bubbly low noise that loops
    data/Skylume/sounds/beaconSnatch.wav  the beacon torn loose: a metallic clank
                                          and a rising ring
    data/Skylume/sounds/beaconDrop.wav    the beacon let go: a falling ring over a
                                          dull clank
    data/Skylume/sounds/windLoopFlight.wav  the rush of air past a flying bird:
                                          band-passed noise, a seamless loop (2 s)
    data/Skylume/sounds/beaconCharge.wav  the beacon catching fire: a breathy
                                          swell rising in pitch
    data/Skylume/sounds/beaconBurnStart.wav the beacon's flame taking hold: a
                                          soft whump
    data/Skylume/sounds/beaconBurnLoop.wav the beacon burning: a steady crackle,
                                          a seamless loop (2 s)
    data/Skylume/sounds/beacon_impact4.wav the beacon striking rock: a short
                                          heavy clank
    data/Skylume/sounds/windLoopAmbient.wav a low howl of wind: slowly wavering
                                          low tones over dull noise, a seamless
                                          loop (4 s)
    data/Skylume/sounds/respawn.wav       a bird coming back: two soft bell notes,
                                          the second a fifth above
"""

import math
import os
import struct
import wave

RATE = 44100
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


class Noise:
    """A small linear congruential generator: the same numbers on every run."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def write(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.89 / peak  # about -1 dBFS
    frames = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s * scale)) * 32767))) for s in samples)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def fade(samples, seconds=0.004):
    """Short ramps at both ends so nothing clicks."""
    n = min(len(samples) // 2, int(seconds * RATE))
    for i in range(n):
        g = i / n
        samples[i] *= g
        samples[-1 - i] *= g
    return samples


def blip():
    out = []
    for i in range(int(0.16 * RATE)):
        t = i / RATE
        hz = 880.0 if t < 0.07 else 1320.0
        local = t if t < 0.07 else t - 0.07
        env = math.exp(-local * 18.0)
        out.append(env * (math.sin(2 * math.pi * hz * t) + 0.25 * math.sin(4 * math.pi * hz * t)))
    return fade(out)


def knock(base, seed):
    """A struck block of wood: a click of noise and a few fast-dying partials."""
    noise = Noise(seed)
    partials = [(1.0, 1.0, 38.0), (2.31, 0.55, 55.0), (3.87, 0.3, 80.0), (5.1, 0.15, 110.0)]
    out = []
    lowpassed = 0.0
    for i in range(int(0.22 * RATE)):
        t = i / RATE
        tone = sum(a * math.exp(-t * d) * math.sin(2 * math.pi * base * r * t) for r, a, d in partials)
        lowpassed += 0.35 * (noise.next() - lowpassed)
        click = lowpassed * math.exp(-t * 400.0) * 1.5
        out.append(tone + click)
    return fade(out, 0.001)


def splash():
    """A burst of bright noise settling into bubbly, darker noise."""
    noise = Noise(4242)
    out = []
    low = 0.0
    high_prev = 0.0
    for i in range(int(0.9 * RATE)):
        t = i / RATE
        n = noise.next()
        low += 0.08 * (n - low)
        high = n - high_prev
        high_prev = n
        attack = min(1.0, t / 0.01)
        body = attack * math.exp(-t * 5.0)
        bubbles = sum(
            math.exp(-((t - c) ** 2) / 0.0004) * math.sin(2 * math.pi * (600 + 900 * (t - c)) * t)
            for c in (0.18, 0.27, 0.41, 0.55)
        )
        out.append(body * (0.6 * high + 1.6 * low) + 0.25 * bubbles * math.exp(-t * 2.0))
    return fade(out)


def rumble():
    """Low partials with whole numbers of cycles in the loop, so the end meets
    the start; a slow swell gives the roll."""
    length = 2 * RATE
    seconds = length / RATE
    noise = Noise(77)
    partials = []
    for cycles in range(60, 190, 7):  # 30 to 95 Hz over 2 s
        partials.append((2 * math.pi * cycles / seconds, (noise.next() + 1.0) * math.pi, 0.4 + 0.6 * abs(noise.next())))
    out = []
    for i in range(length):
        t = i / RATE
        swell = 0.7 + 0.3 * math.sin(2 * math.pi * 3 * t / seconds)  # 3 swells per loop
        wobble = 0.8 + 0.2 * math.sin(2 * math.pi * 11 * t / seconds)
        out.append(swell * wobble * sum(a * math.sin(w * t + p) for w, p, a in partials))
    return out


def chime():
    """A struck bell: inharmonic partials, the higher ones dying sooner."""
    partials = [(1.0, 1.0, 2.2), (2.0, 0.5, 3.0), (2.76, 0.4, 4.5), (5.4, 0.25, 7.0), (8.93, 0.12, 11.0)]
    base = 988.0
    out = []
    for i in range(int(1.4 * RATE)):
        t = i / RATE
        strike = min(1.0, t / 0.002)
        out.append(strike * sum(a * math.exp(-t * d) * math.sin(2 * math.pi * base * r * t) for r, a, d in partials))
    return fade(out)


def pickup_chime():
    """Two quick bell notes a fifth apart, the second over the first."""
    out = []
    for i in range(int(0.6 * RATE)):
        t = i / RATE
        value = 0.0
        for start, base in ((0.0, 1318.5), (0.09, 1975.5)):
            if t >= start:
                u = t - start
                value += 0.5 * min(1.0, u / 0.002) * math.exp(-u * 7.0) * (
                    math.sin(2 * math.pi * base * u) + 0.3 * math.sin(2 * math.pi * 2.0 * base * u))
        out.append(value)
    return fade(out)


def fireworks():
    """A rocket's crack: a sharp noise burst with a falling whistle, then a
    crackle of sparks fading away."""
    noise = Noise(2026)
    out = []
    for i in range(int(1.2 * RATE)):
        t = i / RATE
        n = noise.next()
        crack = math.exp(-t * 30.0) * n
        whistle = 0.3 * math.exp(-t * 6.0) * math.sin(2 * math.pi * (1800 - 900 * t) * t)
        crackle = 0.5 * math.exp(-t * 3.0) * (n if (i // 97) % 5 == 0 else 0.0)
        out.append(crack + whistle + crackle)
    return fade(out)


def menu_select(player):
    """A short plucked note, a whole tone higher for each player."""
    hz = 660.0 * 2 ** (2 * player / 12.0)
    out = []
    for i in range(int(0.22 * RATE)):
        t = i / RATE
        env = min(1.0, t / 0.003) * math.exp(-t * 14.0)
        out.append(env * (math.sin(2 * math.pi * hz * t) + 0.3 * math.sin(2 * math.pi * 2 * hz * t)))
    return fade(out)


def menu_refused(player):
    """A low square-ish buzz, twice cut: the choice is taken."""
    hz = 110.0 * 2 ** (2 * player / 12.0)
    out = []
    for i in range(int(0.3 * RATE)):
        t = i / RATE
        gate = 1.0 if (t < 0.12 or t > 0.16) else 0.0
        wave_ = sum(math.sin(2 * math.pi * hz * k * t) / k for k in (1, 3, 5, 7))
        out.append(gate * math.exp(-t * 4.0) * wave_)
    return fade(out)


def wing_beat(seconds, seed, thump):
    """Air pushed by a wing: noise smoothed to a breathy band, swelling and
    falling once; a strong beat adds a low, quickly damped thump."""
    noise = Noise(seed)
    out = []
    low = 0.0
    lower = 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        n = noise.next()
        low += 0.25 * (n - low)
        lower += 0.06 * (low - lower)
        band = low - lower
        swell = math.sin(math.pi * min(1.0, t / seconds)) ** 2
        value = 1.4 * band * swell
        if thump:
            value += 0.8 * math.exp(-t * 22.0) * math.sin(2 * math.pi * 95.0 * t) * min(1.0, t / 0.003)
        out.append(value)
    return fade(out)


def burn():
    """A rush of filtered noise that swells and dies, with sparse crackles."""
    noise = Noise(9001)
    crackle = Noise(31337)
    out = []
    low = 0.0
    for i in range(int(1.1 * RATE)):
        t = i / RATE
        low += 0.12 * (noise.next() - low)
        body = min(1.0, t / 0.08) * math.exp(-t * 2.6)
        pop = crackle.next()
        spark = (pop * 6.0) * math.exp(-t * 3.0) if abs(pop) > 0.9985 else 0.0
        out.append(body * 1.8 * low + spark)
    return fade(out)


def crackle():
    """A charge building: a hiss with a 100 Hz buzz and sparse ticks."""
    noise = Noise(7401)
    ticks = Noise(7402)
    out = []
    low = 0.0
    for i in range(int(1.2 * RATE)):
        t = i / RATE
        n = noise.next()
        low += 0.3 * (n - low)
        swell = min(1.0, t / 0.4)
        buzz = 0.25 * (1.0 if math.sin(2 * math.pi * 100.0 * t) > 0 else -1.0)
        tick = ticks.next()
        spark = tick * 4.0 if abs(tick) > 0.997 else 0.0
        out.append(swell * (0.5 * low + buzz * 0.4) + spark * swell)
    return fade(out)


def thunder():
    """A crack of bright noise, then a low roll that dies over two seconds."""
    noise = Noise(7403)
    out = []
    low = 0.0
    lower = 0.0
    prev = 0.0
    for i in range(int(2.4 * RATE)):
        t = i / RATE
        n = noise.next()
        low += 0.05 * (n - low)
        lower += 0.01 * (low - lower)
        crack = (n - prev) * math.exp(-t * 18.0)
        prev = n
        roll = 6.0 * lower * min(1.0, t / 0.15) * math.exp(-t * 1.6) * (0.8 + 0.2 * math.sin(2 * math.pi * 3.0 * t))
        out.append(1.2 * crack + roll)
    return fade(out)


def rush():
    """Water rushing: low noise with bubbles, whole-loop swells so it loops."""
    length = 2 * RATE
    seconds = length / RATE
    noise = Noise(7404)
    out = []
    low = 0.0
    for i in range(length):
        t = i / RATE
        low += 0.04 * (noise.next() - low)
        swell = 0.8 + 0.2 * math.sin(2 * math.pi * 4 * t / seconds)
        bubble = 0.15 * math.sin(2 * math.pi * 440.0 * t) * max(0.0, math.sin(2 * math.pi * 6 * t / seconds)) ** 8
        out.append(swell * 3.0 * low + bubble)
    # The noise's end and start are faded together over 20 ms.
    n = int(0.02 * RATE)
    for k in range(n):
        w = k / n
        out[k] = out[k] * w + out[length - n + k] * (1.0 - w)
    return out[: length - n]


def beacon_ring(rising, seed):
    """A chain's clank (a burst of noise through quickly dying metallic
    partials) and a ring that glides up an octave when snatched, down a
    fifth when dropped."""
    noise = Noise(seed)
    seconds = 0.6
    out = []
    phase = 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        glide = t / seconds
        hz = 520.0 * (2 ** glide if rising else 2 ** (-7 * glide / 12.0))
        phase += 2 * math.pi * hz / RATE
        ring = min(1.0, t / 0.01) * math.exp(-t * 4.0) * (math.sin(phase) + 0.35 * math.sin(2.76 * phase))
        clank = math.exp(-t * 40.0) * (0.6 * noise.next() + math.sin(2 * math.pi * 1870.0 * t)
                                       + 0.7 * math.sin(2 * math.pi * 2630.0 * t))
        out.append(0.8 * ring + clank)
    return fade(out)


def beacon_charge():
    """Filtered noise swelling under a tone that climbs a fifth."""
    noise = Noise(5150)
    seconds = 0.7
    out = []
    low = 0.0
    phase = 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        low += 0.08 * (noise.next() - low)
        phase += 2 * math.pi * 180.0 * 2 ** (7 * t / seconds / 12.0) / RATE
        swell = (t / seconds) ** 1.5
        out.append(swell * (2.0 * low + 0.3 * math.sin(phase)))
    return fade(out)


def beacon_burn_start():
    """A whump: a low thud under a quick rush of noise."""
    noise = Noise(6161)
    out = []
    low = 0.0
    for i in range(int(0.5 * RATE)):
        t = i / RATE
        low += 0.2 * (noise.next() - low)
        rush = min(1.0, t / 0.02) * math.exp(-t * 7.0)
        thud = math.exp(-t * 18.0) * math.sin(2 * math.pi * 70.0 * t)
        out.append(1.5 * rush * low + thud)
    return fade(out)


def beacon_burn_loop():
    """A steady crackle: band noise with sparse pops, a seamless loop."""
    length = 2 * RATE
    band = looped_noise(length, 4711, 150.0, 1800.0)
    pops = Noise(1234)
    out = list(band)
    for i in range(length):
        if abs(pops.next()) > 0.9993:
            for k in range(min(200, length - i)):
                out[i + k] += 0.6 * math.exp(-k / 30.0) * (1 if k % 2 else -1)
    return out


def beacon_impact():
    """A heavy clank: dying metallic partials over a burst of noise."""
    noise = Noise(8484)
    out = []
    for i in range(int(0.35 * RATE)):
        t = i / RATE
        ring = math.exp(-t * 12.0) * (math.sin(2 * math.pi * 310.0 * t) + 0.6 * math.sin(2 * math.pi * 877.0 * t))
        out.append(ring + math.exp(-t * 60.0) * noise.next())
    return fade(out)


def looped_noise(length, seed, low_hz, high_hz):
    """Noise band-passed by one-pole filters run round the loop twice, so the
    filters' state at the start is the state at the end: no seam."""
    noise = Noise(seed)
    white = [noise.next() for _ in range(length)]
    a_low = math.exp(-2.0 * math.pi * high_hz / RATE)  # smooths above high_hz
    a_high = math.exp(-2.0 * math.pi * low_hz / RATE)  # follows below low_hz
    smooth = slow = 0.0
    out = [0.0] * length
    for _ in range(2):
        for i, w in enumerate(white):
            smooth = a_low * smooth + (1.0 - a_low) * w
            slow = a_high * slow + (1.0 - a_high) * smooth
            out[i] = smooth - slow
    return out


def wind_loop_flight():
    """Rushing air: band-passed noise with gusts of whole cycles per loop."""
    length = 2 * RATE
    band = looped_noise(length, 901, 250.0, 2500.0)
    return [v * (0.8 + 0.2 * math.sin(2 * math.pi * 3 * i / length)) for i, v in enumerate(band)]


def wind_loop_ambient():
    """A low howl: tones near 180 and 270 Hz whose pitch wavers, built from
    phases that close on themselves, over dull noise."""
    length = 4 * RATE
    seconds = length / RATE
    rumble_band = looped_noise(length, 77, 40.0, 400.0)
    out = []
    tones = ((180.0, 0.9, 2), (270.0, 0.5, 3))
    phases = [0.0 for _ in tones]
    # Each tone's mean frequency is rounded to whole cycles per loop and its
    # wavering integrates to zero, so the phase comes back to its start.
    cycles = [round(f * seconds) for f, _, _ in tones]
    for i in range(length):
        t = i / RATE
        value = 0.0
        for k, ((_, amp, waver), whole) in enumerate(zip(tones, cycles)):
            f = whole / seconds * (1.0 + 0.06 * math.sin(2 * math.pi * waver * t / seconds))
            phases[k] += 2 * math.pi * f / RATE
            swell = 0.6 + 0.4 * math.sin(2 * math.pi * (waver + 1) * t / seconds)
            value += amp * swell * math.sin(phases[k])
        out.append(0.35 * value + 1.2 * rumble_band[i])
    return out


def respawn_chime():
    """Two soft bell strokes a fifth apart, the second 0.12 s after the first."""
    partials = [(1.0, 1.0, 3.0), (2.0, 0.35, 4.5), (3.0, 0.15, 7.0)]
    out = []
    for i in range(int(1.0 * RATE)):
        t = i / RATE
        value = 0.0
        for start, base in ((0.0, 784.0), (0.12, 1174.7)):
            u = t - start
            if u > 0.0:
                strike = min(1.0, u / 0.004)
                value += strike * sum(a * math.exp(-u * d) * math.sin(2 * math.pi * base * r * u)
                                      for r, a, d in partials)
        out.append(0.6 * value)
    return fade(out)


def daw_chatter():
    """A daw's chatter: four short, hoarse calls falling in pitch, each a
    buzzy tone with a little noise."""
    noise = Noise(2718)
    out = []
    calls = [(0.0, 880.0), (0.13, 820.0), (0.24, 760.0), (0.37, 700.0)]
    for i in range(int(0.55 * RATE)):
        t = i / RATE
        value = 0.0
        for start, base in calls:
            u = t - start
            if 0.0 <= u < 0.09:
                envelope = math.sin(math.pi * u / 0.09) ** 2
                tone = math.sin(2 * math.pi * base * u) + 0.5 * math.sin(2 * math.pi * 2.0 * base * u)
                buzz = 1.0 if math.sin(2 * math.pi * 60.0 * u) > 0.0 else 0.6
                value += 0.45 * envelope * (tone * buzz + 0.4 * noise.next())
        out.append(value)
    return fade(out)


def raptor_cry():
    """A raptor's cry: a thin, rasping scream that falls off in pitch, with
    a quick tremble."""
    noise = Noise(7117)
    out = []
    phase = 0.0
    length = 0.7
    for i in range(int(length * RATE)):
        t = i / RATE
        hz = 2300.0 - 900.0 * (t / length) + 60.0 * math.sin(2 * math.pi * 28.0 * t)
        phase += 2 * math.pi * hz / RATE
        env = min(1.0, t / 0.03) * math.exp(-t * 3.5)
        tone = math.sin(phase) + 0.35 * math.sin(2 * phase) + 0.2 * math.sin(3 * phase)
        out.append(env * (tone * (0.8 + 0.2 * noise.next()) + 0.15 * noise.next()))
    return fade(out)


def main():
    write(os.path.join(ROOT, "data/global/sounds/defaultSound.wav"), blip())
    for index, (base, seed) in enumerate([(420.0, 1), (530.0, 2), (660.0, 3)], start=1):
        write(os.path.join(ROOT, "data/Skylume/sounds/knock%d.wav" % index), knock(base, seed))
    write(os.path.join(ROOT, "data/Skylume/sounds/splash.wav"), splash())
    write(os.path.join(ROOT, "data/Skylume/sounds/rumble.wav"), rumble())
    write(os.path.join(ROOT, "data/Skylume/sounds/chime.wav"), chime())
    write(os.path.join(ROOT, "data/Skylume/sounds/pickupChime.wav"), pickup_chime())
    for player in range(5):
        write(os.path.join(ROOT, "data/Skylume/sounds/menu_select_%d.wav" % player), menu_select(player))
        write(os.path.join(ROOT, "data/Skylume/sounds/menu_NA_%d.wav" % player), menu_refused(player))
    write(os.path.join(ROOT, "data/Skylume/sounds/flap.wav"), wing_beat(0.22, 515, False))
    write(os.path.join(ROOT, "data/Skylume/sounds/flapStrong.wav"), wing_beat(0.34, 616, True))
    write(os.path.join(ROOT, "data/Skylume/sounds/birdBurn.wav"), burn())
    write(os.path.join(ROOT, "data/Skylume/sounds/crackle.wav"), crackle())
    write(os.path.join(ROOT, "data/Skylume/sounds/thunder.wav"), thunder())
    write(os.path.join(ROOT, "data/Skylume/sounds/rush.wav"), rush())
    write(os.path.join(ROOT, "data/Skylume/sounds/beaconSnatch.wav"), beacon_ring(True, 4242))
    write(os.path.join(ROOT, "data/Skylume/sounds/beaconDrop.wav"), beacon_ring(False, 2424))
    write(os.path.join(ROOT, "data/Skylume/sounds/beaconCharge.wav"), beacon_charge())
    write(os.path.join(ROOT, "data/Skylume/sounds/beaconBurnStart.wav"), beacon_burn_start())
    write(os.path.join(ROOT, "data/Skylume/sounds/beaconBurnLoop.wav"), beacon_burn_loop())
    write(os.path.join(ROOT, "data/Skylume/sounds/beacon_impact4.wav"), beacon_impact())
    write(os.path.join(ROOT, "data/Skylume/sounds/fireworks.wav"), fireworks())
    write(os.path.join(ROOT, "data/Skylume/sounds/windLoopFlight.wav"), wind_loop_flight())
    write(os.path.join(ROOT, "data/Skylume/sounds/windLoopAmbient.wav"), wind_loop_ambient())
    write(os.path.join(ROOT, "data/Skylume/sounds/respawn.wav"), respawn_chime())
    write(os.path.join(ROOT, "data/Skylume/sounds/dawChatter.wav"), daw_chatter())
    write(os.path.join(ROOT, "data/Skylume/sounds/raptorCry.wav"), raptor_cry())


if __name__ == "__main__":
    main()
