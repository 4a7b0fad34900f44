/*
 * Finds which samples of a SoundFont a song can sound, and rebuilds the file's preset data so that
 * the others shrink to a few points. Read walks the chunks, keeping the raw records beside the
 * zones parsed from them, and has to succeed before the rest is of use. A song is reduced to notes
 * and programs for each channel, TrimFor matches those against the parsed zones, and HydraFor
 * turns the resulting flags back into bytes by copying and renumbering the raw records. Flags and
 * parsed lists share the file's order, so an index means the same preset or sample throughout.
 */
#include "platform/dmusic/soundfont_samples.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kPresetHeaderBytes = 38;
// A header holds the number of its first bag here; its bags stop where the next header's begin, so
// the closing header is needed to read the last real one.
constexpr size_t kPresetBagAt = 24;
constexpr size_t kInstrumentHeaderBytes = 22;
constexpr size_t kInstrumentBagAt = 20;
constexpr size_t kSampleHeaderBytes = 46;
constexpr size_t kBagBytes = 4;
constexpr size_t kModulatorBytes = 10;
constexpr size_t kGeneratorBytes = 4;
// Generator kinds. A preset zone names its instrument with 41 and an instrument zone its sample
// with 53, which is why ReadZones and Keep are told their target.
constexpr uint16_t kInstrument = 41;
constexpr uint16_t kKeyRange = 43;
constexpr uint16_t kVelocityRange = 44;
constexpr uint16_t kSampleId = 53;
constexpr uint16_t kRomSample = 0x8000;
constexpr uint16_t kCompressedSample = 0x10;
// A cut sample keeps this many points: FluidSynth refuses a sample of
// fewer than four, and a refused sample would change which zone of its
// instrument counts as the global one.
constexpr uint32_t kCutPoints = 8;
// The preset data of the largest General MIDI SoundFonts is well under a
// megabyte; a chunk past this is no SoundFont's.
constexpr uint64_t kMaxHydraChunkBytes = uint64_t{64} << 20;
// Zones, generators and modulators are numbered in 16 bits.
constexpr size_t kMaxRecords = 65535;

// No bounds check: for the record lists, the size tests in ReadHydra and ReadZones are what keep
// at + 1 inside.
uint16_t U16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

uint32_t U32(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint32_t>(U16(bytes, at)) | static_cast<uint32_t>(U16(bytes, at + 2)) << 16;
}

