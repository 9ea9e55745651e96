#!/usr/bin/env python3
"""Synthesises the game's sound palette into assets/sounds/*.ogg (Ogg Vorbis, mono, 22.05 kHz).

Every sound of the city is made here from oscillators, noise and filters: no recorded or
downloaded samples. The engine's own recipes (assets/sounds/*.json: the motorbike engines, the
horns) stay beside these; this script never touches them. Run from the repository root:
    python3 tools/make_sounds.py            # writes every clip
    python3 tools/make_sounds.py DoorOpen   # only the clips named
    python3 tools/make_sounds.py --check    # the committed clips still match this script
Needs oggenc and oggdec (Debian's vorbis-tools, installed by tools/install-deps).

Levels are set here, per clip, so that the game plays every clip at volume 1 and the mix is
balanced: interface sounds and chimes peak near -10 dBFS, footsteps lower, the crash loudest,
the ambient beds quiet (their RMS near -30 dBFS) so that they sit under everything else.
Loops are rendered on a circle: whatever rings past the end is added back onto the start, and
continuous noise is cross-faded over its join, so a loop point has no click.
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")
TAU = 2 * math.pi


# ---- building blocks ---------------------------------------------------------------------------

def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def add(dst, src, at=0.0, gain=1.0, wrap=False):
    """Mixes src into dst from `at` seconds; on a loop (wrap) the overhang lands on the start."""
    start = int(round(at * RATE))
    n = len(dst)
    for i, v in enumerate(src):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        dst[j] += v * gain


def noise(seconds, seed):
    rng = random.Random(seed)
    return [rng.uniform(-1, 1) for _ in range(int(round(seconds * RATE)))]


def lowpass(x, cutoff, passes=1):
    a = 1 - math.exp(-TAU * cutoff / RATE)
    for _ in range(passes):
        y = 0.0
        out = []
        for v in x:
            y += a * (v - y)
            out.append(y)
        x = out
    return x


def highpass(x, cutoff):
    low = lowpass(x, cutoff)
    return [a - b for a, b in zip(x, low)]


def bandpass(x, lo, hi):
    return lowpass(highpass(x, lo), hi, passes=2)


def env_exp(n, decay, attack=0.002):
    """Attack then exponential decay (`decay` seconds to fall by 1/e)."""
    na = max(1, int(attack * RATE))
    out = []
    for i in range(n):
        t = i / RATE
        a = min(1.0, i / na)
        out.append(a * math.exp(-max(0.0, t - attack) / decay))
    return out


def mul(x, e):
    return [a * b for a, b in zip(x, e)]


def tone(seconds, freq, partials=((1, 1.0),), decay=None, attack=0.003, phase=0.0, freq_end=None, vibrato=None):
    """A sum of sine partials (ratio, gain), optionally swept and decaying."""
    n = int(round(seconds * RATE))
    out = [0.0] * n
    for ratio, g in partials:
        ph = phase
        for i in range(n):
            t = i / RATE
            f = freq if freq_end is None else freq + (freq_end - freq) * t / seconds
            if vibrato:
                f *= 1 + vibrato[1] * math.sin(TAU * vibrato[0] * t)
            out[i] += g * math.sin(ph)
            ph += TAU * f * ratio / RATE
    if decay is not None:
        out = mul(out, env_exp(n, decay, attack))
    else:
        na = max(1, int(attack * RATE))
        nr = max(1, int(0.01 * RATE))
        for i in range(n):
            out[i] *= min(1.0, i / na, (n - 1 - i) / nr)
    return out


def bell(seconds, freq, decay, bright=1.0):
    """A struck bar or bell: a few inharmonic partials, the high ones dying first."""
    partials = [(1.0, 1.0, decay), (2.76, 0.35 * bright, decay * 0.45), (5.4, 0.18 * bright, decay * 0.25),
                (8.93, 0.08 * bright, decay * 0.15)]
    n = int(round(seconds * RATE))
    out = [0.0] * n
    for ratio, g, d in partials:
        if freq * ratio > RATE * 0.45:
            continue
        w = TAU * freq * ratio / RATE
        for i in range(n):
            t = i / RATE
            out[i] += g * math.sin(w * i) * math.exp(-t / d) * min(1.0, i / 40.0)
    return out


def crossfade_loop(x, fade):
    """x holds loop + fade seconds of continuous sound; returns the loop with its join faded."""
    nf = int(round(fade * RATE))
    n = len(x) - nf
    out = x[:n]
    for i in range(nf):
        t = i / nf
        # Equal power for uncorrelated material (noise beds).
        out[i] = x[n + i] * math.cos(t * math.pi / 2) + x[i] * math.sin(t * math.pi / 2)
    return out


def normalise_peak(x, db):
    peak = max(1e-9, max(abs(v) for v in x))
    g = 10 ** (db / 20) / peak
    return [v * g for v in x]


def normalise_rms(x, db):
    rms = math.sqrt(sum(v * v for v in x) / max(1, len(x)))
    g = 10 ** (db / 20) / max(1e-9, rms)
    return [v * g for v in x]


def fade_edges(x, fin=0.002, fout=0.01):
    n = len(x)
    a, b = max(1, int(fin * RATE)), max(1, int(fout * RATE))
    for i in range(min(a, n)):
        x[i] *= i / a
    for i in range(min(b, n)):
        x[n - 1 - i] *= i / b
    return x


# ---- interface ---------------------------------------------------------------------------------

def ui_click():
    x = tone(0.05, 1650, ((1, 1.0), (2, 0.25)), decay=0.008, attack=0.0005)
    add(x, mul(highpass(noise(0.01, 11), 3000), env_exp(int(0.01 * RATE), 0.002, 0.0003)), gain=0.4)
    return normalise_peak(fade_edges(x), -12)


def ui_back():
    x = tone(0.09, 1250, ((1, 1.0), (2, 0.2)), decay=0.025, attack=0.001, freq_end=760)
    return normalise_peak(fade_edges(x), -13)


# ---- doors -------------------------------------------------------------------------------------

def door_open():
    n = 1.0
    x = silence(n)
    # The latch: a sharp metallic tick with a short ring.
    latch = mul(bandpass(noise(0.03, 21), 1500, 6000), env_exp(int(0.03 * RATE), 0.004, 0.0005))
    add(x, latch, 0.0, 0.8)
    add(x, bell(0.12, 2300, 0.02, 0.6), 0.0, 0.25)
    # The hinge: a creak, stick-slip pulses whose rate wanders slowly as the leaf swings.
    rng = random.Random(22)
    n = int(0.7 * RATE)
    wander = lowpass([rng.uniform(-1, 1) for _ in range(n)], 6, 2)
    wander = normalise_peak(wander, 0)
    creak = [0.0] * n
    ph = 0.0
    for i in range(n):
        t = i / RATE
        f = 190 + 70 * math.sin(TAU * 0.9 * t + 0.5) + 45 * wander[i]
        ph += f / RATE
        frac = ph - math.floor(ph)
        # Each slip is a sharp tick that rings briefly: an exponential pulse per cycle.
        pulse = math.exp(-frac * 9) - 0.11
        swell = math.sin(math.pi * t / 0.7) ** 2 * (0.75 + 0.25 * math.sin(TAU * 5.3 * t))
        creak[i] = pulse * swell
    creak = bandpass(creak, 350, 3200)
    add(x, creak, 0.08, 0.9)
    # Air moved by the leaf.
    whoosh = bandpass(noise(0.8, 23), 200, 900)
    add(x, mul(whoosh, [math.sin(math.pi * i / len(whoosh)) ** 2 for i in range(len(whoosh))]), 0.1, 0.12)
    return normalise_peak(fade_edges(x), -10)


def door_close():
    x = silence(0.6)
    thump = tone(0.4, 85, ((1, 1.0), (1.6, 0.4)), decay=0.07, attack=0.001)
    add(x, thump, 0.0, 1.0)
    body = mul(lowpass(noise(0.25, 31), 700, 2), env_exp(int(0.25 * RATE), 0.04, 0.001))
    add(x, body, 0.0, 1.4)
    latch = mul(bandpass(noise(0.03, 32), 1800, 7000), env_exp(int(0.03 * RATE), 0.003, 0.0005))
    add(x, latch, 0.035, 0.5)
    add(x, bell(0.1, 2600, 0.015, 0.5), 0.035, 0.15)
    return normalise_peak(fade_edges(x), -9)


# ---- footsteps ---------------------------------------------------------------------------------

def step_pavement(seed):
    rng = random.Random(seed)
    x = silence(0.18)
    heel = mul(lowpass(noise(0.06, seed), 3200 + rng.uniform(-300, 300), 2), env_exp(int(0.06 * RATE), 0.009, 0.0008))
    add(x, heel, 0.0, 1.0)
    add(x, tone(0.08, 140 + rng.uniform(-15, 15), decay=0.018, attack=0.001), 0.0, 0.5)
    toe = mul(lowpass(noise(0.04, seed + 1), 2600, 2), env_exp(int(0.04 * RATE), 0.007, 0.0008))
    add(x, toe, 0.045 + rng.uniform(0, 0.01), 0.45)
    return normalise_peak(fade_edges(x), -17 + rng.uniform(-1, 0))


def step_asphalt(seed):
    rng = random.Random(seed)
    x = silence(0.2)
    heel = mul(lowpass(noise(0.07, seed), 1800 + rng.uniform(-200, 200), 2), env_exp(int(0.07 * RATE), 0.014, 0.001))
    add(x, heel, 0.0, 1.0)
    add(x, tone(0.09, 110 + rng.uniform(-10, 10), decay=0.022, attack=0.001), 0.0, 0.6)
    # Grit under the sole: a scatter of tiny ticks.
    grit = [0.0] * int(0.12 * RATE)
    for _ in range(14):
        j = rng.randrange(len(grit) - 30)
        amp = rng.uniform(0.2, 0.6) * math.exp(-j / (0.05 * RATE))
        for k in range(30):
            grit[j + k] += amp * rng.uniform(-1, 1) * math.exp(-k / 6)
    add(x, highpass(grit, 2500), 0.005, 0.5)
    return normalise_peak(fade_edges(x), -18 + rng.uniform(-1, 0))


def step_grass(seed):
    rng = random.Random(seed)
    x = silence(0.3)
    n = int(0.24 * RATE)
    swish = bandpass(noise(0.24, seed), 1200, 5500)
    shape = [math.sin(math.pi * min(1.0, i / (0.05 * RATE))) ** 2 if i < 0.025 * RATE else math.exp(-(i / RATE - 0.025) / 0.06)
             for i in range(n)]
    add(x, mul(swish, shape), 0.0, 1.0)
    # Blades and twigs snapping.
    for _ in range(9):
        at = rng.uniform(0.0, 0.15)
        click = mul(highpass(noise(0.006, rng.randrange(1 << 30)), 3000), env_exp(int(0.006 * RATE), 0.0012, 0.0003))
        add(x, click, at, rng.uniform(0.3, 0.8))
    add(x, mul(lowpass(noise(0.1, seed + 7), 300, 2), env_exp(int(0.1 * RATE), 0.025)), 0.0, 1.2)
    return normalise_peak(fade_edges(x), -21 + rng.uniform(-1, 0))


# ---- vehicles ----------------------------------------------------------------------------------

def tyre_squeal():
    """A loop: rubber scrubbing on asphalt, played with its volume following how hard it slides."""
    loop, fade = 1.6, 0.2
    n = int(round((loop + fade) * RATE))
    rng = random.Random(41)
    x = [0.0] * n
    ph1 = ph2 = 0.0
    f = 1050.0
    for i in range(n):
        t = i / RATE
        f += rng.uniform(-1, 1) * 25 - (f - 1050 - 120 * math.sin(TAU * 2.7 * t)) * 0.01
        ph1 += TAU * f / RATE
        ph2 += TAU * f * 2.02 / RATE
        x[i] = 0.6 * math.sin(ph1) + 0.25 * math.sin(ph2) * (0.7 + 0.3 * math.sin(TAU * 11 * t))
    scrub = bandpass(noise(loop + fade, 42), 1500, 5000)
    x = [a * (0.8 + 0.2 * math.sin(TAU * 7.3 * i / RATE)) + 0.35 * b for i, (a, b) in enumerate(zip(x, scrub))]
    return normalise_rms(crossfade_loop(x, fade), -17)


def crash_thud():
    x = silence(1.0)
    add(x, tone(0.6, 58, ((1, 1.0), (1.5, 0.5), (2.3, 0.3)), decay=0.12, attack=0.001), 0.0, 1.0)
    add(x, mul(lowpass(noise(0.5, 51), 900, 2), env_exp(int(0.5 * RATE), 0.08, 0.001)), 0.0, 1.6)
    # Sheet metal giving way, and a loose part rattling after.
    for k, (f, g, d) in enumerate([(420, 0.3, 0.18), (1130, 0.25, 0.12), (1870, 0.18, 0.09), (2650, 0.1, 0.06)]):
        add(x, bell(0.5, f, d, 0.3), 0.005 * k, g)
    rng = random.Random(52)
    for _ in range(6):
        add(x, mul(bandpass(noise(0.03, rng.randrange(1 << 30)), 1500, 5000), env_exp(int(0.03 * RATE), 0.006)),
            rng.uniform(0.15, 0.5), rng.uniform(0.1, 0.25))
    return normalise_peak(fade_edges(x), -4)


# ---- delivery, shop, television ------------------------------------------------------------------

def note(name):
    names = {"C": 0, "C#": 1, "D": 2, "D#": 3, "Eb": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8, "Ab": 8,
             "A": 9, "Bb": 10, "B": 11}
    pitch, octave = name[:-1], int(name[-1])
    return 440.0 * 2 ** ((names[pitch] + 12 * (octave + 1) - 69) / 12)


def delivery_chime():
    x = silence(1.2)
    add(x, bell(1.0, note("G5"), 0.35), 0.0, 0.8)
    add(x, bell(1.0, note("C6"), 0.45), 0.14, 0.9)
    return normalise_peak(fade_edges(x), -9)


def tour_success():
    x = silence(2.0)
    for k, n in enumerate(["C5", "E5", "G5", "C6"]):
        add(x, bell(1.6 - 0.12 * k, note(n), 0.4 + 0.15 * k), 0.12 * k, 0.7)
    add(x, bell(1.4, note("E6"), 0.5, 0.5), 0.48, 0.35)
    return normalise_peak(fade_edges(x), -8)


def tour_failure():
    x = silence(1.6)
    for k, n in enumerate(["G4", "Eb4", "C4"]):
        length = 0.32 if k < 2 else 0.8
        add(x, tone(length, note(n), ((1, 1.0), (2, 0.35), (3, 0.2)), decay=0.25 if k < 2 else 0.4,
                    vibrato=(5.5, 0.006 if k == 2 else 0.0)), 0.28 * k, 0.8)
    return normalise_peak(lowpass(fade_edges(x), 2500), -10)


def purchase():
    x = silence(1.1)
    # The drawer: a mechanical clack, then the bell and coins.
    add(x, mul(bandpass(noise(0.05, 61), 500, 3000), env_exp(int(0.05 * RATE), 0.01, 0.0005)), 0.0, 0.9)
    add(x, bell(1.0, 2093, 0.3, 0.8), 0.06, 0.7)
    add(x, bell(0.9, 2637, 0.25, 0.6), 0.1, 0.45)
    rng = random.Random(62)
    for _ in range(7):
        add(x, bell(0.2, rng.uniform(3200, 5200), 0.04, 0.2), rng.uniform(0.12, 0.45), rng.uniform(0.1, 0.25))
    return normalise_peak(fade_edges(x), -9)


def advert_jingle():
    """The television's advert: a bright little tune over a bass, played while the advert shows."""
    bpm = 132
    beat = 60 / bpm
    bars = 4
    loop = bars * 4 * beat
    x = silence(loop)
    melody = [("E5", 0, 1), ("G5", 1, 1), ("A5", 2, 1.5), ("G5", 3.5, 0.5), ("E5", 4, 1), ("D5", 5, 1),
              ("C5", 6, 2), ("E5", 8, 1), ("G5", 9, 1), ("C6", 10, 1.5), ("B5", 11.5, 0.5), ("A5", 12, 1),
              ("G5", 13, 1), ("C6", 14, 2)]
    for n, at, length in melody:
        add(x, tone(length * beat, note(n), ((1, 1.0), (2, 0.3), (3, 0.12)), decay=0.35), at * beat, 0.5, wrap=True)
    bass = ["C3", "A2", "F2", "G2"]
    for b, n in enumerate(bass):
        for k in range(4):
            add(x, tone(beat * 0.9, note(n), ((1, 1.0), (2, 0.4)), decay=0.18), (b * 4 + k) * beat, 0.45, wrap=True)
    for k in range(bars * 4):
        hat = mul(highpass(noise(0.05, 70 + k), 6000), env_exp(int(0.05 * RATE), 0.01, 0.0005))
        add(x, hat, (k + 0.5) * beat, 0.15, wrap=True)
    return normalise_peak(x, -12)


