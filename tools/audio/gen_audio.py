#!/usr/bin/env python3
"""Composes and synthesises all of the game's music and sound effects.

Usage: python3 tools/audio/gen_audio.py [--out DIR]      (DIR defaults to the repo's assets/Audio)

Writes BGM/bgm_1.wav, BGM/bgm_2.wav, BGM/bgm_farewell.wav and
SE/{eat,bite,swallowing,shine3,click,photo,pour,reward,welcome_back}.wav as 16-bit mono PCM at 22050 Hz. Standard library only, and deterministic: every random choice comes from a generator
with a fixed seed, so each run writes byte-identical files.

The music tracks loop seamlessly: each is a whole number of bars long, and any note still ringing at
the end of the last bar is folded back onto the start of the buffer, exactly as it would sound when
the track repeats. The tracks and effects are normalised to a peak of -3 dBFS, except the farewell's
music, which stays quiet (-9 dBFS).
"""

import argparse
import array
import math
import os
import random
import sys
import wave

SR = 22050
PEAK = 10 ** (-3 / 20)  # -3 dBFS
QUIET_PEAK = 10 ** (-9 / 20)  # the farewell's music, under the other tracks
TAU = 2 * math.pi

NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi(name):
    """'C5', 'F#4', 'Bb3' -> MIDI note number."""
    letter, rest = name[0], name[1:]
    shift = 0
    while rest and rest[0] in "#b":
        shift += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + NOTE_INDEX[letter] + shift


def hz(note):
    return 440.0 * 2 ** ((midi(note) - 69) / 12)


class Track:
    """A mixing buffer; with loop=True writes past the end wrap round to the start."""

    def __init__(self, seconds, loop):
        self.n = int(round(seconds * SR))
        self.buf = array.array("d", bytes(8 * self.n))
        self.loop = loop

    def add(self, start_sec, samples, gain=1.0):
        s0 = int(round(start_sec * SR))
        n, buf = self.n, self.buf
        for i, v in enumerate(samples):
            j = s0 + i
            if j >= n:
                if not self.loop:
                    break
                j %= n
            buf[j] += v * gain


# ---------------------------------------------------------------------------------------------
# Voices. Each returns a list of samples starting at the note's onset.


def _partials(freq, length, parts, attack):
    """Sum of decaying sine partials: parts = [(ratio, amplitude, decay per second)]."""
    n = int(length * SR)
    out = [0.0] * n
    a_n = max(1, int(attack * SR))
    for ratio, amp, decay in parts:
        f = freq * ratio
        if f >= SR / 2:
            continue
        w = TAU * f / SR
        k = math.exp(-decay / SR)
        env = amp
        for i in range(n):
            out[i] += env * math.sin(w * i)
            env *= k
    for i in range(min(a_n, n)):
        out[i] *= i / a_n
    # a short fade at the very end so a cut tail never clicks
    tail = min(n, int(0.02 * SR))
    for i in range(tail):
        out[n - 1 - i] *= i / tail
    return out


def music_box(freq, length=1.8):
    return _partials(freq, length, [(1, 1.0, 2.4), (2, 0.32, 4.0), (3, 0.10, 7.0), (5.4, 0.05, 11.0)], 0.004)


def marimba(freq, length=0.7):
    return _partials(freq, length, [(1, 1.0, 6.0), (3.93, 0.25, 20.0), (9.2, 0.05, 45.0)], 0.002)


def glock(freq, length=1.0):
    return _partials(freq, length, [(1, 1.0, 3.5), (2.76, 0.35, 9.0), (5.4, 0.15, 16.0)], 0.002)


def soft_bass(freq, dur):
    """A round sine bass with a gentle attack and release."""
    rel = 0.12
    n = int((dur + rel) * SR)
    w = TAU * freq / SR
    out = []
    for i in range(n):
        t = i / SR
        env = min(1.0, t / 0.015) * math.exp(-1.6 * t)
        if t > dur:
            env *= max(0.0, 1 - (t - dur) / rel)
        out.append(env * (math.sin(w * i) + 0.22 * math.sin(2 * w * i)))
    return out


