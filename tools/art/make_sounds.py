#!/usr/bin/env python3
"""make_sounds.py -- synthesises the game's sound effects into gamedata/sounds (16-bit mono, 22050 Hz).

Python's standard library only; the noise comes from a fixed-seed generator of its own, so two runs
write byte-identical files. Everything here is drawn from code and is part of Pipwold.
"""
import math
import os
import struct
import wave

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))
SOUNDS = os.path.normpath(os.path.join(HERE, '..', '..', 'gamedata', 'sounds'))


class Noise:
    """A small linear congruential generator: the same values on every machine and Python."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return (self.state >> 8) / float(1 << 24) * 2.0 - 1.0


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def envelope(i, n, attack=0.005, release=0.3):
    """A quick rise and an exponential fall over n samples."""
    t = i / RATE
    rise = min(1.0, t / attack) if attack > 0 else 1.0
    return rise * math.exp(-t / max(release, 1e-4)) * (1.0 - i / n)


def tone(freq, seconds, shape='sine', release=0.3, glide_to=None, vibrato=0.0):
    n = int(seconds * RATE)
    out, phase = [], 0.0
    for i in range(n):
        f = freq if glide_to is None else freq + (glide_to - freq) * i / n
        f *= 1.0 + vibrato * math.sin(2 * math.pi * 7.0 * i / RATE)
        phase += 2 * math.pi * f / RATE
        if shape == 'sine':
            v = math.sin(phase)
        elif shape == 'square':
            v = 0.6 if math.sin(phase) >= 0 else -0.6
        else:  # a soft triangle
            v = 2.0 / math.pi * math.asin(math.sin(phase))
        out.append(v * envelope(i, n, release=release))
    return out


def noise_burst(seconds, seed, release=0.02, smooth=0.0):
    """White noise, optionally low-passed (smooth near 1 keeps only the low end)."""
    gen, n, out, last = Noise(seed), int(seconds * RATE), [], 0.0
    for i in range(n):
        last = smooth * last + (1.0 - smooth) * gen.next()
        out.append(last * envelope(i, n, attack=0.001, release=release))
    return out


def mix(*parts):
    """Adds (offset_seconds, samples, gain) parts together."""
    length = max(int(off * RATE) + len(s) for off, s, _ in parts)
    out = [0.0] * length
    for off, samples, gain in parts:
        start = int(off * RATE)
        for i, v in enumerate(samples):
            out[start + i] += v * gain
    return out


def notes(freqs, step, length, shape='triangle', release=0.25):
    return mix(*[(k * step, tone(f, length, shape, release), 1.0) for k, f in enumerate(freqs)])


def roll():
    """Dice rattling in a cup and coming to rest: clicks that come slower and softer."""
    parts, t = [], 0.0
    for k in range(9):
        parts.append((t, noise_burst(0.018, 100 + k, release=0.006), 1.0 - k * 0.08))
        parts.append((t, tone(1800 + 180 * (k % 3), 0.02, release=0.005), 0.35))
        t += 0.022 + 0.005 * k
    return mix(*parts)


def strength():
    """A heavy blow: a low thump under a short crash."""
    return mix((0, tone(110, 0.3, 'sine', release=0.09, glide_to=55), 1.0),
               (0, noise_burst(0.2, 7, release=0.05, smooth=0.6), 0.6))


def shadow():
    """A dark sweep downwards with a tremble."""
    return mix((0, tone(660, 0.4, 'sine', release=0.2, glide_to=220, vibrato=0.03), 0.8),
               (0, tone(990, 0.4, 'sine', release=0.12, glide_to=330, vibrato=0.03), 0.3))


def speed():
    """Three quick rising strokes."""
    return mix(*[(0.06 * k, noise_burst(0.07, 20 + k, release=0.03, smooth=0.3), 0.5) for k in range(3)],
               *[(0.06 * k, tone(700 + 250 * k, 0.08, 'triangle', release=0.04), 0.7) for k in range(3)])


def encounter():
    """A call to arms: a low horn's two rising notes over a drum's thump."""
    return mix((0, tone(196.0, 0.22, 'triangle', release=0.12, vibrato=0.004), 0.8),
               (0.16, tone(293.7, 0.34, 'triangle', release=0.2, vibrato=0.004), 0.9),
               (0, tone(80, 0.18, 'sine', release=0.06, glide_to=50), 0.9),
               (0, noise_burst(0.05, 31, release=0.015, smooth=0.7), 0.4))


def refused():
    """A dull double knock, low and short: the way is barred."""
    return mix(*[(0.09 * k, tone(140, 0.07, 'square', release=0.025, glide_to=120), 0.7) for k in range(2)],
               *[(0.09 * k, noise_burst(0.02, 40 + k, release=0.008, smooth=0.8), 0.5) for k in range(2)])


def leave_outcome():
    """A page turned: a soft sweep of noise with a faint rising tone under it."""
    return mix((0, noise_burst(0.22, 51, release=0.08, smooth=0.85), 1.4),
               (0.02, tone(440, 0.18, 'sine', release=0.08, glide_to=660), 0.25))


def map_won():
    """The whole map explored: a long fanfare, the battle's win climbing a fifth higher and held."""
    return mix((0, notes([523.3, 659.3, 784.0, 1046.5, 1318.5, 1568.0], 0.11, 0.5, release=0.3), 1.0),
               (0.66, tone(784.0, 0.9, 'triangle', release=0.5, vibrato=0.006), 0.5),
               (0.66, tone(1046.5, 0.9, 'triangle', release=0.5, vibrato=0.006), 0.5))