void PutU16(std::span<uint8_t> bytes, size_t at, size_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(std::span<uint8_t> bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void AppendU16(std::vector<uint8_t>& bytes, size_t value) {
  bytes.push_back(static_cast<uint8_t>(value));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// Writes no padding byte and needs none here: records have 38, 4, 10, 22 or 46 bytes, so whole
// numbers of them come out even.
void AppendChunk(std::vector<uint8_t>& out, const char* id, std::span<const uint8_t> data) {
  out.insert(out.end(), id, id + 4);
  const size_t at = out.size();
  out.resize(at + 4);
  PutU32(out, at, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

void AppendRecords(std::vector<uint8_t>& out, std::span<const uint8_t> from, size_t recordBytes, size_t first,
                   size_t last) {
  out.insert(out.end(), from.begin() + static_cast<ptrdiff_t>(recordBytes * first),
             from.begin() + static_cast<ptrdiff_t>(recordBytes * last));
}

bool IsId(std::span<const uint8_t> bytes, size_t at, const char* id) { return std::memcmp(&bytes[at], id, 4) == 0; }

// Chunks are padded to an even length.
uint64_t NextChunk(uint64_t at, uint32_t size) { return at + kChunkHeaderBytes + size + (size & 1); }

// One bit for each value from low to high, both included. For 60 to 72, the shift right by 55
// leaves bits 0 to 72, the shift left by 60 leaves 60 to 127, and what they share is 60 to 72.
// high must not pass 127.
std::bitset<128> Between(uint8_t low, uint8_t high) {
  std::bitset<128> all;
  all.set();
  return (all >> (127 - high)) & (all << low);
}

// A range generator's bounds, or the full range where they make none.
void ReadRange(std::span<const uint8_t> generator, uint8_t* low, uint8_t* high) {
  // Capping the high bound alone is enough: a low bound above 127 then exceeds it, and the range
  // is ignored.
  const uint8_t lo = generator[2];
  const uint8_t hi = std::min<uint8_t>(generator[3], 127);
  if (lo > hi) return;
  *low = lo;
  *high = hi;
}

using Range = SoundFontSamples::Range;

// Bounds are inclusive, so keys 0 to 60 and 60 to 127 still share key 60. The result is written
// even when the answer is false, and is then no usable range.
bool Intersect(const Range& a, const Range& b, Range* both) {
  *both = {std::max(a.keyLo, b.keyLo), std::min(a.keyHi, b.keyHi), std::max(a.velLo, b.velLo),
           std::min(a.velHi, b.velHi)};
  return both->keyLo <= both->keyHi && both->velLo <= both->velHi;
}

// Looks key by key for a velocity the song strikes inside the range. Keys stay below 128 because
// ReadRange caps them.
bool Heard(const Range& range, const NoteSet& notes) {
  const std::bitset<128> velocities = Between(range.velLo, range.velHi);
  for (int key = range.keyLo; key <= range.keyHi; ++key) {
    if ((notes[static_cast<size_t>(key)] & velocities).any()) return true;
  }
  return false;
}

}  // namespace

SongNotes AllNotes() {
  SongNotes song;
  for (ChannelNotes& channel : song) {
    // Velocity 0 is set as well, so even a zone that holds only that velocity counts as heard.
    for (auto& velocities : channel.notes) velocities.set();
    channel.programs.set();
  }
  return song;
}

// Gathers over the whole song without regard to order: a note counts for every program its channel
// selects at any time. That may keep a sample too many, but a program change cannot lose one.
SongNotes NotesOf(const MidiSong& song) {
  SongNotes notes{};
  // A channel has program 0 until it is told otherwise.
  for (ChannelNotes& channel : notes) channel.programs.set(0);
  for (const MidiEvent& event : song.events) {
    ChannelNotes& channel = notes[event.status & 0x0F];
    // A note-on with velocity 0 is a note-off in MIDI and strikes nothing.
    if ((event.status & 0xF0) == 0x90 && event.data2 != 0) channel.notes[event.data1 & 0x7F].set(event.data2 & 0x7F);
    if ((event.status & 0xF0) == 0xC0) channel.programs.set(event.data1 & 0x7F);
  }
  return notes;
}

// The preset data has to be the file's last chunk, as in every SoundFont
// seen: the trimmed one, of another size, then simply ends the file.
bool SoundFontSamples::Read(const ReadAt& read, uint64_t fileSize, std::string* error) {
  std::array<uint8_t, 12> riff{};
  if (!read(0, riff) || !IsId(riff, 0, "RIFF") || !IsId(riff, 8, "sfbk")) {
    *error = "not a SoundFont";
    return false;
  }
  const uint64_t end = kChunkHeaderBytes + U32(riff, 4);
  if (end != fileSize) {
    *error = "the file's size is not the one it says";
    return false;
  }
  // Twelve bytes are read at each chunk because a LIST carries its type right after its header. A
  // failed read or a list past the end leaves the loop for the error below.
  for (uint64_t at = riff.size(); at + 12 <= end;) {
    std::array<uint8_t, 12> head{};
    if (!read(at, head)) break;
    const uint32_t size = U32(head, 4);
    const uint64_t listEnd = at + kChunkHeaderBytes + size;
    if (listEnd > end) break;
    if (IsId(head, 0, "LIST") && IsId(head, 8, "sdta")) {
      for (uint64_t sub = at + 12; sub + kChunkHeaderBytes <= listEnd;) {
        std::array<uint8_t, kChunkHeaderBytes> subHead{};
        if (!read(sub, subHead)) break;
        // Points are 16 bits wide, so half the bytes gives the count that HeadersFor checks sample
        // ends against. Without this chunk it stays 0 and no sample is cut.
        if (IsId(subHead, 0, "smpl")) sampleWords_ = U32(subHead, 4) / 2;
        sub = NextChunk(sub, U32(subHead, 4));
      }
    } else if (IsId(head, 0, "LIST") && IsId(head, 8, "pdta") && listEnd == end) {
      // The offset is that of the list's own header, since HydraFor writes that header anew.
      hydraOffset_ = at;
      return ReadHydra(read, at + 12, listEnd, error);
    }
    at = NextChunk(at, size);
  }
  *error = "no preset data at the end of the file";
  return false;
}

bool SoundFontSamples::ReadHydra(const ReadAt& read, uint64_t from, uint64_t end, std::string* error) {
  // The two tables run in step: the data of kChunks[i] goes to into[i]. Chunks are found by id, so
  // their order is free, unknown ones are passed over, and of two with the same id the later
  // replaces the earlier.
  constexpr std::array<const char*, 9> kChunks = {"phdr", "pbag", "pmod", "pgen", "inst",
                                                  "ibag", "imod", "igen", "shdr"};
  const std::array<std::vector<uint8_t>*, kChunks.size()> into = {
      &presetLevel_.headers,        &presetLevel_.bags,           &presetLevel_.modulators,
      &presetLevel_.generators,     &instrumentLevel_.headers,    &instrumentLevel_.bags,
      &instrumentLevel_.modulators, &instrumentLevel_.generators, &headers_};
  std::bitset<kChunks.size()> found;
  for (uint64_t at = from; at + kChunkHeaderBytes <= end;) {
    std::array<uint8_t, kChunkHeaderBytes> head{};
    if (!read(at, head)) break;
    const uint32_t size = U32(head, 4);
    for (size_t chunk = 0; chunk < kChunks.size(); ++chunk) {
      if (!IsId(head, 0, kChunks[chunk])) continue;
      // Tested before the resize, so a wrong length cannot claim gigabytes of memory.
      if (size > kMaxHydraChunkBytes || at + kChunkHeaderBytes + size > end) {
        *error = "a preset data chunk runs past its list";
        return false;
      }
      into[chunk]->resize(size);
      if (!read(at + kChunkHeaderBytes, *into[chunk])) {
        *error = "the file ends inside its preset data";
        return false;
      }
      found.set(chunk);
    }
    at = NextChunk(at, size);
  }
  // Sample headers have no zones, so their size is checked here; ReadZones checks the other eight
  // chunks.
  if (!found.all() || headers_.empty() || headers_.size() % kSampleHeaderBytes != 0) {
    *error = "no complete preset data";
    return false;
  }
  sampleCount_ = headers_.size() / kSampleHeaderBytes - 1;  // the last one only ends the list
  std::vector<std::vector<Zone>> presetZones;
  if (!ReadZones(presetLevel_, kPresetHeaderBytes, kPresetBagAt, kInstrument, &presetZones, error) ||
      !ReadZones(instrumentLevel_, kInstrumentHeaderBytes, kInstrumentBagAt, kSampleId, &instruments_, error)) {
    return false;
  }
  for (size_t preset = 0; preset < presetZones.size(); ++preset) {
    // Preset i comes from header i, which lets a Trim's preset flags serve directly as Keep's list
    // of headers.
    presets_.push_back({U16(presetLevel_.headers, kPresetHeaderBytes * preset + 20), std::move(presetZones[preset])});
  }
  return true;
}

// The zones of each header (the last header only ends the list). Each
// zone's key and velocity ranges are read as narrowly as FluidSynth could
// read them and no narrower: a range not where it belongs, or given twice,
// counts as the whole range; anything the zone names counts.
bool SoundFontSamples::ReadZones(const Level& level, size_t headerBytes, size_t bagAt, uint16_t target,
                                 std::vector<std::vector<Zone>>* zones, std::string* error) {
  // At least the closing header must be there, or the subtraction of one below would wrap. Keep
  // later reads the same lists without tests of its own and depends on these.
  if (level.headers.size() % headerBytes != 0 || level.headers.size() < headerBytes ||
      level.bags.size() % kBagBytes != 0 || level.modulators.size() % kModulatorBytes != 0 ||
      level.generators.size() % kGeneratorBytes != 0 || level.bags.size() / kBagBytes > kMaxRecords ||
      level.modulators.size() / kModulatorBytes > kMaxRecords ||
      level.generators.size() / kGeneratorBytes > kMaxRecords) {
    *error = "preset data of a broken size";
    return false;
  }
  const size_t headerCount = level.headers.size() / headerBytes - 1;
  const size_t bagCount = level.bags.size() / kBagBytes;
  const size_t modulatorCount = level.modulators.size() / kModulatorBytes;
  const size_t generatorCount = level.generators.size() / kGeneratorBytes;
  zones->resize(headerCount);
  for (size_t header = 0; header < headerCount; ++header) {
    const size_t firstBag = U16(level.headers, headerBytes * header + bagAt);
    const size_t lastBag = U16(level.headers, headerBytes * (header + 1) + bagAt);
    // lastBag has to be a bag itself, not just the count, since the loop reads the bag after each
    // zone to learn where that zone stops.
    if (firstBag > lastBag || lastBag >= bagCount) {
      *error = "zones out of order";
      return false;
    }
    for (size_t bag = firstBag; bag < lastBag; ++bag) {
      const size_t first = U16(level.bags, kBagBytes * bag);
      const size_t last = U16(level.bags, kBagBytes * (bag + 1));
      const size_t firstModulator = U16(level.bags, kBagBytes * bag + 2);
      const size_t lastModulator = U16(level.bags, kBagBytes * (bag + 1) + 2);
      // The runs only go forward and stay inside their lists. Keep copies by them, so nothing is
      // copied twice and the new numbers still fit 16 bits.
      if (first > last || last > generatorCount || firstModulator > lastModulator || lastModulator > modulatorCount) {
        *error = "generators out of order";
        return false;
      }
      Zone zone;
      int keyRanges = 0;
      int velocityRanges = 0;
      for (size_t index = first; index < last; ++index) {
        const auto generator = std::span(level.generators).subspan(kGeneratorBytes * index, kGeneratorBytes);
        const uint16_t kind = U16(generator, 0);
        // The order of the tests matters: every key range is counted, but only one that stands
        // first in its zone is read.
        if (kind == kKeyRange && ++keyRanges == 1 && index == first) {
          ReadRange(generator, &zone.range.keyLo, &zone.range.keyHi);
        }
        // A velocity range is read when it comes first, or second right behind a key range. With
        // key range, another generator, then velocity range, only the keys are narrowed.
        const bool velocityFirst = index == first || (index == first + 1 && keyRanges == 1);
        if (kind == kVelocityRange && ++velocityRanges == 1 && velocityFirst) {
          ReadRange(generator, &zone.range.velLo, &zone.range.velHi);
        }
        if (kind == target) zone.targets.push_back(U16(generator, 2));
      }
      // A repeated range puts the whole range back. A zone taken too wide only keeps more samples,
      // while one too narrow could cut a sample that sounds.
      if (keyRanges > 1) {
        zone.range.keyLo = 0;
        zone.range.keyHi = 127;
      }
      if (velocityRanges > 1) {
        zone.range.velLo = 0;
        zone.range.velHi = 127;
      }
      // A zone that names nothing is left out, and its ranges are not handed on to its neighbours.
      // These lists therefore do not follow bag numbers; Keep works from the raw bags, which still
      // hold such zones.
      if (!zone.targets.empty()) (*zones)[header].push_back(std::move(zone));
    }
  }
  return true;
}

SoundFontSamples::Trim SoundFontSamples::Everything() const {
  return {std::vector<bool>(presets_.size(), true), std::vector<bool>(sampleCount_, true)};
}

// A channel can select a preset of any bank with one of its programs. A
// preset's zone and its instrument's zone both have to hold a note for it
// to sound the instrument zone's sample.
SoundFontSamples::Trim SoundFontSamples::TrimFor(const SongNotes& song) const {
  Trim trim{std::vector<bool>(presets_.size()), std::vector<bool>(sampleCount_)};
  for (size_t index = 0; index < presets_.size(); ++index) {
    const Preset& preset = presets_[index];
    if (preset.program > 127) continue;
    std::vector<const NoteSet*> channels;
    for (const ChannelNotes& channel : song) {
      if (channel.programs[preset.program]) channels.push_back(&channel.notes);
    }
    if (channels.empty()) continue;
    // Set before any note is looked at: a preset the song can select stays even when none of its
    // samples is heard.
    trim.presets[index] = true;
    for (const Zone& presetZone : preset.zones) {
      for (uint16_t instrument : presetZone.targets) {
        if (instrument >= instruments_.size()) continue;
        for (const Zone& zone : instruments_[instrument]) {
          Range range;
          // Preset keys 0 to 60 with instrument keys 48 to 127 leave 48 to 60, so a song that
          // plays only key 64 does not reach these samples.
          if (!Intersect(presetZone.range, zone.range, &range)) continue;
          const bool heard = std::any_of(channels.begin(), channels.end(),
                                         [&range](const NoteSet* notes) { return Heard(range, *notes); });
          if (!heard) continue;
          for (uint16_t sample : zone.targets) {
            if (sample < sampleCount_) trim.samples[sample] = true;
          }
        }
      }
    }
  }
  return trim;
}

// The kept headers with their zones, generators and modulators copied as
// they are, numbered from 0, and what the target generators name
// renumbered (when told how); each list closed as the file closes it.
SoundFontSamples::Level SoundFontSamples::Keep(const Level& level, size_t headerBytes, size_t bagAt,
                                               const std::vector<bool>& keep, uint16_t target,
                                               const std::vector<int>& renumbered) {
  Level out;
  const size_t headerCount = level.headers.size() / headerBytes - 1;
  // Copies a header and points it at the next bag to be written, so it has to run before that
  // header's bags are added.
  auto closeHeader = [&](size_t header) {
    AppendRecords(out.headers, level.headers, headerBytes, header, header + 1);
    PutU16(out.headers, out.headers.size() - headerBytes + bagAt, out.bags.size() / kBagBytes);
  };
  for (size_t header = 0; header < headerCount; ++header) {
    if (!keep[header]) continue;
    closeHeader(header);
    const size_t firstBag = U16(level.headers, headerBytes * header + bagAt);
    const size_t lastBag = U16(level.headers, headerBytes * (header + 1) + bagAt);
    for (size_t bag = firstBag; bag < lastBag; ++bag) {
      // A bag's two numbers are the counts so far, so they are written before its own records.
      AppendU16(out.bags, out.generators.size() / kGeneratorBytes);
      AppendU16(out.bags, out.modulators.size() / kModulatorBytes);
      const size_t from = out.generators.size();
      AppendRecords(out.generators, level.generators, kGeneratorBytes, U16(level.bags, kBagBytes * bag),
                    U16(level.bags, kBagBytes * (bag + 1)));
      // An empty list leaves the targets their numbers, as for samples, whose headers all stay. A
      // number past the list is left alone and still names nothing among the fewer instruments.
      for (size_t at = from; at < out.generators.size() && !renumbered.empty(); at += kGeneratorBytes) {
        const uint16_t named = U16(out.generators, at + 2);
        if (U16(out.generators, at) == target && named < renumbered.size()) {
          PutU16(out.generators, at + 2, static_cast<size_t>(renumbered[named]));
        }
      }
      AppendRecords(out.modulators, level.modulators, kModulatorBytes, U16(level.bags, kBagBytes * bag + 2),
                    U16(level.bags, kBagBytes * (bag + 1) + 2));
    }
  }
  // The closing header and bag hold the final counts, which end the last zone's runs. The zeroed
  // generator and modulator after them belong to no zone.
  closeHeader(headerCount);
  AppendU16(out.bags, out.generators.size() / kGeneratorBytes);
  AppendU16(out.bags, out.modulators.size() / kModulatorBytes);
  out.generators.resize(out.generators.size() + kGeneratorBytes);
  out.modulators.resize(out.modulators.size() + kModulatorBytes);
  return out;
}

std::vector<uint8_t> SoundFontSamples::HydraFor(const Trim& trim) const {
  // Instruments are marked from the kept presets, not from the notes: those presets' zones are
  // copied whole, and each instrument they name has to be there still.
  std::vector<bool> instruments(instruments_.size());
  for (size_t preset = 0; preset < presets_.size(); ++preset) {
    if (!trim.presets[preset]) continue;
    for (const Zone& zone : presets_[preset].zones) {
      for (uint16_t instrument : zone.targets) {
        if (instrument < instruments.size()) instruments[instrument] = true;
      }
    }
  }
  std::vector<int> renumbered(instruments.size(), 0);
  int next = 0;
  // File order is kept: with only instruments 2 and 5 marked, 2 becomes 0 and 5 becomes 1. The 0
  // left for the others is never looked up by a kept zone.
  for (size_t instrument = 0; instrument < instruments.size(); ++instrument) {
    if (instruments[instrument]) renumbered[instrument] = next++;
  }
  const Level presets = Keep(presetLevel_, kPresetHeaderBytes, kPresetBagAt, trim.presets, kInstrument, renumbered);
  const Level kept = Keep(instrumentLevel_, kInstrumentHeaderBytes, kInstrumentBagAt, instruments, kSampleId, {});
  // The four zero bytes hold the place of the list's length, which is known only after the last
  // chunk.
  std::vector<uint8_t> hydra = {'L', 'I', 'S', 'T', 0, 0, 0, 0, 'p', 'd', 't', 'a'};
  auto append = [&hydra](const Level& level, const std::array<const char*, 4>& ids) {
    AppendChunk(hydra, ids[0], level.headers);
    AppendChunk(hydra, ids[1], level.bags);
    AppendChunk(hydra, ids[2], level.modulators);
    AppendChunk(hydra, ids[3], level.generators);
  };
  append(presets, {"phdr", "pbag", "pmod", "pgen"});
  append(kept, {"inst", "ibag", "imod", "igen"});
  AppendChunk(hydra, "shdr", HeadersFor(trim.samples));
  PutU32(hydra, 4, static_cast<uint32_t>(hydra.size() - kChunkHeaderBytes));
  return hydra;
}

// Only a sample FluidSynth would take as it is gets cut: one it refuses
// stays refused, and one kept in its ROM or compressed is left alone.
std::vector<uint8_t> SoundFontSamples::HeadersFor(const std::vector<bool>& reached) const {
  std::vector<uint8_t> headers = headers_;
  for (size_t sample = 0; sample < sampleCount_ && sample < reached.size(); ++sample) {
    if (reached[sample]) continue;
    const size_t at = kSampleHeaderBytes * sample;
    if (U16(headers, at + 44) & (kRomSample | kCompressedSample)) continue;
    const uint32_t start = U32(headers, at + 20);
    const uint32_t end = U32(headers, at + 24);
    // The sum is made in 64 bits so that a start near the top of 32 bits cannot wrap. A sample of
    // eight points or fewer would not get shorter and stays as it is.
    if (end > sampleWords_ || uint64_t{start} + kCutPoints >= end) continue;
    // A sample from 1000 to 5000 becomes 1000 to 1008. Its loop is moved along, since the old one
    // could lie past the new end.
    PutU32(headers, at + 24, start + kCutPoints);
    PutU32(headers, at + 28, start);
    PutU32(headers, at + 32, start + kCutPoints);
  }
  return headers;
}