def pad(freq, dur):
    """A soft chorus of three slightly detuned sines that swells in and out."""
    att, rel = 0.35, 0.5
    n = int((dur + rel) * SR)
    ws = [TAU * freq * d / SR for d in (0.997, 1.0, 1.003)]
    out = []
    for i in range(n):
        t = i / SR
        env = min(1.0, t / att)
        if t > dur:
            env *= max(0.0, 1 - (t - dur) / rel)
        out.append(env * sum(math.sin(w * i) for w in ws) / 3)
    return out


def fm_pluck(freq, dur):
    """A bright, bouncy FM pluck: the modulation index falls quickly, leaving a soft tone."""
    length = dur + 0.25
    n = int(length * SR)
    wc = TAU * freq / SR
    wm = TAU * freq * 2.0 / SR
    out = []
    for i in range(n):
        t = i / SR
        index = 2.2 * math.exp(-9 * t) + 0.3
        env = min(1.0, t / 0.003) * math.exp(-3.2 * t)
        if t > dur:
            env *= max(0.0, 1 - (t - dur) / 0.25)
        out.append(env * math.sin(wc * i + index * math.sin(wm * i)))
    return out


def kick():
    n = int(0.25 * SR)
    out, phase = [], 0.0
    for i in range(n):
        t = i / SR
        f = 50 + 90 * math.exp(-30 * t)
        phase += TAU * f / SR
        out.append(math.sin(phase) * math.exp(-14 * t) * min(1.0, t / 0.002))
    return out


def shaker(rng, length=0.06):
    n = int(length * SR)
    out, prev = [], 0.0
    for i in range(n):
        x = rng.uniform(-1, 1)
        hp = x - prev  # a crude high-pass leaves the airy part of the noise
        prev = x
        t = i / SR
        out.append(hp * 0.5 * math.exp(-60 * t) * min(1.0, t / 0.003))
    return out


# ---------------------------------------------------------------------------------------------
# Music


def chord_notes(symbol):
    """Chord symbol -> list of note names (root position, root in octave 4)."""
    table = {
        "C": ["C4", "E4", "G4"], "Am": ["A3", "C4", "E4"], "F": ["F3", "A3", "C4"], "G": ["G3", "B3", "D4"],
        "Em": ["E4", "G4", "B4"], "Dm": ["D4", "F4", "A4"], "G7": ["G3", "B3", "D4", "F4"],
        "D": ["D4", "F#4", "A4"], "D7": ["D4", "F#4", "A4", "C5"],
        "Bb": ["Bb3", "D4", "F4"], "Gm": ["G3", "Bb3", "D4"],
    }
    return table[symbol]


def bass_of(symbol, octave):
    root = symbol.rstrip("m7")
    return f"{root}{octave}"


def melody_events(bars, beats_per_bar):
    """bars: list of [(note or 'r', beats)] per bar -> [(beat position, note, beats)]."""
    out, pos = [], 0.0
    for bar_index, bar in enumerate(bars):
        assert abs(sum(b for _, b in bar) - beats_per_bar) < 1e-9, f"bar {bar_index + 1} does not add up"
        for note, beats in bar:
            if note != "r":
                out.append((pos, note, beats))
            pos += beats
    return out


def waltz():
    """A calm music-box waltz in C major, 3/4 at 108 beats per minute, 16 bars (26.7 s)."""
    bpm, bpb = 108, 3
    beat = 60 / bpm
    chords = ["C", "Am", "F", "G", "C", "Em", "F", "G", "Am", "Em", "F", "C", "Dm", "G", "F", "G7"]
    tune = [
        [("E5", 2), ("G5", 1)], [("C6", 2), ("B5", 1)], [("A5", 2), ("F5", 1)], [("G5", 3)],
        [("E5", 1), ("F5", 1), ("G5", 1)], [("B5", 2), ("G5", 1)], [("A5", 1), ("G5", 1), ("F5", 1)], [("D5", 3)],
        [("C5", 1), ("E5", 1), ("A5", 1)], [("G5", 2), ("E5", 1)], [("F5", 1), ("A5", 1), ("C6", 1)],
        [("E6", 2), ("C6", 1)],
        [("D6", 1), ("C6", 1), ("A5", 1)], [("B5", 2), ("G5", 1)], [("A5", 1), ("G5", 1), ("F5", 1)],
        [("D5", 2), ("F5", 1)],
    ]
    tr = Track(len(chords) * bpb * beat, loop=True)
    for pos, note, beats in melody_events(tune, bpb):
        tr.add(pos * beat, music_box(hz(note), max(1.2, beats * beat + 0.8)), 0.55)
    for i, sym in enumerate(chords):
        t0 = i * bpb * beat
        notes = chord_notes(sym)
        tr.add(t0, soft_bass(hz(bass_of(sym, 2)), beat * 1.6), 0.42)
        for b in (1, 2):  # the "pah-pah" of the waltz
            for k, note in enumerate(notes[:3]):
                tr.add(t0 + b * beat + k * 0.012, marimba(hz(note), 0.6), 0.16)
        for note in notes[:3]:
            tr.add(t0, pad(hz(note), bpb * beat - 0.3), 0.05)
    # a high sparkle answering the tune at the end of every fourth bar
    for i in range(3, len(chords), 4):
        top = chord_notes(chords[i])[1]
        tr.add((i * bpb + 2.5) * beat, glock(hz(top) * 4, 1.0), 0.10)
    return tr