# ---- the city around ---------------------------------------------------------------------------

def chirp(rng, base):
    """One bird call: a few quick upward and downward sweeps."""
    out = []
    for _ in range(rng.randint(2, 5)):
        length = rng.uniform(0.04, 0.1)
        f0 = base * rng.uniform(0.85, 1.15)
        f1 = f0 * rng.uniform(1.2, 1.6) if rng.random() < 0.6 else f0 * rng.uniform(0.6, 0.8)
        t = tone(length, f0, ((1, 1.0), (2, 0.12)), freq_end=f1, attack=0.004)
        out += mul(t, [math.sin(math.pi * i / len(t)) for i in range(len(t))])
        out += [0.0] * int(rng.uniform(0.02, 0.07) * RATE)
    return out


def ambient_day():
    """Distant traffic under birdsong: a streamed loop."""
    loop, fade = 40.0, 2.0
    # Traffic: deep rumble with slow swells of cars passing a few streets away.
    rumble = lowpass(noise(loop + fade, 81), 180, 2)
    rng = random.Random(82)
    swell = [0.0] * len(rumble)
    for _ in range(16):
        centre = rng.uniform(0, loop + fade)
        width = rng.uniform(2.0, 5.0)
        g = rng.uniform(0.4, 1.0)
        c, w = int(centre * RATE), int(width * RATE)
        for i in range(max(0, c - w), min(len(swell), c + w)):
            swell[i] += g * (0.5 + 0.5 * math.cos(math.pi * (i - c) / w))
    hiss = bandpass(noise(loop + fade, 83), 300, 1500)
    bed = [r * (0.6 + 0.6 * s) + 0.12 * h * (0.3 + 0.7 * s) for r, s, h in zip(rumble, swell, hiss)]
    bed = crossfade_loop(bed, fade)
    bed = normalise_rms(bed, -31)
    # Birds: a few species, each with its own range, calling now and then.
    birds = [0.0] * len(bed)
    for species, base, every in [(0, 3300, 3.1), (1, 4300, 4.7), (2, 2500, 6.3)]:
        t = rng.uniform(0, every)
        while t < loop:
            add(birds, chirp(rng, base), t, rng.uniform(0.3, 1.0), wrap=True)
            t += every * rng.uniform(0.5, 1.5)
    birds = normalise_peak(birds, -22)
    return [a + b for a, b in zip(bed, birds)]


