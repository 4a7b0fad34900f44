// Arbitrary bytes as a SoundFont: refused with a reason, or read, trimmed
// for a song made of its last bytes and read again from the trimmed file,
// which keeps exactly the presets the trim kept and reaches exactly the
// samples it reached.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/dmusic/soundfont_samples.h"

namespace {

SoundFontSamples::ReadAt ReaderOf(std::span<const uint8_t> file) {
  return [file](uint64_t offset, std::span<uint8_t> out) {
    if (offset > file.size() || out.size() > file.size() - offset) return false;
    std::copy_n(file.begin() + static_cast<ptrdiff_t>(offset), out.size(), out.begin());
    return true;
  };
}

// Note-ons and program changes, three bytes each.
MidiSong SongOf(std::span<const uint8_t> bytes) {
  MidiSong song;
  for (size_t at = 0; at + 3 <= bytes.size(); at += 3) {
    const auto kind = static_cast<uint8_t>(bytes[at] & 0x10 ? 0xC0 : 0x90);
    song.events.push_back({0, static_cast<uint8_t>(kind | (bytes[at] & 0x0F)),
                           static_cast<uint8_t>(bytes[at + 1] & 0x7F), static_cast<uint8_t>(bytes[at + 2] & 0x7F)});
  }
  return song;
}

void CheckTrimmed(std::span<const uint8_t> file, const SoundFontSamples& samples, const SongNotes& notes) {
  const SoundFontSamples::Trim trim = samples.TrimFor(notes);
  const std::vector<uint8_t> hydra = samples.HydraFor(trim);
  std::vector<uint8_t> trimmed(file.begin(), file.begin() + static_cast<ptrdiff_t>(samples.HydraOffset()));
  trimmed.insert(trimmed.end(), hydra.begin(), hydra.end());
  const auto riffSize = static_cast<uint32_t>(trimmed.size() - 8);
  for (int i = 0; i < 4; ++i) trimmed[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(riffSize >> (8 * i));
  SoundFontSamples again;
  std::string error;
  if (!again.Read(ReaderOf(trimmed), trimmed.size(), &error)) __builtin_trap();
  const auto kept = static_cast<size_t>(std::count(trim.presets.begin(), trim.presets.end(), true));
  if (again.Everything().presets.size() != kept) __builtin_trap();
  if (again.TrimFor(notes).samples != trim.samples) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  SoundFontSamples samples;
  std::string error;
  if (!samples.Read(ReaderOf(file), size, &error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  CheckTrimmed(file, samples, NotesOf(SongOf(file.last(std::min<size_t>(size, 48)))));
  CheckTrimmed(file, samples, AllNotes());
  return 0;
}