def bouncy():
    """A cheerful bouncy tune in G major, 4/4 at 120 beats per minute, 12 bars (24 s)."""
    bpm, bpb = 120, 4
    beat = 60 / bpm
    chords = ["G", "D", "Em", "C", "G", "D", "C", "D", "Em", "C", "Am", "D7"]
    tune = [
        [("G5", .5), ("B5", .5), ("D6", 1), ("B5", .5), ("G5", .5), ("A5", 1)],
        [("F#5", .5), ("A5", .5), ("D6", 1), ("A5", 1), ("F#5", 1)],
        [("E5", .5), ("G5", .5), ("B5", 1), ("G5", .5), ("E5", .5), ("G5", 1)],
        [("C6", 1.5), ("B5", .5), ("A5", 1), ("G5", 1)],
        [("G5", .5), ("B5", .5), ("D6", .5), ("G6", .5), ("D6", 1), ("B5", 1)],
        [("A5", .5), ("B5", .5), ("A5", .5), ("F#5", .5), ("D5", 2)],
        [("E5", .5), ("G5", .5), ("C6", 1), ("B5", .5), ("A5", .5), ("G5", 1)],
        [("F#5", 1), ("A5", 1), ("D6", 2)],
        [("B5", .5), ("A5", .5), ("G5", .5), ("E5", .5), ("G5", 1), ("B5", 1)],
        [("C6", .5), ("B5", .5), ("A5", .5), ("G5", .5), ("E5", 1), ("G5", 1)],
        [("A5", .5), ("C6", .5), ("E6", 1), ("D6", .5), ("C6", .5), ("A5", 1)],
        [("F#5", 1), ("A5", .5), ("C6", .5), ("D6", 1), ("r", 1)],
    ]
    chord_table = {"Am": ["A3", "C4", "E4"]}
    rng = random.Random(2)
    tr = Track(len(chords) * bpb * beat, loop=True)
    for pos, note, beats in melody_events(tune, bpb):
        tr.add(pos * beat, fm_pluck(hz(note), max(0.18, beats * beat * 0.8)), 0.42)
    for i, sym in enumerate(chords):
        t0 = i * bpb * beat
        notes = chord_table.get(sym, chord_notes(sym))
        root = bass_of(sym, 2)
        up = bass_of(sym, 3)
        for b, n in ((0, root), (1.5, up), (2, root), (3.5, up)):
            tr.add(t0 + b * beat, soft_bass(hz(n), beat * 0.4), 0.40)
        for b in (0.5, 1.5, 2.5, 3.5):  # off-beat marimba chords give the bounce
            for k, note in enumerate(notes[:3]):
                tr.add(t0 + b * beat + k * 0.008, marimba(hz(note) * 2, 0.35), 0.10)
        for b in (0, 2):
            tr.add(t0 + b * beat, kick(), 0.32)
        for e in range(8):
            tr.add(t0 + e * beat / 2, shaker(rng), 0.10 if e % 2 else 0.05)
    for i in range(1, len(chords), 2):
        tr.add((i * bpb + 3) * beat, glock(hz(chord_notes(chords[i])[0]) * 4, 0.8), 0.08)
    return tr


# ---------------------------------------------------------------------------------------------
# Sound effects


def _lowpass(samples, cutoff):
    a = 1 - math.exp(-TAU * cutoff / SR)
    out, y = [], 0.0
    for x in samples:
        y += a * (x - y)
        out.append(y)
    return out