def ambient_night():
    """Crickets, and the town far quieter than by day: a streamed loop."""
    loop, fade = 40.0, 2.0
    rumble = lowpass(noise(loop + fade, 91), 140, 2)
    rumble = normalise_rms(crossfade_loop(rumble, fade), -40)
    crickets = [0.0] * len(rumble)
    rng = random.Random(92)
    for k, (freq, period, gain) in enumerate([(4700, 0.72, 1.0), (5200, 0.95, 0.6), (4300, 1.2, 0.45),
                                              (5600, 0.61, 0.3)]):
        pulse = tone(0.018, freq, ((1, 1.0), (2, 0.1)), attack=0.003)
        pulse = mul(pulse, [math.sin(math.pi * i / len(pulse)) for i in range(len(pulse))])
        t = rng.uniform(0, period)
        while t < loop:
            # A chirp is three or four pulses about 30 ms apart.
            for p in range(rng.choice((3, 4))):
                add(crickets, pulse, t + p * 0.032, gain * rng.uniform(0.8, 1.0), wrap=True)
            t += period * rng.uniform(0.9, 1.1)
            # Now and then a cricket rests.
            if rng.random() < 0.06:
                t += rng.uniform(1.5, 4.0)
    crickets = normalise_peak(crickets, -26)
    return [a + b for a, b in zip(rumble, crickets)]


