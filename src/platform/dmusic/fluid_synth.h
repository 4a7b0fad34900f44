// The General MIDI synthesizer under the music: FluidSynth with a SoundFont,
// rendering into buffers that the host's audio device pulls (no FluidSynth
// audio driver).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dmusic/midi_sequencer.h"
#include "platform/dmusic/soundfont_samples.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;

class FluidSynthesizer final : public MidiSink {
 public:
  // Null, with the reason in error, when the SoundFont cannot be loaded.
  static std::unique_ptr<FluidSynthesizer> Create(const std::string& soundFontPath, int sampleRate, std::string* error);
  ~FluidSynthesizer() override;

  void PrepareFor(const std::shared_ptr<const MidiSong>& song) override;
  void Send(const MidiEvent& event) override;
  void AllSoundsOff() override;
  void Reset() override;
  void Render(float* stereo, int frames) override;
  bool Fading() const override { return fadeTailPlayed_ < fadeTail_.size(); }
  void DropFade() override;

 private:
  FluidSynthesizer(_fluid_hashtable_t* settings, _fluid_synth_t* synth) : settings_(settings), synth_(synth) {}
  void ReadSamples(const std::string& soundFontPath);
  int LoadBeforeAnySong();
  void FitSamplesTo(SoundFontSamples::Trim trim);
  void UnloadRetired();
  void ResetWithoutPresets();
  void SelectDefaultPreset(int channel);
  void FadeOut();
  void RenderRaw(float* stereo, int frames);
  void OutputStage(float* stereo, int frames);

  _fluid_hashtable_t* settings_;
  _fluid_synth_t* synth_;
  bool muted_ = false;
  int soundFontId_ = -1;
  std::string soundFontPath_;
  // The SoundFont's samples and zones; null when the file could not be
  // followed, and then it is loaded whole.
  std::unique_ptr<SoundFontSamples> samples_;
  // What the loaded SoundFont holds of the file.
  SoundFontSamples::Trim loadedTrim_;
  // A note has been struck since it was loaded: voices may use it.
  bool sounded_ = false;
  // Fitted to a song, or to the whole SoundFont.
  bool fitted_ = false;
  // The notes of the song about to start, when it said.
  std::optional<SongNotes> nextNotes_;
  // The SoundFonts loaded for earlier songs, out of every channel's reach,
  // unloaded once their last voices have been rendered out.
  std::vector<int> retired_;
  int rendersSinceRetiring_ = 0;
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
// when it is set, else the General MIDI SoundFonts Debian installs under
// root ("" for the machine's own): the SF3 default, then the SF2 ones.
std::vector<std::string> SoundFontCandidates(const std::string& root = "");

// The synthesizer of the first of candidates that loads, with its path in
// loaded; null, with one line on stderr saying why, when none loads.
std::unique_ptr<FluidSynthesizer> LoadFirstSoundFont(const std::vector<std::string>& candidates, std::string* loaded);

// A synthesizer of the first of candidates that loads, which loads on a
// thread of its own, off the way to the first frame; the first render
// waits for it. Null when no candidate can be read (music is silent; one
// line on stderr says why, as it does when none loads). Never destroyed.
MidiSink* MakeSynthesizer(const std::vector<std::string>& candidates);

// The process's one synthesizer, made on first use from SoundFontCandidates().
MidiSink* SharedSynthesizer();
