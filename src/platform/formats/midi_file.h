// A Standard MIDI File (format 0 or 1, optionally inside a RIFF "RMID"
// wrapper) read into one timeline of channel messages placed on the
// sample clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct MidiEvent {
  uint64_t frame = 0;  // sample frame from the start of the song
  uint8_t status = 0;  // channel message status byte, 0x80..0xEF
  uint8_t data1 = 0;
  uint8_t data2 = 0;
};

struct MidiSong {
  std::vector<MidiEvent> events;  // in playing order
  // The song's own length: the end of its longest track. Looping restarts
  // exactly here, so a tune that ends on a bar line loops in time.
  uint64_t lengthFrames = 0;
};

// Songs longer than this are refused, which keeps every position, even
// across all repeats, far inside 64 bits.
inline constexpr uint64_t kMaxSongFrames = uint64_t{1} << 48;

// Reads a whole file image at sampleRate frames a second. False, with the
// reason in error, for anything that is not a well-formed file.
bool ReadMidiFile(std::span<const uint8_t> data, int sampleRate, MidiSong* song, std::string* error);
