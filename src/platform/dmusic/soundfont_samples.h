// Which samples of a SoundFont a song's notes can sound. A note on a
// channel plays the samples of the zones, in the preset the channel has
// selected and in that preset's instruments, whose key and velocity ranges
// hold it; every other sample can be cut down to a few points without
// changing what is heard, and the synthesizer then reads only the rest.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/formats/midi_file.h"

// The velocities each key is struck with.
using NoteSet = std::array<std::bitset<128>, 128>;

// What a song plays on one channel: its notes, and the programs its
// presets can have (the default, 0, among them). Banks are not told
// apart: a preset of any bank with one of these programs counts.
struct ChannelNotes {
  NoteSet notes{};
  std::bitset<128> programs;
};
using SongNotes = std::array<ChannelNotes, 16>;

// Every note with every program on every channel.
SongNotes AllNotes();
SongNotes NotesOf(const MidiSong& song);

class SoundFontSamples {
 public:
  // Fills out from the file at offset; false when the file ends first.
  using ReadAt = std::function<bool(uint64_t offset, std::span<uint8_t> out)>;

  // Reads the preset data of a SoundFont of fileSize bytes; false, with
  // the reason, for a file it cannot follow.
  bool Read(const ReadAt& read, uint64_t fileSize, std::string* error);

  // What a song keeps of the SoundFont: the presets its channels can
  // select, and the samples that their zones sound for its notes.
  struct Trim {
    std::vector<bool> presets;
    std::vector<bool> samples;
    bool operator==(const Trim&) const = default;
  };
  Trim Everything() const;
  Trim TrimFor(const SongNotes& song) const;

  // Where the preset data starts: the file's last chunk, which the
  // trimmed SoundFont's takes the place of.
  uint64_t HydraOffset() const { return hydraOffset_; }
  // The preset data of the trimmed SoundFont, its list header included:
  // the kept presets and the instruments they play, byte for byte but
  // renumbered, and every sample header, those trimmed away cut to a few
  // points (still valid, and in the same place in the sample data).
  std::vector<uint8_t> HydraFor(const Trim& trim) const;

  struct Range {
    uint8_t keyLo = 0;
    uint8_t keyHi = 127;
    uint8_t velLo = 0;
    uint8_t velHi = 127;
  };

 private:
  // A zone's range and what it plays: samples in an instrument's zone,
  // instruments in a preset's.
  struct Zone {
    Range range;
    std::vector<uint16_t> targets;
  };
  struct Preset {
    uint16_t program = 0;
    std::vector<Zone> zones;
  };
  // The headers, bags, modulators and generators of the presets or of
  // the instruments, as in the file.
  struct Level {
    std::vector<uint8_t> headers;
    std::vector<uint8_t> bags;
    std::vector<uint8_t> modulators;
    std::vector<uint8_t> generators;
  };

  bool ReadHydra(const ReadAt& read, uint64_t from, uint64_t end, std::string* error);
  static bool ReadZones(const Level& level, size_t headerBytes, size_t bagAt, uint16_t target,
                        std::vector<std::vector<Zone>>* zones, std::string* error);
  static Level Keep(const Level& level, size_t headerBytes, size_t bagAt, const std::vector<bool>& keep,
                    uint16_t target, const std::vector<int>& renumbered);
  std::vector<uint8_t> HeadersFor(const std::vector<bool>& reached) const;

  uint64_t hydraOffset_ = 0;
  Level presetLevel_;
  Level instrumentLevel_;
  std::vector<uint8_t> headers_;  // of the samples
  size_t sampleCount_ = 0;
  uint64_t sampleWords_ = 0;  // of the sample data chunk
  std::vector<Preset> presets_;
  std::vector<std::vector<Zone>> instruments_;
};
