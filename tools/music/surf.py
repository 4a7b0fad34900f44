#!/usr/bin/env python3
"""Writes demo/wav/wave.wav: three seconds of soft surf (filtered noise with
one slow swell). The engine accepts "##loadwav" and "##wavout" but plays no
sound effects; the file is there so the bundled scenes name a real sound.
Python standard library only; the same bytes on every run."""

import math
import os
import random
import wave

RATE = 11025
SECONDS = 3
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "demo", "wav", "wave.wav")


def samples():
    rng = random.Random(1)
    low = 0.0
    count = RATE * SECONDS
    for i in range(count):
        low += (rng.uniform(-1, 1) - low) * 0.08  # one-pole low-pass: a hush, not a hiss
        swell = math.sin(math.pi * i / count) ** 2
        yield low * swell * 2.2


def main():
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with wave.open(os.path.normpath(OUT), "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(1)
        f.setframerate(RATE)
        f.writeframes(bytes(max(0, min(255, round(128 + 127 * s))) for s in samples()))
    print("wrote", os.path.normpath(OUT))


if __name__ == "__main__":
    main()
