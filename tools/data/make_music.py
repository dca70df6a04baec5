#!/usr/bin/env python3
"""Writes the sample music: mono Ogg Vorbis at 44100 Hz, 120 beats per minute
in 4/4, so a bar is 2 s (88200 samples) and every file is exactly its bars
long.

    data/Skylume/sounds/musicIntro.ogg    2 bars: a pad swelling in over the
                                          bass, drums joining in the second bar
    data/Skylume/sounds/musicLoop1..3.ogg 4 bars each: the same D minor
                                          progression, bass and drums under
                                          three different melodies, so they
                                          follow each other in any order
    data/Skylume/sounds/musicOutro.ogg    1 bar: the closing chord dying away
    data/Skylume/sounds/musicCalm.ogg     4 bars: slow chords and a soft
                                          arpeggio for the intro level

Every note is made here from sines and seeded noise and ends inside its file,
so a loop ends where it began (silence) and repeats without a click. The WAV
files are encoded by tools/data/encode_ogg.cpp, built on the fly with g++ and
SFML; it checks that every frame survives.

Run from the repository root: python3 tools/data/make_music.py
"""

import math
import os
import struct
import subprocess
import tempfile
import wave

RATE = 44100
BEAT = RATE // 2  # 120 beats per minute
BAR = 4 * BEAT
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TWO_PI = 2.0 * math.pi


