// Small Standard MIDI Files made byte by byte for tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/scratch_files.h"

using Bytes = std::vector<uint8_t>;

inline void AppendVarLen(Bytes& out, uint32_t value) {
  uint8_t groups[5];
  int count = 0;
  do {
    groups[count++] = value & 0x7F;
    value >>= 7;
  } while (value != 0);
  while (count > 1) out.push_back(static_cast<uint8_t>(groups[--count] | 0x80));
  out.push_back(groups[0]);
}

inline void AppendBigEndian(Bytes& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The events of one track, each after its delta time in ticks.
class TrackBuilder {
 public:
  TrackBuilder& Event(uint32_t delta, std::initializer_list<uint8_t> message) {
    AppendVarLen(bytes_, delta);
    bytes_.insert(bytes_.end(), message);
    return *this;
  }
  TrackBuilder& NoteOn(uint32_t delta, int channel, int key, int velocity = 100) {
    return Event(delta,
                 {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)});
  }
  TrackBuilder& NoteOff(uint32_t delta, int channel, int key) {
    return Event(delta, {static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(key), 0});
  }
  TrackBuilder& Program(uint32_t delta, int channel, int program) {
    return Event(delta, {static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(program)});
  }
  TrackBuilder& Tempo(uint32_t delta, uint32_t microsPerQuarter) {
    return Event(delta, {0xFF, 0x51, 0x03, static_cast<uint8_t>(microsPerQuarter >> 16),
                         static_cast<uint8_t>(microsPerQuarter >> 8), static_cast<uint8_t>(microsPerQuarter)});
  }
  TrackBuilder& End(uint32_t delta = 0) { return Event(delta, {0xFF, 0x2F, 0x00}); }
  const Bytes& Body() const { return bytes_; }

 private:
  Bytes bytes_;
};

// A chunk whose declared length may differ from its body, to make bad files.
inline Bytes Chunk(const char* tag, const Bytes& body, int64_t declaredLength = -1) {
  Bytes out(tag, tag + 4);
  AppendBigEndian(out, static_cast<uint32_t>(declaredLength < 0 ? body.size() : declaredLength), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline Bytes Header(uint16_t format, uint16_t trackCount, uint16_t division) {
  Bytes body;
  AppendBigEndian(body, format, 2);
  AppendBigEndian(body, trackCount, 2);
  AppendBigEndian(body, division, 2);
  return Chunk("MThd", body);
}

inline Bytes MidiFile(uint16_t format, uint16_t division, const std::vector<TrackBuilder>& tracks) {
  Bytes out = Header(format, static_cast<uint16_t>(tracks.size()), division);
  for (const TrackBuilder& track : tracks) {
    Bytes chunk = Chunk("MTrk", track.Body());
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

// 480 ticks a quarter note at the default 120 beats a minute: one quarter
// note is 22050 frames at 44100 a second.
inline constexpr uint16_t kDivision = 480;
inline constexpr uint64_t kFramesPerQuarter = 22050;

// One bar of four organ notes played back to back, ending on the bar line:
// sound without a break from the first frame to the last.
inline Bytes ContinuousBar(int program = 19) {
  TrackBuilder track;
  track.Program(0, 0, program);
  for (int i = 0; i < 4; ++i) track.NoteOn(0, 0, 60 + 2 * i).NoteOff(kDivision, 0, 60 + 2 * i);
  track.End();
  return MidiFile(0, kDivision, {track});
}

// The game's six songs, as files of its "midi" folder without the ending.
inline const char* const kSongNames[6] = {"m_op", "m_menu", "m_room", "m_normal", "m_ba", "m_ed"};

// One short note, then the end of the track.
inline Bytes TinySong() {
  TrackBuilder track;
  track.NoteOn(0, 0, 60, 64).NoteOff(96, 0, 60).End();
  return MidiFile(0, 96, {track});
}

// The controller leaves its first state only once all six songs loaded.
inline void WriteTinySongs(const std::filesystem::path& gameRoot) {
  for (const char* name : kSongNames) WriteFileBytes(gameRoot / "midi" / (std::string(name) + ".mid"), TinySong());
}
