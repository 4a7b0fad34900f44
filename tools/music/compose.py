#!/usr/bin/env python3
"""Writes the bundled game's six songs as General MIDI files (demo/midi/).

Python standard library only. Each song is a chord chart, a melody and a
few accompaniment figures; every note ends by the last bar line and the
end-of-track event stands exactly on it, so the file loops without a seam.
Run: tools/music/compose.py [NAME ...]
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "demo", "midi"))
TPQ = 480  # ticks per quarter note

NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
QUALITIES = {
    "": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "maj7": (0, 4, 7, 11),
    "m7": (0, 3, 7, 10), "sus4": (0, 5, 7), "add9": (0, 4, 7, 14), "dim": (0, 3, 6),
}


def pitch_class(name):
    pc = NOTE_NAMES[name[0]]
    for accidental in name[1:]:
        pc += 1 if accidental == "#" else -1
    return pc % 12


def split_root(text):
    length = 2 if len(text) > 1 and text[1] in "#b" else 1
    return text[:length], text[length:]


def parse_note(token):
    """'C#5' -> MIDI number; octave 4 holds middle C (60)."""
    name, octave = token[:-1], int(token[-1])
    return 12 * (octave + 1) + pitch_class(name)


class Chord:
    def __init__(self, symbol):
        body, _, bass = symbol.partition("/")
        root, quality = split_root(body)
        self.root = pitch_class(root)
        self.intervals = QUALITIES[quality]
        self.bass = pitch_class(bass) if bass else self.root

    def tones(self, low):
        """Chord tones in close position from the first root at or above low."""
        base = low + (self.root - low) % 12
        return [base + i for i in self.intervals]

    def bass_note(self, low):
        return low + (self.bass - low) % 12


class Song:
    def __init__(self, name, bpm, beats_per_bar, chords, beats_per_chord=None):
        self.name = name
        self.bpm = bpm
        self.beats = beats_per_bar
        self.chords = [Chord(c) for c in chords.split()]
        self.chord_beats = beats_per_chord or beats_per_bar
        self.tracks = []  # (channel, program, volume, pan, events)

    @property
    def end(self):
        return len(self.chords) * self.chord_beats * TPQ

    def track(self, channel, program, volume=100, pan=64):
        events = []
        self.tracks.append((channel, program, volume, pan, events))
        return events

    def note(self, events, start, length, pitch, velocity):
        stop = min(start + length, self.end)
        if stop > start:
            events.append((start, stop, pitch, max(1, min(127, velocity))))

    def each_chord(self):
        for i, chord in enumerate(self.chords):
            yield i * self.chord_beats * TPQ, chord

    # Accompaniment figures -------------------------------------------------

    def pad(self, channel, program, low=53, velocity=52, volume=90, pan=64):
        events = self.track(channel, program, volume, pan)
        for start, chord in self.each_chord():
            for pitch in chord.tones(low):
                self.note(events, start, self.chord_beats * TPQ, pitch, velocity)

    def bass(self, channel, program, pattern, low=36, velocity=80, volume=100):
        """pattern: (beat offset, beats long[, semitones above the bass]) within one chord."""
        events = self.track(channel, program, volume, 64)
        for start, chord in self.each_chord():
            for k, (offset, length, *above) in enumerate(pattern):
                pitch = chord.bass_note(low) + (above[0] if above else 0)
                self.note(events, start + int(offset * TPQ), int(length * TPQ), pitch,
                          velocity - (8 if k else 0))

    def arpeggio(self, channel, program, order, step=0.5, low=60, velocity=62,
                 volume=90, pan=64):
        """order: indices into the chord's tones (one octave up past the end)."""
        events = self.track(channel, program, volume, pan)
        count = int(self.chord_beats / step)
        for start, chord in self.each_chord():
            tones = chord.tones(low)
            for k in range(count):
                index = order[k % len(order)]
                pitch = tones[index % len(tones)] + 12 * (index // len(tones))
                accent = 8 if k % (count // 2 or 1) == 0 else 0
                self.note(events, start + int(k * step * TPQ), int(step * TPQ * 1.5),
                          pitch, velocity + accent)

    def block(self, channel, program, rhythm, low=55, velocity=60, volume=90, pan=64):
        """rhythm: (beat offset, beats long) of each stroke within one chord."""
        events = self.track(channel, program, volume, pan)
        for start, chord in self.each_chord():
            for k, (offset, length) in enumerate(rhythm):
                for pitch in chord.tones(low):
                    self.note(events, start + int(offset * TPQ), int(length * TPQ), pitch,
                              velocity - (6 if k % 2 else 0))

    def melody(self, channel, program, line, velocity=86, volume=110, pan=64, shift=0):
        """line: 'A4:1 r:0.5 C5:1.5 | ...'; bars are checked against the metre."""
        events = self.track(channel, program, volume, pan)
        tick = 0
        for bar_number, bar in enumerate(line.split("|")):
            bar_ticks = 0
            for token in bar.split():
                name, length = token.split(":")
                ticks = int(float(length) * TPQ)
                if name != "r":
                    accent = 6 if (tick % (self.beats * TPQ)) == 0 else 0
                    self.note(events, tick, ticks - 10, parse_note(name) + shift, velocity + accent)
                tick += ticks
                bar_ticks += ticks
            if bar_ticks != self.beats * TPQ:
                raise SystemExit("%s: melody bar %d holds %g beats" %
                                 (self.name, bar_number + 1, bar_ticks / TPQ))
        if tick != self.end:
            raise SystemExit("%s: melody runs %g beats, chords %g" %
                             (self.name, tick / TPQ, self.end / TPQ))

    def drums(self, pattern, velocity=70, volume=90):
        """pattern: {GM drum note: [beat offsets within one bar]}."""
        events = self.track(9, None, volume, 64)
        bar = self.beats * TPQ
        for start in range(0, self.end, bar):
            for pitch, offsets in pattern.items():
                for k, offset in enumerate(offsets):
                    self.note(events, start + int(offset * TPQ), TPQ // 4, pitch,
                              velocity - (10 if k % 2 else 0))

    # Writing ---------------------------------------------------------------

    def seconds(self):
        return self.end / TPQ * 60.0 / self.bpm

    def write(self, path):
        chunks = [self.conductor()] + [self.track_chunk(*t) for t in self.tracks]
        header = struct.pack(">4sIHHH", b"MThd", 6, 1, len(chunks), TPQ)
        with open(path, "wb") as f:
            f.write(header + b"".join(chunks))

    def conductor(self):
        tempo = round(60_000_000 / self.bpm)
        data = [(0, b"\xff\x51\x03" + tempo.to_bytes(3, "big")),
                (0, bytes((0xFF, 0x58, 4, self.beats, 2, 24, 8))),
                (0, b"\xff\x03" + bytes((len(self.name),)) + self.name.encode())]
        return chunk(data, self.end)

    def track_chunk(self, channel, program, volume, pan, notes):
        data = [(0, bytes((0xB0 | channel, 7, volume))), (0, bytes((0xB0 | channel, 10, pan))),
                (0, bytes((0xB0 | channel, 91, 40)))]
        if program is not None:
            data.append((0, bytes((0xC0 | channel, program))))
        for start, stop, pitch, velocity in notes:
            data.append((start, bytes((0x90 | channel, pitch, velocity))))
            # Offs sort before ons at the same tick: a repeated note restarts cleanly.
            data.append((stop, bytes((0x80 | channel, pitch, 0))))
        data.sort(key=lambda e: (e[0], 0 if e[1][0] & 0xF0 == 0x80 else 1))
        return chunk(data, self.end)


def variable_length(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def chunk(events, end):
    """A track chunk whose end-of-track event stands exactly at end."""
    body, now = bytearray(), 0
    for tick, message in events:
        if tick > end:
            raise SystemExit("event past the end of the song")
        body += variable_length(tick - now) + message
        now = tick
    body += variable_length(end - now) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + body


# GM programs, 0-based.
PIANO, MUSIC_BOX, VIBES, MARIMBA = 0, 10, 11, 12
NYLON_GUITAR, FINGER_BASS, ACOUSTIC_BASS = 24, 33, 32
STRINGS, SLOW_STRINGS, TREMOLO, PIZZICATO, HARP, TIMPANI = 48, 49, 44, 45, 46, 47
OBOE, CLARINET, FLUTE, RECORDER = 68, 71, 73, 74
WARM_PAD, CHOIR_PAD = 89, 91
CELLO, CONTRABASS = 42, 43


def opening():
    song = Song("m_op", 72, 4, "F C/E Dm Bb F C Bb C "
                               "Dm Am Bb F Gm C F C7")
    song.pad(0, SLOW_STRINGS, low=53, velocity=48, volume=88)
    song.arpeggio(1, PIANO, [0, 1, 2, 3, 2, 1, 0, 1], low=57, velocity=54, volume=92)
    song.bass(2, CONTRABASS, [(0, 4)], low=29, velocity=70, volume=88)
    song.melody(3, FLUTE, "A5:3 G5:1 | G5:2 E5:2 | F5:3 A5:1 | D5:4 | "
                          "C5:1 D5:1 F5:1 A5:1 | G5:3 E5:1 | F5:2 D5:1 F5:1 | G5:4 | "
                          "A5:2 F5:1 D5:1 | E5:3 C5:1 | D5:2 F5:2 | C5:4 | "
                          "Bb4:1 D5:1 G5:1 F5:1 | E5:2 G5:2 | A5:3 F5:1 | E5:2 C5:2",
                velocity=78, volume=100)
    return song


def menu():
    song = Song("m_menu", 84, 4, "D Bm G A D F#m G A "
                                 "Bm F#m G D Em7 A G A7")
    song.pad(0, WARM_PAD, low=50, velocity=46, volume=85)
    song.arpeggio(1, MUSIC_BOX, [0, 2, 4, 2, 1, 2, 3, 2], low=62, velocity=64, volume=95)
    song.bass(2, FINGER_BASS, [(0, 2), (2, 2)], low=26, velocity=66, volume=80)
    song.melody(3, VIBES, "F#5:2 A5:2 | F#5:2 D5:2 | B4:2 D5:1 G5:1 | E5:4 | "
                          "F#5:1 G5:1 A5:2 | C#5:2 A4:2 | B4:1 D5:1 G5:2 | E5:4 | "
                          "D5:2 F#5:2 | C#5:2 A4:2 | B4:2 D5:2 | F#5:4 | "
                          "G5:2 E5:2 | C#5:2 E5:2 | D5:1 B4:1 G4:2 | A4:4",
                velocity=72, volume=92)
    return song


def room():
    song = Song("m_room", 92, 4, "G D/F# Em C G Bm C D "
                                 "Em Bm C G Am D G D7")
    song.arpeggio(0, NYLON_GUITAR, [0, 2, 1, 2, 3, 2, 1, 2], low=55, velocity=64, volume=100)
    song.bass(1, ACOUSTIC_BASS, [(0, 1.5), (1.5, 0.5), (2, 2, 7)], low=31, velocity=72, volume=90)
    song.pad(2, STRINGS, low=55, velocity=36, volume=70)
    song.melody(3, FLUTE, "B5:1.5 A5:0.5 G5:1 D5:1 | F#5:2 A5:2 | G5:1 B5:1 E5:2 | E5:3 r:1 | "
                          "D5:1 G5:1 B5:1 D6:1 | D6:1.5 C6:0.5 B5:2 | A5:1 G5:1 E5:1 G5:1 | A5:3 r:1 | "
                          "G5:1.5 F#5:0.5 E5:2 | D5:1.5 F#5:0.5 B5:2 | C6:1 B5:1 A5:1 G5:1 | D5:3 r:1 | "
                          "E5:1 G5:1 C6:1 B5:1 | A5:2 F#5:2 | G5:3 B4:1 | A4:2 C5:1 F#5:1",
                velocity=74, volume=96)
    return song


def normal():
    song = Song("m_normal", 108, 4, "C G Am F C G F G "
                                    "Am Em F C Dm G C G "
                                    "F G Em Am Dm G C G7")
    song.block(0, PIANO, [(0, 0.9), (1.5, 0.4), (2, 0.9), (3, 0.9)], low=55, velocity=52, volume=86)
    song.bass(1, FINGER_BASS, [(0, 1), (1, 0.5), (2, 1, 7), (3, 1, 12)], low=36, velocity=76, volume=92)
    song.melody(2, MARIMBA, "E5:1 G5:1 C6:1 G5:1 | D5:1 G5:1 B5:2 | C6:1 B5:0.5 A5:0.5 E5:2 | F5:1 A5:1 C6:2 | "
                            "G5:1.5 E5:0.5 C5:1 E5:1 | D5:1 B4:1 G4:2 | A4:1 C5:1 F5:1 A5:1 | G5:3 r:1 | "
                            "A5:1 C6:1 E6:1 C6:1 | B5:1 G5:1 E5:2 | F5:1 A5:1 C6:1 A5:1 | G5:1 E5:1 C5:2 | "
                            "D5:1 F5:1 A5:1 F5:1 | G5:1 B5:1 D6:2 | C6:1 G5:1 E5:1 C5:1 | D5:3 r:1 | "
                            "C5:1 F5:1 A5:1 C6:1 | B5:1 A5:1 G5:2 | E5:1 G5:1 B5:1 G5:1 | A5:1 E5:1 C5:2 | "
                            "D5:1 F5:1 A5:1 D6:1 | B5:1 G5:1 D5:2 | E5:1 G5:1 C6:2 | B5:1 G5:1 F5:1 D5:1",
                velocity=80, volume=96)
    song.drums({42: [0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5], 36: [0, 2.5], 37: [1, 3]}, velocity=54, volume=70)
    return song


def tense():
    song = Song("m_ba", 96, 4, "Dm Dm Bb A Dm Gm A7 A7 "
                               "Gm Dm Bb A Gm Dm Bb A7")
    song.pad(0, TREMOLO, low=50, velocity=58, volume=92)
    song.arpeggio(1, PIANO, [0, 0, 2, 0, 1, 0, 2, 1], low=38, velocity=66, volume=90)
    song.bass(2, CONTRABASS, [(0, 0.5), (0.5, 0.5), (1, 0.5), (1.5, 0.5),
                              (2, 0.5), (2.5, 0.5), (3, 0.5), (3.5, 0.5)], low=26, velocity=70, volume=80)
    song.melody(3, CELLO, "D4:3 F4:1 | E4:2 D4:2 | F4:3 G4:1 | A4:4 | "
                          "D5:2 C5:2 | Bb4:3 G4:1 | A4:2 C#5:2 | E5:4 | "
                          "G4:2 Bb4:2 | A4:3 F4:1 | D4:2 F4:2 | E4:4 | "
                          "Bb4:2 D5:2 | A4:3 F4:1 | G4:2 Bb4:2 | A4:2 C#4:2",
                velocity=84, volume=104)
    song.drums({47: [0], 41: [2]}, velocity=60, volume=74)
    return song


def ending():
    song = Song("m_ed", 76, 4, "Eb Bb/D Cm Ab Eb Bb Ab Bb "
                               "Cm Gm Ab Eb Fm Bb Eb Bb "
                               "Ab Bb Gm Cm Fm Bb7 Eb Bb7")
    song.pad(0, STRINGS, low=51, velocity=46, volume=88)
    song.arpeggio(1, PIANO, [0, 1, 2, 3, 4, 3, 2, 1], low=51, velocity=52, volume=92)
    song.bass(2, CELLO, [(0, 4)], low=27, velocity=66, volume=84)
    song.melody(3, OBOE, "G5:3 F5:1 | F5:2 D5:2 | Eb5:3 G5:1 | C5:4 | "
                         "Bb4:1 Eb5:1 G5:1 Bb5:1 | Bb5:2 F5:2 | Ab5:2 G5:1 F5:1 | F5:4 | "
                         "G5:2 Eb5:1 C5:1 | D5:3 Bb4:1 | C5:2 Eb5:2 | Bb4:4 | "
                         "Ab4:1 C5:1 F5:1 Ab5:1 | G5:2 F5:2 | Eb5:3 G5:1 | F5:4 | "
                         "Eb5:1 F5:1 Ab5:1 C6:1 | Bb5:3 F5:1 | G5:2 Bb5:2 | C6:2 G5:2 | "
                         "Ab5:2 F5:1 C5:1 | D5:2 F5:2 | Eb5:4 | D5:2 F5:2",
                velocity=76, volume=100)
    song.melody(4, HARP, "r:4 | r:4 | r:4 | r:4 | r:4 | r:4 | r:4 | r:4 | "
                         "r:4 | r:4 | r:4 | r:4 | r:4 | r:4 | r:4 | r:4 | "
                         "Eb6:1 C6:1 Ab5:2 | F6:1 D6:1 Bb5:2 | D6:1 Bb5:1 G5:2 | Eb6:1 C6:1 G5:2 | "
                         "C6:1 Ab5:1 F5:2 | D6:1 Bb5:1 F5:2 | G5:1 Bb5:1 Eb6:2 | F5:1 Ab5:1 D6:2",
                velocity=58, volume=80)
    return song


SONGS = {"m_op": opening, "m_menu": menu, "m_room": room,
         "m_normal": normal, "m_ba": tense, "m_ed": ending}


def main(names):
    os.makedirs(OUT, exist_ok=True)
    for name in names or SONGS:
        if name not in SONGS:
            raise SystemExit("unknown song %s; known: %s" % (name, " ".join(SONGS)))
        song = SONGS[name]()
        if not 30 <= song.seconds() <= 90:
            raise SystemExit("%s lasts %.1f s; songs last 30 to 90 s" % (name, song.seconds()))
        song.write(os.path.join(OUT, name + ".mid"))
        print("%s: %.1f s, %d bars" % (name, song.seconds(), song.end // (song.beats * TPQ)))


if __name__ == "__main__":
    main(sys.argv[1:])