SOUNDS_TABLE = {
    'roll.wav': roll,
    'pick.wav': lambda: tone(880, 0.07, 'triangle', release=0.04, glide_to=1320),
    'put_back.wav': lambda: tone(1320, 0.07, 'triangle', release=0.04, glide_to=880),
    'capture_strength.wav': strength,
    'capture_shadow.wav': shadow,
    'capture_speed.wav': speed,
    'pass.wav': lambda: notes([392.0, 293.7], 0.12, 0.18, release=0.1),
    'opponent_step.wav': lambda: mix((0, tone(520, 0.06, 'sine', release=0.02), 1.0),
                                     (0, noise_burst(0.01, 3, release=0.004), 0.3)),
    'won.wav': lambda: notes([523.3, 659.3, 784.0, 1046.5], 0.13, 0.45, release=0.3),
    'lost.wav': lambda: notes([440.0, 349.2, 293.7, 220.0], 0.16, 0.45, 'sine', release=0.3),
    'draw.wav': lambda: notes([440.0, 440.0], 0.18, 0.25, release=0.15),
    'new_game.wav': lambda: notes([392.0, 523.3, 659.3, 784.0], 0.08, 0.3, 'square', release=0.15),
    'new_map.wav': lambda: mix((0, noise_burst(0.45, 11, release=0.2, smooth=0.92), 1.6),
                               (0.05, tone(300, 0.35, 'sine', release=0.15, glide_to=600), 0.3)),
    'click.wav': lambda: mix((0, tone(1500, 0.03, 'sine', release=0.008), 0.8),
                             (0, noise_burst(0.006, 5, release=0.002), 0.3)),
    'encounter.wav': encounter,
    'refused.wav': refused,
    'leave_outcome.wav': leave_outcome,
    'map_won.wav': map_won,
}


def write_wav(path, samples):
    peak = max(1e-9, max(abs(v) for v in samples))
    scale = 0.9 * 32767 / peak  # full scale: Allegro's mixer plays one voice at about a quarter
    frames = b''.join(struct.pack('<h', int(round(v * scale))) for v in samples + silence(0.005))
    with wave.open(path, 'wb') as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def main():
    os.makedirs(SOUNDS, exist_ok=True)
    total = 0
    for name, make in SOUNDS_TABLE.items():
        path = os.path.join(SOUNDS, name)
        write_wav(path, make())
        total += os.path.getsize(path)
        print(f'{name:24} {os.path.getsize(path):7d} bytes')
    print(f'{"all":24} {total:7d} bytes')


if __name__ == '__main__':
    main()
