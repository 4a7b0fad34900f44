// Arbitrary bytes as a MIDI file: refused with a reason, or read into a
// segment whose events are in time order within the song and then played
// through the sequencer, repeats and all, without a synthesizer.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/dmusic/direct_music_segment.h"
#include "platform/dmusic/midi_sequencer.h"

namespace {

class CheckingSink : public MidiSink {
 public:
  void Send(const MidiEvent& event) override {
    if (event.status < 0x80 || event.status > 0xEF || event.data1 > 127 || event.data2 > 127) __builtin_trap();
  }
  void AllSoundsOff() override {}
  void Reset() override {}
  void Render(float*, int) override {}
};

void CheckSong(const MidiSong& song) {
  uint64_t previous = 0;
  for (const MidiEvent& event : song.events) {
    if (event.frame < previous || event.frame > song.lengthFrames) __builtin_trap();
    previous = event.frame;
  }
  if (song.lengthFrames > kMaxSongFrames) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IDirectMusicSegment2* segment = nullptr;
  std::string error;
  const HRESULT result = CreateMidiSegment(std::span<const uint8_t>(data, size), &segment, &error);
  if (FAILED(result)) {
    if (segment != nullptr || error.empty()) __builtin_trap();
    return 0;
  }
  auto* midi = static_cast<MidiSegment*>(segment);
  CheckSong(*midi->Song());
  CheckingSink sink;
  MidiSequencer sequencer;
  float buffer[2 * 735];
  sequencer.Start(sink, midi->Song(), 3);
  for (int step = 0; step < 8; ++step) sequencer.Render(sink, buffer, 735);
  sequencer.Skip(midi->Song()->lengthFrames);
  sequencer.Render(sink, buffer, 735);
  sequencer.Stop(sink);
  segment->Release();
  return 0;
}