def music_box():
    """"Noite Feliz" on a music box, a loop for the Christmas tree."""
    beat = 0.42
    tune = [("G5", 1.5), ("A5", 0.5), ("G5", 1), ("E5", 3), ("G5", 1.5), ("A5", 0.5), ("G5", 1), ("E5", 3),
            ("D6", 2), ("D6", 1), ("B5", 3), ("C6", 2), ("C6", 1), ("G5", 3),
            ("A5", 2), ("A5", 1), ("C6", 1.5), ("B5", 0.5), ("A5", 1), ("G5", 1.5), ("A5", 0.5), ("G5", 1), ("E5", 3),
            ("A5", 2), ("A5", 1), ("C6", 1.5), ("B5", 0.5), ("A5", 1), ("G5", 1.5), ("A5", 0.5), ("G5", 1), ("E5", 3),
            ("D6", 2), ("D6", 1), ("F6", 1.5), ("D6", 0.5), ("B5", 1), ("C6", 3), ("E6", 3),
            ("C6", 1), ("G5", 1), ("E5", 1), ("G5", 1.5), ("F5", 0.5), ("D5", 1), ("C5", 6)]
    total = sum(d for _, d in tune) + 3  # a rest before the tune comes round again
    x = silence(total * beat)
    t = 0.0
    for n, d in tune:
        add(x, bell(2.5, note(n), 0.6, 0.9), t * beat, 0.6, wrap=True)
        t += d
    # The comb's low notes under the long ones.
    t = 0.0
    for n, d in tune:
        if d >= 3:
            add(x, bell(2.5, note(n) / 2, 0.7, 0.5), t * beat, 0.3, wrap=True)
        t += d
    return normalise_peak(x, -12)


