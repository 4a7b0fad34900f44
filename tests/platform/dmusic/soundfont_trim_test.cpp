// The SoundFont trimmed to a song: which samples its notes reach in a tiny
// SoundFont made here, what the trimmed preset data keeps and cuts, files
// it refuses, and the songs played through the General MIDI SoundFonts,
// which must sound exactly as with the whole SoundFont.
#include "platform/dmusic/soundfont_samples.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/dmusic.h"
#include "platform/dmusic/fluid_synth.h"
#include "platform/dmusic/midi_sequencer.h"
#include "platform/host.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Generator = std::pair<uint16_t, uint16_t>;  // kind, amount

// Generator numbers of the SF2 format. Order matters within a zone: a key range comes first, a
// velocity range may follow only that, and the instrument or sample closes the zone.
constexpr uint16_t kInstrument = 41;
constexpr uint16_t kKeyRange = 43;
constexpr uint16_t kVelocityRange = 44;
constexpr uint16_t kPan = 17;
constexpr uint16_t kSampleId = 53;

// The low bound sits in the low byte: Span(60, 72) is 0x483C, written to the file as 3C 48.
uint16_t Span(uint8_t low, uint8_t high) { return static_cast<uint16_t>(low | high << 8); }

// Little-endian, zeros past the value's four bytes.
void Put(Bytes& out, uint32_t value, int bytes) {
  // The guard matters for the zero padding: shifting a 32-bit value by 32 or more is undefined.
  for (int i = 0; i < bytes; ++i) out.push_back(i < 4 ? static_cast<uint8_t>(value >> (8 * i)) : 0);
}

// Names take a fixed 20 bytes. Copying at most 19 leaves at least one closing zero, and the zeroed
// array pads short names.
void PutName(Bytes& out, const char* name) {
  char field[20] = {};
  std::strncpy(field, name, sizeof field - 1);
  out.insert(out.end(), field, field + sizeof field);
}