def _bandpass(samples, lo, hi):
    high = _lowpass(samples, hi)
    low = _lowpass(samples, lo)
    return [h - l for h, l in zip(high, low)]


def _chirp(f0, f1, length, decay=0.0, shape=None):
    n = int(length * SR)
    out, phase = [], 0.0
    for i in range(n):
        t = i / SR
        f = f0 + (f1 - f0) * (t / length)
        phase += TAU * f / SR
        env = shape(t / length) if shape else math.exp(-decay * t)
        out.append(math.sin(phase) * env)
    return out


def eat():
    """Three quick crunchy bites."""
    rng = random.Random(7)
    tr = Track(0.3, loop=False)
    for k, t0 in enumerate((0.0, 0.1, 0.2)):
        n = int(0.075 * SR)
        noise = [rng.uniform(-1, 1) for _ in range(n)]
        # sparse crackles on top of the noise make it crunchy rather than hissy
        for _ in range(18):
            noise[rng.randrange(n)] += rng.choice((-1, 1)) * rng.uniform(1.0, 2.0)
        body = _bandpass(noise, 500 + 150 * k, 3800)
        burst = [v * math.exp(-45 * i / SR) * min(1.0, i / (0.002 * SR)) for i, v in enumerate(body)]
        tr.add(t0, burst, 1.0)
        tr.add(t0, _chirp(210, 120, 0.06, 50), 0.35)
    return tr


def bite():
    """The moment the pet's mouth closes on a pellet: a soft, round 'am' pop with a crisp snap of the
    first crunch on top, short enough to sit in front of the chewing that follows."""
    rng = random.Random(13)
    tr = Track(0.16, loop=False)

    def pop(x):
        return min(1.0, x / 0.04) * math.exp(-7 * x)

    tr.add(0.0, _chirp(520, 260, 0.12, shape=pop), 0.9)
    tr.add(0.0, _chirp(1040, 620, 0.05, shape=pop), 0.25)
    n = int(0.05 * SR)
    noise = [rng.uniform(-1, 1) for _ in range(n)]
    for _ in range(10):
        noise[rng.randrange(n)] += rng.choice((-1, 1)) * rng.uniform(1.0, 2.0)
    snap = [v * math.exp(-70 * i / SR) * min(1.0, i / (0.001 * SR)) for i, v in enumerate(_bandpass(noise, 900, 5200))]
    tr.add(0.018, snap, 0.8)
    return tr


def swallowing():
    """A soft gulp: a rising 'glu', a dropping 'p', then a small bubble."""
    tr = Track(0.4, loop=False)

    def bell(x):
        return math.sin(math.pi * min(1.0, max(0.0, x))) ** 1.5

    tr.add(0.0, _chirp(180, 300, 0.13, shape=bell), 0.9)
    tr.add(0.1, _chirp(300, 110, 0.16, shape=bell), 1.0)
    tr.add(0.1, _chirp(600, 220, 0.16, shape=bell), 0.2)
    tr.add(0.3, _chirp(650, 950, 0.06, shape=bell), 0.35)
    return tr


def shine3():
    """A sparkling upward glissando of chimes that settles on a bright chord."""
    tr = Track(1.2, loop=False)
    run = ["C6", "D6", "E6", "G6", "A6", "C7", "D7", "E7", "G7", "A7"]
    for i, note in enumerate(run):
        tr.add(i * 0.05, glock(hz(note), 0.9), 0.35 - i * 0.015)
    for note in ("C7", "E7", "G7"):
        tr.add(0.52, glock(hz(note), 0.68), 0.22)
    # a faint shimmer underneath: two close high tones beating against each other
    n = int(1.1 * SR)
    shimmer = [(math.sin(TAU * 3520 * i / SR) + math.sin(TAU * 3531 * i / SR)) * 0.5
               * math.sin(math.pi * i / n) ** 2 for i in range(n)]
    tr.add(0.05, shimmer, 0.05)
    return tr


def click():
    """A short, soft tap."""
    tr = Track(0.08, loop=False)
    tr.add(0.0, _partials(1400, 0.08, [(1, 1.0, 70), (2.1, 0.4, 120)], 0.001), 1.0)
    rng = random.Random(9)
    tick = [rng.uniform(-1, 1) * math.exp(-900 * i / SR) for i in range(int(0.01 * SR))]
    tr.add(0.0, _bandpass(tick, 1500, 6000), 0.6)
    return tr


