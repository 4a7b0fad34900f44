// The General MIDI synthesizer under the music: FluidSynth with a SoundFont,
// rendering into buffers that the host's audio device pulls (no FluidSynth
// audio driver).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/dmusic/midi_sequencer.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;

class FluidSynthesizer final : public MidiSink {
 public:
  // Null, with the reason in error, when the SoundFont cannot be loaded.
  static std::unique_ptr<FluidSynthesizer> Create(const std::string& soundFontPath, int sampleRate, std::string* error);
  ~FluidSynthesizer() override;

  void Send(const MidiEvent& event) override;
  void AllSoundsOff() override;
  void Reset() override;
  void Render(float* stereo, int frames) override;
  bool Fading() const override { return fadeTailPlayed_ < fadeTail_.size(); }
  void DropFade() override;

 private:
  FluidSynthesizer(_fluid_hashtable_t* settings, _fluid_synth_t* synth) : settings_(settings), synth_(synth) {}
  void ResetWithoutPresets();
  void SelectDefaultPreset(int channel);
  void FadeOut();
  void RenderRaw(float* stereo, int frames);
  void OutputStage(float* stereo, int frames);

  _fluid_hashtable_t* settings_;
  _fluid_synth_t* synth_;
  bool muted_ = false;
  int soundFontId_ = -1;
  // Channels still on the reset's default preset, which is selected (and
  // its samples read) only when the channel's first note sounds.
  std::array<bool, 16> defaultPending_{};
  // The last few milliseconds of a stopped song, faded to silence, played
  // before anything rendered after the stop.
  std::vector<float> fadeTail_;
  size_t fadeTailPlayed_ = 0;  // samples
  // The DC blocker's last input and output, per channel.
  std::array<float, 2> lastIn_{};
  std::array<float, 2> lastOut_{};
};

// Where the SoundFont is looked for: the file that LIRAE_SOUNDFONT names
// when it is set, else the usual General MIDI paths in order.
std::vector<std::string> SoundFontCandidates();

// The process's one synthesizer, made on first use from the first
// candidate that loads; the SoundFont loads on a thread of its own and the
// first render waits for it. Null when no candidate can be read (music is
// silent; one line on stderr says why, as it does when none loads).
MidiSink* SharedSynthesizer();
