#!/usr/bin/env python3
"""Synthesises the application's short sounds (16-bit mono WAV, 22 050 Hz) into this folder.

Run it again after changing a recipe; the WAV files are committed and compiled in as resources.
"""
import math
import os
import random
import struct
import wave

TAUX = 22050


def ecrire(nom, echantillons):
    chemin = os.path.join(os.path.dirname(os.path.abspath(__file__)), nom + ".wav")
    with wave.open(chemin, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(TAUX)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, e)) * 32767)) for e in echantillons))


def enveloppe(i, n, attaque=0.004, chute=8.0):
    t = i / TAUX
    montee = min(1.0, t / attaque) if attaque else 1.0
    return montee * math.exp(-chute * i / n)


def clic():
    # A short dry knock: a falling tone over a little noise.
    hasard = random.Random(7)
    n = int(TAUX * 0.035)
    return [0.7 * enveloppe(i, n, 0.0005, 6.0) *
            (0.75 * math.sin(2 * math.pi * (1800 - 9000 * i / TAUX) * i / TAUX) + 0.25 * hasard.uniform(-1, 1))
            for i in range(n)]


def tape():
    # A soft, lower touch.
    n = int(TAUX * 0.045)
    return [0.55 * enveloppe(i, n, 0.002, 7.0) * math.sin(2 * math.pi * 660 * i / TAUX) for i in range(n)]


def bip():
    # The scanner's beep: a clean tone with short edges.
    n = int(TAUX * 0.12)
    bord = int(TAUX * 0.006)
    return [0.5 * min(1.0, i / bord, (n - i) / bord) * math.sin(2 * math.pi * 2400 * i / TAUX) for i in range(n)]


def synchro():
    # Data gone through: two rising notes.
    n = int(TAUX * 0.11)
    return [0.45 * enveloppe(i % n, n, 0.003, 4.0) *
            math.sin(2 * math.pi * (880 if i < n else 1320) * i / TAUX) for i in range(2 * n)]


def intro():
    # A completed wipe: a low then a high soft tone.
    n = int(TAUX * 0.14)
    return [0.4 * enveloppe(i % n, n, 0.004, 3.5) *
            math.sin(2 * math.pi * (523 if i < n else 784) * i / TAUX) for i in range(2 * n)]


def livechat():
    # A friendly two-note chime for a recorded payment.
    n = int(TAUX * 0.32)
    moitie = n // 2
    return [0.45 * enveloppe(i % moitie, moitie, 0.003, 5.0) *
            math.sin(2 * math.pi * (880 if i < moitie else 1320) * i / TAUX) for i in range(n)]


if __name__ == "__main__":
    ecrire("clic", clic())
    ecrire("tape", tape())
    ecrire("bip", bip())
    ecrire("synchro", synchro())
    ecrire("intro", intro())
    ecrire("livechat", livechat())