def photo():
    """A camera shutter: the first blade click, a tiny mechanical whirr, then the heavier second click."""
    rng = random.Random(11)
    tr = Track(0.3, loop=False)

    def snap(length, lo, hi, decay):
        n = int(length * SR)
        noise = [rng.uniform(-1, 1) for _ in range(n)]
        return [v * math.exp(-decay * i / SR) for i, v in enumerate(_bandpass(noise, lo, hi))]

    tr.add(0.0, snap(0.05, 1200, 7000, 120), 1.0)
    whirr = snap(0.08, 300, 1500, 10)
    whirr = [v * (0.5 + 0.5 * math.sin(TAU * 90 * i / SR)) * math.sin(math.pi * i / len(whirr))
             for i, v in enumerate(whirr)]
    tr.add(0.03, whirr, 0.25)
    tr.add(0.12, snap(0.09, 600, 5000, 55), 1.0)
    tr.add(0.12, _chirp(160, 90, 0.06, 60), 0.35)
    return tr


def pour():
    """Fresh water poured in: a bright splashing stream that swells and fades, little bubbles rising
    through it, and a few clear chimes as the water settles clean."""
    rng = random.Random(13)
    length = 1.6
    tr = Track(length, loop=False)
    n = int(1.25 * SR)
    noise = [rng.uniform(-1, 1) for _ in range(n)]
    # the stream: noise in a band that wobbles slowly, so it sounds like running water and not hiss
    stream, lo, hi = [], 0.0, 0.0
    for i, x in enumerate(noise):
        t = i / SR
        centre = 1400 + 500 * math.sin(TAU * 3.1 * t) + 300 * math.sin(TAU * 7.3 * t + 1.0)
        a_hi = 1 - math.exp(-TAU * (centre * 1.8) / SR)
        a_lo = 1 - math.exp(-TAU * (centre * 0.45) / SR)
        hi += a_hi * (x - hi)
        lo += a_lo * (x - lo)
        env = min(1.0, t / 0.12) * (1.0 if t < 0.8 else max(0.0, 1 - (t - 0.8) / 0.45))
        gurgle = 0.75 + 0.25 * math.sin(TAU * 11 * t + 2 * math.sin(TAU * 2.3 * t))
        stream.append((hi - lo) * env * gurgle)
    # two more gentle low-pass stages take the hiss off the top, leaving a round watery splash
    stream = _lowpass(_lowpass(stream, 3200), 3600)
    tr.add(0.0, stream, 0.9)
    # bubbles: short rising blips scattered through the pour
    for _ in range(16):
        t0 = rng.uniform(0.05, 1.1)
        f0 = rng.uniform(380, 700)
        tr.add(t0, _chirp(f0, f0 * rng.uniform(1.6, 2.2), rng.uniform(0.025, 0.05), 60), rng.uniform(0.12, 0.25))
    # the water settles clean: three soft high chimes
    for i, note in enumerate(("E6", "G6", "C7")):
        tr.add(1.0 + i * 0.09, glock(hz(note), 0.5), 0.22)
    return tr


def reward():
    """A rewarded video paid out: two coin pings, then a quick bright arpeggio with a sparkle."""
    tr = Track(1.0, loop=False)
    tr.add(0.0, glock(hz("B5"), 0.25), 0.5)
    tr.add(0.07, glock(hz("E6"), 0.6), 0.55)
    for i, note in enumerate(("C6", "E6", "G6", "C7")):
        tr.add(0.22 + i * 0.06, glock(hz(note), 0.7), 0.35)
        tr.add(0.22 + i * 0.06, marimba(hz(note) / 2, 0.4), 0.25)
    n = int(0.6 * SR)
    shimmer = [(math.sin(TAU * 4186 * i / SR) + math.sin(TAU * 4199 * i / SR)) * 0.5
               * math.sin(math.pi * i / n) ** 2 for i in range(n)]
    tr.add(0.35, shimmer, 0.06)
    return tr


