// The music as heard: the bundled songs rendered through the synthesizer
// with the General MIDI SoundFonts, for their loudness, their peaks, their
// DC offset and the change from one song to the next.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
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

constexpr const char* kSongs[] = {"m_op", "m_menu", "m_normal", "m_ba", "m_room", "m_ed"};
constexpr int kBlock = 735;  // a step's worth, as the game renders
constexpr int kExcerptSeconds = 10;

std::string SongPath(const std::string& name) { return std::string(LIRAE_SOURCE_DIR "/demo/midi/") + name + ".mid"; }

std::shared_ptr<const MidiSong> LoadSong(const std::string& name) {
  std::ifstream in(SongPath(name), std::ios::binary);
  const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto song = std::make_shared<MidiSong>();
  std::string error;
  EXPECT_TRUE(ReadMidiFile(data, kAudioSampleRate, song.get(), &error)) << name << ": " << error;
  return song;
}

// The small SoundFont the engine installs, and the large one when present.
std::vector<std::string> SoundFonts() {
  std::vector<std::string> found;
  for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"}) {
    if (access(path, R_OK) == 0) found.push_back(path);
  }
  return found;
}

std::unique_ptr<FluidSynthesizer> Synth(const std::string& soundFont) {
  std::string error;
  auto synth = FluidSynthesizer::Create(soundFont, kAudioSampleRate, &error);
  EXPECT_NE(synth, nullptr) << error;
  return synth;
}

// Appends frames of the sequencer's output, a step's worth at a time.
void RenderInto(MidiSequencer& sequencer, MidiSink& sink, int frames, std::vector<float>& out) {
  for (int done = 0; done < frames; done += kBlock) {
    const int run = std::min(kBlock, frames - done);
    const size_t start = out.size();
    out.resize(start + 2 * static_cast<size_t>(run));
    sequencer.Render(sink, out.data() + start, run);
  }
}

struct Level {
  double rmsDb = 0;
  double peakDb = 0;
  double mean[2] = {0, 0};
};

Level Measure(const std::vector<float>& stereo) {
  double sumSquares = 0;
  double peak = 0;
  double sums[2] = {0, 0};
  for (size_t i = 0; i < stereo.size(); ++i) {
    sumSquares += double{stereo[i]} * stereo[i];
    peak = std::max(peak, std::fabs(double{stereo[i]}));
    sums[i % 2] += stereo[i];
  }
  const double frames = static_cast<double>(stereo.size() / 2);
  return {10 * std::log10(sumSquares / static_cast<double>(stereo.size())),
          20 * std::log10(peak),
          {sums[0] / frames, sums[1] / frames}};
}

std::vector<float> RenderExcerpt(const std::string& soundFont, const std::string& song) {
  auto synth = Synth(soundFont);
  std::vector<float> out;
  if (!synth) return out;
  MidiSequencer sequencer;
  sequencer.Start(*synth, LoadSong(song), 0);
  RenderInto(sequencer, *synth, kExcerptSeconds * kAudioSampleRate, out);
  return out;
}

// The largest change from one sample to the next in frames [from, to).
float LargestStep(const std::vector<float>& stereo, size_t from, size_t to) {
  float largest = 0;
  for (size_t frame = std::max<size_t>(from, 1); frame < to && 2 * frame + 1 < stereo.size(); ++frame) {
    for (size_t channel = 0; channel < 2; ++channel) {
      largest = std::max(largest, std::fabs(stereo[2 * frame + channel] - stereo[2 * frame + channel - 2]));
    }
  }
  return largest;
}

TEST(MusicOutputTest, EverySongPlaysNearMinus18DbfsWithoutClipping) {
  constexpr double kTarget = -18;
  constexpr double kSpread = 6;  // the songs differ in arrangement; one gain serves them all
  for (const std::string& soundFont : SoundFonts()) {
    for (const char* song : kSongs) {
      SCOPED_TRACE(soundFont + " " + song);
      const Level level = Measure(RenderExcerpt(soundFont, song));
      EXPECT_NEAR(level.rmsDb, kTarget, kSpread);
      EXPECT_LT(level.peakDb, -1.0);  // a decibel of room below full scale
    }
  }
}

// The large SoundFont's warm pad, the title song's first instrument, carries
// a DC offset of its own; none reaches the output.
TEST(MusicOutputTest, TheTitleSongHasNoDcOffset) {
  for (const std::string& soundFont : SoundFonts()) {
    SCOPED_TRACE(soundFont);
    const Level level = Measure(RenderExcerpt(soundFont, "m_menu"));
    EXPECT_LT(std::fabs(level.mean[0]), 0.001);
    EXPECT_LT(std::fabs(level.mean[1]), 0.001);
  }
}

