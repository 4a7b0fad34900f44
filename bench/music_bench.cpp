// What the background music costs: synthesizing one second of a typical
// multi-channel song (and of silence, and of a hostile song of stacked
// notes) in the steps the hosts pull, as a fraction of one second of one
// core and as a multiple of a plain copy of one 640x480 32-bit frame
// measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "base/game_numbers.h"
#include "platform/dmusic/fluid_synth.h"
#include "platform/dmusic/midi_sequencer.h"
#include "support/midi_builder.h"

namespace {

constexpr int kStepFrames = 735;  // one step at 60 steps a second
constexpr size_t kFramePixels = 640 * 480;

// Eight channels over four bars: drums in eighths, bass, three-note piano
// chords, a four-note string pad, a melody and a counter-melody, sixteen
// notes at a time at most.
Bytes TypicalSong() {
  TrackBuilder tempo;
  tempo.Tempo(0, 500000).End(16 * kDivision);
  std::vector<TrackBuilder> tracks{tempo};
  const int roots[4] = {48, 53, 55, 48};
  auto part = [&](int channel, int program, int notesPerBar, std::vector<int> chord) {
    TrackBuilder track;
    if (channel != 9) track.Program(0, channel, program);
    const uint32_t length = 4 * kDivision / static_cast<uint32_t>(notesPerBar);
    for (int bar = 0; bar < 4; ++bar) {
      for (int note = 0; note < notesPerBar; ++note) {
        const int key = channel == 9 ? 0 : roots[bar];
        for (int offset : chord) track.NoteOn(0, channel, key + offset, 90);
        for (size_t i = 0; i < chord.size(); ++i) track.NoteOff(i == 0 ? length : 0, channel, key + chord[i]);
      }
    }
    tracks.push_back(track.End());
  };
  part(9, 0, 8, {36, 42});  // kick and closed hi-hat
  part(1, 33, 8, {-12});    // finger bass
  part(2, 0, 4, {12, 16, 19});
  part(3, 48, 1, {0, 7, 12, 16});
  part(4, 73, 8, {24});  // flute
  part(5, 40, 4, {19});  // violin
  part(6, 11, 2, {28});  // vibraphone
  part(7, 24, 4, {7, 12});
  return MidiFile(1, kDivision, tracks);
}

// A hostile song: 300 stacked notes started and ended on every tick, some
// 115,000 events a second, for two minutes. The sequencer's event budget
// keeps its cost near the typical song's.
Bytes StackedNotes() {
  constexpr uint16_t kTicksPerQuarter = 96;
  TrackBuilder track;
  for (int tick = 0; tick < kTicksPerQuarter / 4; ++tick) {
    for (int i = 0; i < 300; ++i) track.NoteOn(i == 0 && tick > 0 ? 1 : 0, i % 16, i % 128);
    for (int i = 0; i < 300; ++i) track.NoteOff(0, i % 16, i % 128);
  }
  return MidiFile(0, kTicksPerQuarter, {track.End(1)});
}

std::shared_ptr<const MidiSong> Song(const Bytes& bytes) {
  auto song = std::make_shared<MidiSong>();
  std::string error;
  ReadMidiFile(bytes, 44100, song.get(), &error);
  return song;
}

// Seconds for one frame copy, the best of many, measured once.
double FrameCopySeconds() {
  static const double seconds = [] {
    std::vector<uint32_t> from(kFramePixels, 0x123456), to(kFramePixels);
    double best = 1.0;
    for (int i = 0; i < 200; ++i) {
      const auto start = std::chrono::steady_clock::now();
      std::memcpy(to.data(), from.data(), kFramePixels * sizeof(uint32_t));
      benchmark::ClobberMemory();
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
  }();
  return seconds;
}

void FrameCopy(benchmark::State& state) {
  std::vector<uint32_t> from(kFramePixels, 0x123456), to(kFramePixels);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kFramePixels * sizeof(uint32_t));
    benchmark::ClobberMemory();
  }
}

void RenderSeconds(benchmark::State& state, std::shared_ptr<const MidiSong> song) {
  MidiSink* synth = SharedSynthesizer();
  if (synth == nullptr) {
    state.SkipWithError("no SoundFont");
    return;
  }
  synth->AllSoundsOff();  // nothing left from an earlier benchmark
  synth->Reset();
  MidiSequencer sequencer;
  if (song) sequencer.Start(*synth, std::move(song), 1024);
  std::vector<float> buffer(2 * kStepFrames);
  // The whole process's CPU time: the synthesizer may use helper threads.
  const std::clock_t start = std::clock();
  for (auto _ : state) {
    for (int step = 0; step < kDefaultStepsPerSecond; ++step) sequencer.Render(*synth, buffer.data(), kStepFrames);
    benchmark::DoNotOptimize(buffer.data());
  }
  const double perSecond = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / state.iterations();
  state.counters["core_fraction"] = perSecond;
  state.counters["step_x_frame_copy"] = perSecond / kDefaultStepsPerSecond / FrameCopySeconds();
}

void OneSecondOfTypicalSong(benchmark::State& state) { RenderSeconds(state, Song(TypicalSong())); }

void OneSecondOfSilence(benchmark::State& state) { RenderSeconds(state, nullptr); }

void OneSecondOfStackedNotes(benchmark::State& state) { RenderSeconds(state, Song(StackedNotes())); }

}  // namespace

BENCHMARK(FrameCopy);
BENCHMARK(OneSecondOfTypicalSong)->Unit(benchmark::kMillisecond);
BENCHMARK(OneSecondOfSilence)->Unit(benchmark::kMillisecond);
BENCHMARK(OneSecondOfStackedNotes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