def farewell_music():
    """The farewell's own music: a slow, quiet music-box lullaby in F major, 3/4 at 66 beats per
    minute, 12 bars (32.7 s), over a soft pad and a round bass; no percussion. Its tune falls gently
    like the last phrase of the waltz and comes back to rest on the home chord, so it loops."""
    bpm, bpb = 66, 3
    beat = 60 / bpm
    chords = ["F", "C", "Dm", "Am", "Bb", "F", "Gm", "C", "F", "Dm", "Bb", "C"]
    tune = [
        [("A5", 2), ("C6", 1)], [("G5", 3)], [("F5", 2), ("A5", 1)], [("E5", 3)],
        [("D5", 1), ("F5", 1), ("Bb5", 1)], [("A5", 2), ("F5", 1)], [("G5", 1), ("Bb5", 1), ("D6", 1)],
        [("C6", 3)],
        [("A5", 1), ("G5", 1), ("F5", 1)], [("E5", 2), ("D5", 1)], [("D5", 1), ("C5", 1), ("D5", 1)],
        [("E5", 2), ("r", 1)],
    ]
    tr = Track(len(chords) * bpb * beat, loop=True)
    for pos, note, beats in melody_events(tune, bpb):
        tr.add(pos * beat, music_box(hz(note), max(2.0, beats * beat + 1.2)), 0.5)
    for i, sym in enumerate(chords):
        t0 = i * bpb * beat
        notes = chord_notes(sym)
        tr.add(t0, soft_bass(hz(bass_of(sym, 2)), beat * 2.2), 0.30)
        for note in notes[:3]:
            tr.add(t0, pad(hz(note), bpb * beat - 0.2), 0.07)
        # a soft broken chord on the second and third beats, an octave under the tune
        for b, note in ((1, notes[1]), (2, notes[2])):
            tr.add(t0 + b * beat, music_box(hz(note), 1.6), 0.12)
    # a faint high bell at the end of every fourth bar, like a star coming out
    for i in range(3, len(chords), 4):
        tr.add((i * bpb + 2) * beat, glock(hz(chord_notes(chords[i])[2]) * 4, 1.4), 0.06)
    return tr


def welcome_back():
    """The card of what happened while the player was away: a soft two-note hello."""
    tr = Track(0.9, loop=False)
    tr.add(0.0, music_box(hz("G5"), 0.8), 0.5)
    tr.add(0.16, music_box(hz("C6"), 0.74), 0.55)
    tr.add(0.16, music_box(hz("E6"), 0.74), 0.2)
    return tr


# ---------------------------------------------------------------------------------------------


def finish(tr, fade_end, peak_level=PEAK):
    """Normalise to peak_level; an effect also gets a tiny fade-in and a short fade-out so that neither end
    clicks (a music track needs neither: its ends meet seamlessly)."""
    buf = tr.buf
    if fade_end:
        m = min(len(buf), int(0.015 * SR))
        for i in range(m):
            buf[len(buf) - 1 - i] *= i / m
        m = min(len(buf), int(0.0015 * SR))
        for i in range(m):
            buf[i] *= i / m
    peak = max(abs(v) for v in buf)
    if peak == 0:
        raise RuntimeError("silent buffer")
    g = peak_level / peak
    pcm = array.array("h", (int(round(max(-1.0, min(1.0, v * g)) * 32767)) for v in buf))
    if sys.byteorder == "big":
        pcm.byteswap()
    return pcm


def write_wav(path, pcm):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.normpath(os.path.join(here, "..", "..", "assets", "Audio")))
    args = ap.parse_args()
    jobs = [("BGM/bgm_1.wav", waltz, False), ("BGM/bgm_2.wav", bouncy, False),
            ("BGM/bgm_farewell.wav", farewell_music, False),
            ("SE/eat.wav", eat, True), ("SE/bite.wav", bite, True), ("SE/swallowing.wav", swallowing, True),
            ("SE/shine3.wav", shine3, True),
            ("SE/click.wav", click, True), ("SE/photo.wav", photo, True),
            ("SE/pour.wav", pour, True), ("SE/reward.wav", reward, True),
            ("SE/welcome_back.wav", welcome_back, True)]
    for rel, make, is_effect in jobs:
        tr = make()
        level = QUIET_PEAK if make is farewell_music else PEAK
        write_wav(os.path.join(args.out, rel), finish(tr, is_effect, level))
        print(f"{rel}: {tr.n / SR:.3f} s")


if __name__ == "__main__":
    main()