class Noise:
    """A small linear congruential generator: the same numbers on every run."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def hz(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


class Track:
    """A buffer exactly `bars` long; notes past its end are cut with a ramp."""

    def __init__(self, bars):
        self.samples = [0.0] * (bars * BAR)

    def add(self, start, sound):
        end = min(len(self.samples), start + len(sound))
        ramp = min(220, end - start)
        cut = start + len(sound) > end
        for i in range(start, end):
            g = 1.0
            if cut and end - i <= ramp:
                g = (end - i) / ramp
            self.samples[i] += g * sound[i - start]


def envelope(n, attack, decay):
    """Attack in samples, then an exponential decay (per second); a 5 ms release."""
    out = []
    release = min(220, n)
    for i in range(n):
        a = min(1.0, i / attack) if attack else 1.0
        r = min(1.0, (n - i) / release)
        out.append(a * r * math.exp(-decay * i / RATE))
    return out


def pluck(midi, beats, level=0.3, decay=3.0):
    n = int(beats * BEAT)
    f = hz(midi)
    env = envelope(n, 60, decay)
    w = TWO_PI * f / RATE
    return [level * env[i] * (math.sin(w * i) + 0.3 * math.sin(2 * w * i) + 0.1 * math.sin(3 * w * i)) for i in range(n)]


def bass(midi, beats, level=0.35):
    n = int(beats * BEAT)
    env = envelope(n, 200, 1.2)
    w = TWO_PI * hz(midi) / RATE
    return [level * env[i] * (math.sin(w * i) + 0.2 * math.sin(3 * w * i)) for i in range(n)]


def pad(midis, beats, level=0.12):
    """Detuned sines under a sine-squared swell: silent at both ends."""
    n = int(beats * BEAT)
    ws = []
    for m in midis:
        for detune in (-0.003, 0.003):
            ws.append(TWO_PI * hz(m) * (1.0 + detune) / RATE)
    out = []
    for i in range(n):
        s = math.sin(math.pi * i / n)
        out.append(level * s * s * sum(math.sin(w * i) for w in ws) / len(ws) * 2.0)
    return out


def kick(level=0.6):
    n = int(0.25 * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = 45.0 + 75.0 * math.exp(-t * 30.0)
        phase += TWO_PI * f / RATE
        out.append(level * math.exp(-t * 14.0) * min(1.0, i / 40.0) * math.sin(phase))
    return out


def hat(seed, level=0.08):
    noise = Noise(seed)
    n = int(0.06 * RATE)
    out = []
    previous = 0.0
    for i in range(n):
        x = noise.next()
        out.append(level * math.exp(-i / RATE * 70.0) * (x - previous))
        previous = x
    return out


# D minor: Dm, Bb, F, C, one chord a bar (root notes for the bass).
CHORDS = [(50, [62, 65, 69]), (46, [58, 62, 65]), (53, [60, 65, 69]), (48, [60, 64, 67])]
KICK = kick()
HATS = [hat(s) for s in range(1, 9)]


def rhythm(track, bars, first_bar=0):
    """Kick on beats 1 and 3 (and the last eighth of every other bar), hats on the off-beats, bass on each chord."""
    for b in range(first_bar, bars):
        root = CHORDS[b % 4][0]
        base = b * BAR
        track.add(base, KICK)
        track.add(base + 2 * BEAT, KICK)
        if b % 2 == 1:
            track.add(base + 3 * BEAT + BEAT // 2, KICK)
        for k in range(4):
            track.add(base + k * BEAT + BEAT // 2, HATS[(b * 4 + k) % len(HATS)])
        track.add(base, bass(root, 1.5))
        track.add(base + 2 * BEAT, bass(root, 1.0))
        track.add(base + 3 * BEAT, bass(root + 12 if b % 2 else root + 7, 0.9))


def melody(track, notes):
    """(bar, beat, midi, length in beats) in 4 bars."""
    for bar, beat, midi, beats in notes:
        track.add(int(bar * BAR + beat * BEAT), pluck(midi, beats))


def loop1():
    """Quarter notes walking down the chord tones."""
    t = Track(4)
    rhythm(t, 4)
    melody(t, [(0, 0, 74, 1), (0, 1, 72, 1), (0, 2, 69, 1.5), (0, 3.5, 65, 0.5),
               (1, 0, 70, 1), (1, 1, 69, 1), (1, 2, 65, 2),
               (2, 0, 72, 1), (2, 1, 69, 1), (2, 2, 77, 1.5), (2, 3.5, 76, 0.5),
               (3, 0, 76, 1.5), (3, 1.5, 72, 0.5), (3, 2, 67, 1.9)])
    return t.samples


def loop2():
    """Running eighths."""
    t = Track(4)
    rhythm(t, 4)
    runs = [[62, 65, 69, 72, 74, 72, 69, 65], [58, 62, 65, 70, 74, 70, 65, 62],
            [60, 65, 69, 72, 77, 72, 69, 65], [60, 64, 67, 72, 76, 72, 67, 64]]
    notes = []
    for bar, run in enumerate(runs):
        for k, midi in enumerate(run):
            notes.append((bar, k * 0.5, midi + 12, 0.5))
    melody(t, notes)
    return t.samples


def loop3():
    """Long high notes answering each other."""
    t = Track(4)
    rhythm(t, 4)
    melody(t, [(0, 0, 81, 3), (0, 3, 79, 1),
               (1, 0, 77, 2), (1, 2, 74, 2),
               (2, 0, 81, 1.5), (2, 1.5, 84, 2.5),
               (3, 0, 79, 2), (3, 2, 76, 1), (3, 3, 74, 0.9)])
    return t.samples


def intro():
    t = Track(2)
    t.add(0, pad(CHORDS[0][1], 8))
    t.add(0, bass(CHORDS[0][0], 4, 0.3))
    rhythm(t, 2, first_bar=1)
    return t.samples


def outro():
    t = Track(1)
    t.add(0, KICK)
    t.add(0, bass(CHORDS[0][0], 3.9, 0.35))
    for k, midi in enumerate([62, 65, 69, 74]):
        t.add(k * 800, pluck(midi, 3.9 - k * 800 / BEAT, 0.25, 1.5))
    return t.samples


def calm():
    """Slow chords, one swell a bar, and a soft arpeggio over them."""
    t = Track(4)
    for b, (root, chord) in enumerate(CHORDS):
        t.add(b * BAR, pad([root + 12] + chord, 4, 0.16))
        for k in range(8):
            midi = chord[[0, 1, 2, 1][k % 4]] + (12 if k >= 4 else 0)
            t.add(b * BAR + k * BEAT // 2, pluck(midi, 0.5, 0.12, 5.0))
    return t.samples


def write_wav(path, samples, scale):
    frames = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s * scale)) * 32767))) for s in samples)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def main():
    pieces = {
        "musicIntro": intro(),
        "musicLoop1": loop1(),
        "musicLoop2": loop2(),
        "musicLoop3": loop3(),
        "musicOutro": outro(),
        "musicCalm": calm(),
    }
    # One scale for all, so the loops keep their loudness against each other.
    peak = max(max(abs(s) for s in samples) for samples in pieces.values())
    scale = 0.8 / peak
    with tempfile.TemporaryDirectory() as work:
        encoder = os.path.join(work, "encode_ogg")
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "sfml-audio"], check=True,
                               capture_output=True, text=True).stdout.split()
        subprocess.run(["g++", "-O2", "-std=c++20", os.path.join(ROOT, "tools/data/encode_ogg.cpp"), "-o", encoder]
                       + flags, check=True)
        arguments = [encoder]
        for name, samples in pieces.items():
            wav = os.path.join(work, name + ".wav")
            write_wav(wav, samples, scale)
            arguments += [wav, os.path.join(ROOT, "data/Skylume/sounds", name + ".ogg")]
        subprocess.run(arguments, check=True)


if __name__ == "__main__":
    main()