CLIPS = {
    "UiClick": ui_click,
    "UiBack": ui_back,
    "DoorOpen": door_open,
    "DoorClose": door_close,
    "TyreSqueal": tyre_squeal,
    "CrashThud": crash_thud,
    "DeliveryChime": delivery_chime,
    "TourSuccess": tour_success,
    "TourFailure": tour_failure,
    "Purchase": purchase,
    "AdvertJingle": advert_jingle,
    "AmbientDay": ambient_day,
    "AmbientNight": ambient_night,
    "MusicBox": music_box,
}
for k in range(3):
    CLIPS["StepPavement%d" % (k + 1)] = (lambda s: lambda: step_pavement(s))(101 + k)
    CLIPS["StepAsphalt%d" % (k + 1)] = (lambda s: lambda: step_asphalt(s))(201 + k)
    CLIPS["StepGrass%d" % (k + 1)] = (lambda s: lambda: step_grass(s))(301 + k)


# ---- files -------------------------------------------------------------------------------------

def write_wav(path, x):
    with open(path, "wb") as f:
        data = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in x)
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16))
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def read_wav(path):
    with open(path, "rb") as f:
        b = f.read()
    pos = 12
    while pos + 8 <= len(b):
        tag, size = b[pos:pos + 4], struct.unpack("<I", b[pos + 4:pos + 8])[0]
        if tag == b"data":
            d = b[pos + 8:pos + 8 + size]
            return [v / 32767 for v in struct.unpack("<%dh" % (len(d) // 2), d)]
        pos += 8 + size + (size & 1)
    return []


def encode(name, x, dest):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, name + ".wav")
        write_wav(wav, x)
        # A fixed serial number keeps the output the same from run to run.
        subprocess.run(["oggenc", "--quiet", "-q", "5", "--serial", str(sum(map(ord, name)) * 7919),
                        "--discard-comments", "-o", dest, wav], check=True)


def check(name, x, path):
    if not os.path.exists(path):
        return "missing"
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "d.wav")
        subprocess.run(["oggdec", "--quiet", "-o", wav, path], check=True)
        y = read_wav(wav)
    if abs(len(y) - len(x)) > 1:
        return "length %d, the script makes %d" % (len(y), len(x))
    err = sum((a - b) ** 2 for a, b in zip(x, y))
    sig = sum(a * a for a in x) or 1e-12
    snr = 10 * math.log10(sig / max(err, 1e-12))
    return None if snr > 6 else "differs (%.1f dB signal to difference)" % snr


def main(argv):
    checking = "--check" in argv
    names = [a for a in argv if not a.startswith("--")] or list(CLIPS)
    unknown = [n for n in names if n not in CLIPS]
    if unknown:
        print("unknown clip(s): %s; known: %s" % (", ".join(unknown), ", ".join(CLIPS)), file=sys.stderr)
        return 2
    failed = 0
    for name in names:
        x = CLIPS[name]()
        peak = max(abs(v) for v in x)
        if peak >= 1.0:
            print("%s clips (peak %.3f)" % (name, peak), file=sys.stderr)
            failed += 1
            continue
        path = os.path.join(OUT, name + ".ogg")
        if checking:
            problem = check(name, x, path)
            if problem:
                print("%s: %s" % (name, problem), file=sys.stderr)
                failed += 1
        else:
            encode(name, x, path)
            print("%-14s %6.2f s  peak %5.1f dBFS" % (name, len(x) / RATE, 20 * math.log10(peak)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