// The opening's song stopped mid-phrase and the title's started at once, as
// the game changes them: the old song fades out in a few milliseconds with
// no step larger than its own, and does not sound on in the new one.
TEST(MusicOutputTest, ASongChangeFadesWithoutAClick) {
  const std::string soundFont = SoundFonts().at(0);
  auto synth = Synth(soundFont);
  ASSERT_NE(synth, nullptr);
  MidiSequencer sequencer;
  std::vector<float> out;
  sequencer.Start(*synth, LoadSong("m_op"), 0);
  RenderInto(sequencer, *synth, 3 * kAudioSampleRate, out);
  const size_t change = out.size() / 2;
  const float ownStep = LargestStep(out, change - kAudioSampleRate / 2, change);
  ASSERT_GT(Measure(std::vector<float>(out.end() - 2 * kBlock, out.end())).rmsDb, -40) << "the song sounds";
  sequencer.Stop(*synth);
  sequencer.Start(*synth, std::make_shared<MidiSong>(), 0);  // a silent song shows what is left of the old one
  RenderInto(sequencer, *synth, kAudioSampleRate / 2, out);
  EXPECT_LE(LargestStep(out, change - kBlock, out.size() / 2), ownStep);
  const size_t fadeEnd = change + kAudioSampleRate / 100;  // 10 ms on
  float left = 0;
  for (size_t i = 2 * fadeEnd; i < out.size(); ++i) left = std::max(left, std::fabs(out[i]));
  EXPECT_EQ(left, 0.0f);
}

// A reset leaves each channel on its default program (the piano, the drum
// channel's standard kit) until a program change: a note sounds the same
// whether that default was chosen at the reset or by an explicit change, also
// after a bank select without a program change, and after a second reset.
std::vector<float> PlayNote(FluidSynthesizer& synth, const std::vector<MidiEvent>& before, int channel, int key) {
  for (const MidiEvent& event : before) synth.Send(event);
  const uint8_t channelBits = static_cast<uint8_t>(channel);
  synth.Send(MidiEvent{0, static_cast<uint8_t>(0x90 | channelBits), static_cast<uint8_t>(key), 100});
  std::vector<float> out(2 * static_cast<size_t>(kAudioSampleRate / 10));
  synth.Render(out.data(), kAudioSampleRate / 10);
  synth.Send(MidiEvent{0, static_cast<uint8_t>(0x80 | channelBits), static_cast<uint8_t>(key), 0});
  return out;
}

TEST(MusicOutputTest, TheResetsDefaultProgramPlaysUntilAProgramChange) {
  constexpr uint8_t kProgram = 0xC0;
  constexpr uint8_t kControl = 0xB0;
  struct Case {
    const char* name;
    int channel;
    int key;
    std::vector<MidiEvent> before;
    std::vector<MidiEvent> explicitBefore;
  };
  const Case cases[] = {
      {"melodic", 0, 60, {}, {{0, kProgram, 0, 0}}},
      {"drums", 9, 36, {}, {{0, kProgram | 9, 0, 0}}},
      {"bank select only", 2, 64, {{0, kControl | 2, 0, 8}}, {{0, kProgram | 2, 0, 0}, {0, kControl | 2, 0, 8}}},
  };
  for (const std::string& soundFont : SoundFonts()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(soundFont + " " + c.name);
      auto lazy = Synth(soundFont);
      auto chosen = Synth(soundFont);
      ASSERT_TRUE(lazy && chosen);
      lazy->Reset();
      chosen->Reset();
      const std::vector<float> heard = PlayNote(*lazy, c.before, c.channel, c.key);
      EXPECT_GT(Measure(heard).rmsDb, -60) << "the note sounds";
      EXPECT_EQ(heard, PlayNote(*chosen, c.explicitBefore, c.channel, c.key));
      // Strings, then a reset: the default again.
      lazy->Reset();
      chosen->Reset();
      PlayNote(*lazy, {{0, static_cast<uint8_t>(kProgram | c.channel), 48, 0}}, c.channel, c.key);
      PlayNote(*chosen, {{0, static_cast<uint8_t>(kProgram | c.channel), 48, 0}}, c.channel, c.key);
      lazy->Reset();
      chosen->Reset();
      EXPECT_EQ(PlayNote(*lazy, c.before, c.channel, c.key), PlayNote(*chosen, c.explicitBefore, c.channel, c.key));
    }
  }
}

TEST(MusicOutputTest, TheVolumeScalesTheEnginesLevel) {
  const std::string soundFont = SoundFonts().at(0);
  const Level full = Measure(RenderExcerpt(soundFont, "m_room"));
  SetMusicVolume(50);
  const Level half = Measure(RenderExcerpt(soundFont, "m_room"));
  SetMusicVolume(0);
  const Level none = Measure(RenderExcerpt(soundFont, "m_room"));
  SetMusicVolume(100);
  EXPECT_NEAR(half.rmsDb, full.rmsDb - 6.02, 0.05);
  EXPECT_TRUE(std::isinf(none.rmsDb));
}

}  // namespace