// The size leaves out the eight bytes of id and size. RIFF pads odd chunks to an even length,
// which is not done here, so the data handed in must have an even size.
void PutChunk(Bytes& out, const char* id, const Bytes& data) {
  out.insert(out.end(), id, id + 4);
  Put(out, static_cast<uint32_t>(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
}

// The list type is part of the chunk's data, so PutChunk counts its four bytes in the size.
Bytes List(const char* type, const Bytes& chunks) {
  Bytes list(type, type + 4);
  list.insert(list.end(), chunks.begin(), chunks.end());
  return list;
}

// Positions are in 16-bit sample points, not bytes.
struct TinySample {
  uint32_t start = 0;
  uint32_t end = 0;
  uint16_t type = 1;  // mono
};

struct TinyPreset {
  uint16_t program = 0;
  uint16_t bank = 0;
  std::vector<std::vector<Generator>> zones;
};

// A SoundFont of a few presets, instruments (their zones as generator
// lists) and samples over silent sample data.
struct TinyFont {
  // The lists refer to each other by position: a preset zone's kInstrument amount indexes
  // instruments, and an instrument zone's kSampleId amount indexes samples.
  std::vector<TinyPreset> presets;
  std::vector<std::vector<std::vector<Generator>>> instruments;
  std::vector<TinySample> samples;
  uint32_t sampleWords = 4096;

  // Headers point at zones, and zones at generators, by index. Each record stores only where its
  // part begins; the end is where the next record begins, so every table needs a closing record.
  Bytes Build() const {
    Bytes headers, bags, generators;
    for (const TinyPreset& preset : presets) {
      PutName(headers, "preset");
      Put(headers, preset.program, 2);
      Put(headers, preset.bank, 2);
      // A bag takes four bytes, so this is the index of the preset's first zone. It has to be
      // written before AddZones appends those zones.
      Put(headers, static_cast<uint32_t>(bags.size() / 4), 2);
      Put(headers, 0, 12);
      AddZones(preset.zones, bags, generators);
    }
    // The closing record is as long as the others, 20 + 4 + 2 + 12 = 38 bytes, and its zone index
    // ends the last preset.
    PutName(headers, "EOP");
    Put(headers, 0, 4);
    Put(headers, static_cast<uint32_t>(bags.size() / 4), 2);
    Put(headers, 0, 12);
    Bytes instrumentHeaders, instrumentBags, instrumentGenerators;
    for (const auto& zones : instruments) {
      PutName(instrumentHeaders, "instrument");
      Put(instrumentHeaders, static_cast<uint32_t>(instrumentBags.size() / 4), 2);
      AddZones(zones, instrumentBags, instrumentGenerators);
    }
    PutName(instrumentHeaders, "EOI");
    Put(instrumentHeaders, static_cast<uint32_t>(instrumentBags.size() / 4), 2);
    Bytes sampleHeaders;
    for (const TinySample& sample : samples) {
      PutName(sampleHeaders, "sample");
      // Start, end, loop start, loop end and sample rate. The loop lies two points inside the
      // sample at either end.
      for (uint32_t value : {sample.start, sample.end, sample.start + 2, sample.end - 2, 44100u}) {
        Put(sampleHeaders, value, 4);
      }
      // Root key, pitch correction, linked sample and type bring the record to 46 bytes, the
      // stride SamplesIn reads with.
      Put(sampleHeaders, 60, 1);
      Put(sampleHeaders, 0, 1);
      Put(sampleHeaders, 0, 2);
      Put(sampleHeaders, sample.type, 2);
    }
    PutName(sampleHeaders, "EOS");
    Put(sampleHeaders, 0, 26);
    Bytes hydra;
    PutChunk(hydra, "phdr", headers);
    PutChunk(hydra, "pbag", Close(bags, generators));
    // No zone has modulators, so the table is only its ten-byte closing record; the same goes for
    // imod.
    PutChunk(hydra, "pmod", Bytes(10));
    PutChunk(hydra, "pgen", Terminated(generators));
    PutChunk(hydra, "inst", instrumentHeaders);
    PutChunk(hydra, "ibag", Close(instrumentBags, instrumentGenerators));
    PutChunk(hydra, "imod", Bytes(10));
    PutChunk(hydra, "igen", Terminated(instrumentGenerators));
    PutChunk(hydra, "shdr", sampleHeaders);
    Bytes info;
    // Two little-endian words, major 2 and minor 1: format version 2.01.
    PutChunk(info, "ifil", {2, 0, 1, 0});
    Bytes samplesChunk;
    // Two bytes for each sample point, all zero: 8192 bytes for the default 4096 points.
    PutChunk(samplesChunk, "smpl", Bytes(2 * static_cast<size_t>(sampleWords)));
    Bytes body;
    PutChunk(body, "LIST", List("INFO", info));
    PutChunk(body, "LIST", List("sdta", samplesChunk));
    // The preset data goes last. The reader refuses a file with anything after it, and the
    // trimming test replaces the file's tail from HydraOffset on.
    PutChunk(body, "LIST", List("pdta", hydra));
    Bytes file;
    PutChunk(file, "RIFF", List("sfbk", body));
    return file;
  }

 private:
  static void AddZones(const std::vector<std::vector<Generator>>& zones, Bytes& bags, Bytes& generators) {
    for (const auto& zone : zones) {
      // A generator takes four bytes, so this is the index of the zone's first one, taken before
      // its generators are appended.
      Put(bags, static_cast<uint32_t>(generators.size() / 4), 2);
      Put(bags, 0, 2);
      for (const auto& [kind, amount] : zone) {
        Put(generators, kind, 2);
        Put(generators, amount, 2);
      }
    }
  }
  // Appends the closing bag to a copy. The generators passed in must not have their own closing
  // record yet, or the last zone would appear to own it.
  static Bytes Close(Bytes bags, const Bytes& generators) {
    Put(bags, static_cast<uint32_t>(generators.size() / 4), 2);
    Put(bags, 0, 2);
    return bags;
  }
  static Bytes Terminated(Bytes generators) {
    Put(generators, 0, 4);
    return generators;
  }
};

// The reader keeps a reference to the bytes, so the file must outlive it; passing a temporary
// would leave it dangling.
SoundFontSamples::ReadAt ReaderOf(const Bytes& file) {
  return [&file](uint64_t offset, std::span<uint8_t> out) {
    // The offset is checked first so that the subtraction cannot wrap, and no sum of offset and
    // size is formed that could overflow.
    if (offset > file.size() || out.size() > file.size() - offset) return false;
    std::copy_n(file.begin() + static_cast<ptrdiff_t>(offset), out.size(), out.begin());
    return true;
  };
}

// Samples 0..6 in the program-0 preset's instrument, one zone each, the
// preset's zone holding keys 0..100; sample 7 in a program-5 preset's.
TinyFont RangesFont() {
  TinyFont font;
  // Program 0 leads to instrument 0 for keys up to 100, program 5 to instrument 1 for all keys. A
  // note above 100 therefore tells the two presets apart.
  font.presets = {{0, 0, {{{kKeyRange, Span(0, 100)}, {kInstrument, 0}}}}, {5, 0, {{{kInstrument, 1}}}}};
  // Zones 4, 5 and 6 have a key range that is misplaced, doubled or backwards. The cases below
  // expect their samples for key 59 as well, which lies outside all the ranges written there.
  font.instruments = {
      {
          {{kKeyRange, Span(60, 72)}, {kSampleId, 0}},
          {{kVelocityRange, Span(1, 64)}, {kSampleId, 1}},
          {{kKeyRange, Span(60, 72)}, {kVelocityRange, Span(1, 64)}, {kSampleId, 2}},
          {{kSampleId, 3}},
          {{kPan, 0}, {kKeyRange, Span(60, 72)}, {kSampleId, 4}},  // out of place: the whole range
          {{kKeyRange, Span(60, 72)}, {kKeyRange, Span(61, 62)}, {kSampleId, 5}},
          {{kKeyRange, Span(80, 70)}, {kSampleId, 6}},  // backwards: the whole range
      },
      {{{kSampleId, 7}}},
  };
  // Sample n covers points 100n to 100n + 80, so sample 5 is 500 to 580 and the gaps keep the
  // samples from touching.
  for (uint32_t sample = 0; sample < 8; ++sample) font.samples.push_back({100 * sample, 100 * sample + 80});
  return font;
}

MidiEvent Note(int channel, int key, int velocity) {
  return {0, static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)};
}
MidiEvent Program(int channel, int program) {
  return {0, static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(program), 0};
}

// Runs the whole path a song takes, from events to notes to trim, and turns the flags into sample
// numbers that are easy to compare.
std::vector<int> ReachedBy(const SoundFontSamples& samples, const std::vector<MidiEvent>& events) {
  MidiSong song;
  song.events = events;
  const SoundFontSamples::Trim trim = samples.TrimFor(NotesOf(song));
  std::vector<int> reached;
  for (size_t sample = 0; sample < trim.samples.size(); ++sample) {
    if (trim.samples[sample]) reached.push_back(static_cast<int>(sample));
  }
  return reached;
}

TEST(SoundFontSamplesTest, ANoteReachesTheSamplesOfTheZonesThatHoldIt) {
  const Bytes file = RangesFont().Build();
  SoundFontSamples samples;
  std::string error;
  ASSERT_TRUE(samples.Read(ReaderOf(file), file.size(), &error)) << error;
  struct Case {
    const char* name;
    std::vector<MidiEvent> events;
    std::vector<int> reached;
  };
  // For key 60 at velocity 100, sample 0 matches by key, 1 and 2 fail on velocity above 64, and 3
  // to 6 take any key. A channel's notes count for program 0 and for each program it changes to,
  // whatever the order, so a trim may keep too much but not too little.
  const Case cases[] = {
      {"no notes", {Program(0, 5)}, {}},
      {"a released note is no note", {Note(0, 60, 0)}, {}},
      {"the key range's low end", {Note(0, 60, 100)}, {0, 3, 4, 5, 6}},
      {"its high end", {Note(0, 72, 100)}, {0, 3, 4, 5, 6}},
      {"below it", {Note(0, 59, 100)}, {3, 4, 5, 6}},
      {"above it", {Note(0, 73, 100)}, {3, 4, 5, 6}},
      {"the velocity range's top", {Note(0, 30, 64)}, {1, 3, 4, 5, 6}},
      {"above it", {Note(0, 30, 65)}, {3, 4, 5, 6}},
      {"both ranges", {Note(0, 65, 10)}, {0, 1, 2, 3, 4, 5, 6}},
      {"outside the preset zone's range", {Note(0, 110, 100)}, {}},
      {"a channel on program 5", {Program(1, 5), Note(1, 110, 100)}, {7}},
      {"its notes before the change too", {Note(1, 60, 100), Program(1, 5)}, {0, 3, 4, 5, 6, 7}},
      {"program 5 on another channel", {Program(2, 5), Note(0, 110, 100)}, {}},
      {"the drum channel alike", {Program(9, 5), Note(9, 36, 100)}, {3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReachedBy(samples, c.events), c.reached);
  }
}

// The sample headers in trimmed preset data.
std::vector<TinySample> SamplesIn(const Bytes& hydra) {
  // The end is moved back by one to leave out the literal's closing zero, which the chunk id does
  // not have.
  const auto at = std::search(hydra.begin(), hydra.end(), std::begin("shdr"), std::end("shdr") - 1);
  std::vector<TinySample> found;
  // Skips the id and size, then steps through the 46-byte records up to the end of the data; this
  // relies on shdr being the last chunk.
  for (auto record = at + 8; record + 46 <= hydra.end(); record += 46) {
    auto u32 = [&record](int offset) {
      uint32_t value = 0;
      for (int i = 3; i >= 0; --i) value = value << 8 | record[offset + i];
      return value;
    };
    found.push_back({u32(20), u32(24), static_cast<uint16_t>(record[44] | record[45] << 8)});
  }
  found.pop_back();  // the end of the list
  return found;
}

// Trimmed for no notes, every sample FluidSynth would take is cut to eight
// points where it starts; the preset no channel can select goes, and the
// trimmed file reads again.
TEST(SoundFontSamplesTest, WhatNoNoteReachesIsCutAndThePresetsNoChannelSelectsGo) {
  TinyFont font = RangesFont();
  // Exactly eight points long, already the length a cut would leave.
  font.samples[1] = {300, 308};          // too short to cut
  font.samples[2] = {400, 480, 0x8001};  // in ROM
  // The sample data holds 4096 points, so an end at 4200 lies outside it. This header and the two
  // above must come through unchanged.
  font.samples[3] = {4000, 4200};        // past the sample data
  const Bytes file = font.Build();
  SoundFontSamples samples;
  std::string error;
  ASSERT_TRUE(samples.Read(ReaderOf(file), file.size(), &error)) << error;
  SoundFontSamples::Trim trim = samples.TrimFor(NotesOf(MidiSong{}));
  // Program 0 stays even for a song without notes, since a channel is on it before any change;
  // nothing selects program 5.
  EXPECT_EQ(trim.presets, (std::vector<bool>{true, false}));
  trim.samples[5] = true;  // as if a note reached it
  const Bytes hydra = samples.HydraFor(trim);
  const std::vector<TinySample> cut = SamplesIn(hydra);
  ASSERT_EQ(cut.size(), 8u);
  // Samples 1, 2 and 3 keep their odd headers, sample 5 keeps its full 500 to 580 because of the
  // flag set above, and the others shrink to eight points.
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {{0, 8},     {300, 308}, {400, 480}, {4000, 4200},
                                                               {400, 408}, {500, 580}, {600, 608}, {700, 708}};
  for (size_t sample = 0; sample < cut.size(); ++sample) {
    SCOPED_TRACE(sample);
    EXPECT_EQ(std::pair(cut[sample].start, cut[sample].end), expected[sample]);
  }
  // A trimmed file is the original up to the preset data, with the new preset data in place of the
  // old.
  Bytes trimmed(file.begin(), file.begin() + static_cast<ptrdiff_t>(samples.HydraOffset()));
  trimmed.insert(trimmed.end(), hydra.begin(), hydra.end());
  // The RIFF size at bytes 4 to 7 excludes the first eight bytes. It is rewritten because the
  // preset data became shorter, and the reader checks it against the file.
  const auto riffSize = static_cast<uint32_t>(trimmed.size() - 8);
  for (int i = 0; i < 4; ++i) trimmed[4 + i] = static_cast<uint8_t>(riffSize >> (8 * i));
  SoundFontSamples again;
  ASSERT_TRUE(again.Read(ReaderOf(trimmed), trimmed.size(), &error)) << error;
  EXPECT_EQ(again.Everything().presets.size(), 1u);
  MidiSong song;
  song.events = {Note(0, 60, 100)};
  // Equal flag lists mean that the samples kept their numbers: a cut shortens a sample but does
  // not remove its header.
  EXPECT_EQ(again.TrimFor(NotesOf(song)).samples, samples.TrimFor(NotesOf(song)).samples);
}

TEST(SoundFontSamplesTest, FilesItCannotFollowAreRefused) {
  const Bytes good = RangesFont().Build();
  // Overwrites bytes in a copy without changing its length, so each patched case differs from the
  // good file only at that spot.
  auto patched = [&good](size_t at, std::vector<uint8_t> bytes) {
    Bytes file = good;
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<ptrdiff_t>(at));
    return file;
  };
  const auto phdr = static_cast<size_t>(
      std::search(good.begin(), good.end(), std::begin("phdr"), std::end("phdr") - 1) - good.begin());
  Bytes trailing = good;
  PutChunk(trailing, "junk", {1, 2});
  // The outer size is corrected to take in the added chunk, so what is left to object to is its
  // place after the preset data.
  const auto size = static_cast<uint32_t>(trailing.size() - 8);
  for (int i = 0; i < 4; ++i) trailing[4 + i] = static_cast<uint8_t>(size >> (8 * i));
  struct Case {
    const char* name;
    Bytes file;
  };
  // For the zone order, 8 bytes of chunk header, 38 of the first record and 24 into the second
  // reach that preset's zone index. It becomes 9 although the closing record says 2. The oversized
  // chunk claims 65535 bytes, far more than its list holds.
  const Case cases[] = {
      {"not a RIFF file", patched(0, {'R', 'I', 'F', 'X'})},
      {"another RIFF form", patched(8, {'W', 'A', 'V', 'E'})},
      {"cut short", Bytes(good.begin(), good.end() - 10)},
      {"preset data not at the end", trailing},
      {"zones out of order", patched(phdr + 8 + 38 + 24, {9, 0})},
      {"a chunk past its list", patched(phdr + 4, {0xFF, 0xFF, 0, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundFontSamples samples;
    std::string error;
    EXPECT_FALSE(samples.Read(ReaderOf(c.file), c.file.size(), &error));
    EXPECT_FALSE(error.empty());
  }
}

// The General MIDI SoundFonts: the small one the engine installs, and the
// large one at Debian's path or where FLUIDR3 names it.
std::vector<std::string> SoundFonts() {
  std::vector<std::string> found;
  const char* named = std::getenv("FLUIDR3");
  for (const char* path :
       {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2", named != nullptr ? named : ""}) {
    // An unset FLUIDR3 arrives as an empty string and is passed over; one that names a path
    // already found is not tested twice.
    if (*path != '\0' && access(path, R_OK) == 0 && std::find(found.begin(), found.end(), path) == found.end()) {
      found.push_back(path);
    }
  }
  return found;
}

// Passes everything on but the song to come, so the synthesizer keeps its
// whole SoundFont.
class WholeSoundFont final : public MidiSink {
 public:
  // Only a reference is held, so the wrapped synthesizer must outlive this sink.
  explicit WholeSoundFont(MidiSink& synth) : synth_(synth) {}
  void Send(const MidiEvent& event) override { synth_.Send(event); }
  void AllSoundsOff() override { synth_.AllSoundsOff(); }
  void Reset() override { synth_.Reset(); }
  void Render(float* stereo, int frames) override { synth_.Render(stereo, frames); }

 private:
  MidiSink& synth_;
};

std::shared_ptr<const MidiSong> Bundled(const std::string& name) {
  std::ifstream in(std::string(LIRAE_SOURCE_DIR "/demo/midi/") + name + ".mid", std::ios::binary);
  // The extra parentheses keep the compiler from reading the line as a function declaration.
  const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto song = std::make_shared<MidiSong>();
  std::string error;
  EXPECT_TRUE(ReadMidiFile(data, kAudioSampleRate, song.get(), &error)) << name << ": " << error;
  return song;
}

// Events a tenth of a second apart, the song ending a second after.
std::shared_ptr<const MidiSong> Made(const std::vector<MidiEvent>& events) {
  auto song = std::make_shared<MidiSong>();
  uint64_t frame = 0;
  // Each event is copied because its frame is overwritten. Four events fall at 0, 0.1, 0.2 and 0.3
  // seconds and the song ends at 1.4; an empty list gives one second of silence.
  for (MidiEvent event : events) {
    event.frame = frame;
    frame += kAudioSampleRate / 10;
    song->events.push_back(event);
  }
  song->lengthFrames = frame + kAudioSampleRate;
  return song;
}

MidiEvent Control(int channel, int control, int value) {
  return {0, static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(control), static_cast<uint8_t>(value)};
}

// One song after another on one synthesizer, each started while the one
// before still sounds (some with no render between), a block of a step
// at a time.
std::vector<float> Play(MidiSink& sink, const std::vector<std::shared_ptr<const MidiSong>>& songs) {
  constexpr int kBlock = 735;
  MidiSequencer sequencer;
  std::vector<float> out;
  for (size_t index = 0; index < songs.size(); ++index) {
    sequencer.Start(sink, songs[index], 0);
    // Songs 1, 4 and 7 are replaced by the next Start before a frame of them is rendered, which
    // tests a trim that is superseded at once.
    if (index % 3 == 1) continue;
    for (int block = 0; block < 3 * kAudioSampleRate / kBlock; ++block) {
      out.resize(out.size() + 2 * kBlock);
      // The address is taken after the resize, which may have moved the buffer.
      sequencer.Render(sink, out.data() + out.size() - 2 * kBlock, kBlock);
    }
  }
  return out;
}

TEST(TrimmedSoundFontTest, SongsSoundAsWithTheWholeSoundFont) {
  // The made songs cover what could mislead a trim: bank selects, program changes between notes,
  // changes on the drum channel, and keys and velocities near the ends of their ranges.
  const std::vector<std::shared_ptr<const MidiSong>> songs = {
      Bundled("m_op"),
      Made({}),
      Made({Note(9, 36, 100), Note(9, 38, 40), Note(9, 42, 127), Note(0, 60, 90)}),
      Made({Control(1, 0, 8), Program(1, 4), Note(1, 64, 100), Control(1, 0, 0), Program(1, 4), Note(1, 65, 100)}),
      Made({Note(0, 60, 100), Program(0, 48), Note(0, 62, 70), Program(0, 0), Note(0, 21, 127), Note(0, 108, 1)}),
      Made({Control(2, 0, 100), Program(2, 3), Note(2, 50, 100), Program(9, 77), Note(9, 40, 100)}),
      Bundled("m_menu"),
      Bundled("m_normal"),
      Bundled("m_ba"),
      Bundled("m_room"),
      Bundled("m_ed"),
  };
  for (const std::string& soundFont : SoundFonts()) {
    SCOPED_TRACE(soundFont);
    std::string error;
    // Both synthesizers load the same file at the same rate and play the same songs, so the song
    // announcement withheld by the wrapper is the only difference between them.
    auto trimmed = FluidSynthesizer::Create(soundFont, kAudioSampleRate, &error);
    auto whole = FluidSynthesizer::Create(soundFont, kAudioSampleRate, &error);
    ASSERT_TRUE(trimmed && whole) << error;
    WholeSoundFont wholeSink(*whole);
    const std::vector<float> heard = Play(*trimmed, songs);
    const std::vector<float> expected = Play(wholeSink, songs);
    ASSERT_EQ(heard.size(), expected.size());
    size_t differing = 0;
    // Compares bit patterns, which is stricter than ==: 0.0 and -0.0 count as different.
    for (size_t i = 0; i < heard.size(); ++i) differing += std::memcmp(&heard[i], &expected[i], sizeof(float)) != 0;
    EXPECT_EQ(differing, 0u) << "of " << heard.size() << " samples";
    // Two silent outputs would match as well, so this shows that there was something to compare.
    EXPECT_GT(*std::max_element(heard.begin(), heard.end()), 0.1f) << "the songs sound";
  }
}

// The small General MIDI SoundFont, which is always there: a single piano
// note keeps the presets of program 0 and a few samples, far fewer than
// the whole SoundFont holds.
TEST(TrimmedSoundFontTest, ASongKeepsLittleOfTheSoundFont) {
  const std::string path = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  std::ifstream in(path, std::ios::binary);
  const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(file.empty());
  SoundFontSamples samples;
  std::string error;
  ASSERT_TRUE(samples.Read(ReaderOf(file), file.size(), &error)) << error;
  MidiSong song;
  song.events = {Note(0, 60, 100)};
  const SoundFontSamples::Trim trim = samples.TrimFor(NotesOf(song));
  const auto kept = [](const std::vector<bool>& flags) { return std::count(flags.begin(), flags.end(), true); };
  EXPECT_GE(kept(trim.samples), 1);
  // At most one in twenty, or 5%, of the samples may stay; the presets are held to the same share.
  EXPECT_LE(kept(trim.samples) * 20, static_cast<long>(trim.samples.size()));
  EXPECT_LE(kept(trim.presets) * 20, static_cast<long>(trim.presets.size()));
  // Measured against a trim that keeps everything: the preset data must fall below a quarter of
  // that size.
  EXPECT_LT(samples.HydraFor(trim).size() * 4, samples.HydraFor(samples.Everything()).size());
}

}  // namespace
