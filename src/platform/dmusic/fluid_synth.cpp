#include "platform/dmusic/fluid_synth.h"

#include <dlfcn.h>
#include <fluidsynth.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/dmusic.h"
#include "platform/dmusic/deferred_sink.h"
#include "platform/host.h"
#include "platform/services.h"

namespace {

// The largest General MIDI SoundFonts are some 150 MB; anything past this
// is no SoundFont.
constexpr uint64_t kMaxSoundFontBytes = uint64_t{1} << 30;
// Enough voices for six GM songs; fewer than the default keeps memory small.
constexpr int kPolyphony = 128;
// Measured on the six bundled songs with the General MIDI SoundFont: 0.5
// left them at -26 to -35 dBFS RMS; 2.0 (+12 dB) puts their middle near
// -18 dBFS, as loud as other programs' sound on a desktop, with the
// loudest peak still 2 dB below full scale.
constexpr double kGain = 2.0;
// A stopped song fades to silence over 5 ms instead of stopping on a
// sample: a step in the output is heard as a click.
constexpr int kFadeFrames = kAudioSampleRate / 200;
// A one-pole high-pass at about 5 Hz: some SoundFont samples (the warm pad
// of the large General MIDI font) carry a DC offset, which only costs
// headroom and clicks when it starts and stops.
constexpr float kDcBlockPole = 1.0f - 2.0f * 3.14159265f * 5.0f / kAudioSampleRate;

// Further than any bank a song can select (14 bits), so a reset finds no
// preset.
constexpr int kBanksOutOfReach = 1 << 15;
constexpr int kDrumChannel = 9;
constexpr int kDrumBank = 128;

std::atomic<int> g_musicVolume{100};

// Our own stderr line explains a failure; FluidSynth's chatter would only
// add noise to every run. Its DLS loader's library logs through GLib,
// which FluidSynth brings: looked up at run time, as nothing else of ours
// uses it.
void QuietFluidLog() {
  for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
  using GLogFunc = void (*)(const char*, int, const char*, void*);
  using SetDefaultHandler = GLogFunc (*)(GLogFunc, void*);
  if (auto set = reinterpret_cast<SetDefaultHandler>(dlsym(RTLD_DEFAULT, "g_log_set_default_handler"))) {
    set([](const char*, int, const char*, void*) {}, nullptr);
  }
}

// FluidSynth loads the SoundFont's samples with OpenMP when it was built
// with it: a pool of one thread a core, which spin-waits after the load and
// on a busy machine makes start-up slower, not faster. One thread loads a
// small SoundFont in a few milliseconds. Looked up at run time, so a build
// without OpenMP needs nothing.
void LoadOnOneThread() {
  using SetThreads = void (*)(int);
  if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) set(1);
}

}  // namespace

std::unique_ptr<FluidSynthesizer> FluidSynthesizer::Create(const std::string& soundFontPath, int sampleRate,
                                                           std::string* error) {
  QuietFluidLog();
  std::string why;
  if (!IsReadableDataFile(soundFontPath, kMaxSoundFontBytes, &why)) {
    *error = "no SoundFont at " + soundFontPath + " (" + why + ")";
    return nullptr;
  }
  // Checked first: any other file goes to the DLS loader, whose library
  // prints its own complaints on stderr.
  if (!fluid_is_soundfont(soundFontPath.c_str())) {
    *error = soundFontPath + " is not a SoundFont (SF2 or SF3)";
    return nullptr;
  }
  fluid_settings_t* settings = new_fluid_settings();
  if (settings == nullptr) {
    *error = "FluidSynth settings could not be made";
    return nullptr;
  }
  fluid_settings_setnum(settings, "synth.sample-rate", sampleRate);
  fluid_settings_setint(settings, "synth.polyphony", kPolyphony);
  fluid_settings_setnum(settings, "synth.gain", kGain);
  fluid_settings_setint(settings, "synth.cpu-cores", 1);
  // Only the samples of the presets that play are read, so memory follows
  // the songs, not the SoundFont's size. The output then differs from a
  // whole-file load in a few samples a note, at most 340 in 32768: too
  // little to hear. Locking the samples in memory would stall the other
  // threads' page faults while they load.
  fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
  fluid_settings_setint(settings, "synth.lock-memory", 0);
  // Reverb and chorus would cost CPU on every frame, even in silence, which
  // the game spends mostly waiting on a line.
  fluid_settings_setint(settings, "synth.reverb.active", 0);
  fluid_settings_setint(settings, "synth.chorus.active", 0);
  fluid_synth_t* synth = new_fluid_synth(settings);
  if (synth == nullptr) {
    delete_fluid_settings(settings);
    *error = "the FluidSynth synthesizer could not be made";
    return nullptr;
  }
  std::unique_ptr<FluidSynthesizer> result(new FluidSynthesizer(settings, synth));
  LoadOnOneThread();
  result->soundFontId_ = fluid_synth_sfload(synth, soundFontPath.c_str(), 0);
  if (result->soundFontId_ == FLUID_FAILED) {
    *error = "the SoundFont " + soundFontPath + " could not be loaded";
    return nullptr;
  }
  result->defaultPending_.fill(true);
  return result;
}

FluidSynthesizer::~FluidSynthesizer() {
  delete_fluid_synth(synth_);
  delete_fluid_settings(settings_);
}

void FluidSynthesizer::Send(const MidiEvent& event) {
  const int channel = event.status & 0x0F;
  switch (event.status & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(synth_, channel, event.data1);
      break;
    case 0x90:
      if (event.data2 != 0 && defaultPending_[channel]) SelectDefaultPreset(channel);
      fluid_synth_noteon(synth_, channel, event.data1, event.data2);
      break;
    case 0xA0:
      fluid_synth_key_pressure(synth_, channel, event.data1, event.data2);
      break;
    case 0xB0:
      fluid_synth_cc(synth_, channel, event.data1, event.data2);
      break;
    case 0xC0:
      defaultPending_[channel] = false;
      fluid_synth_program_change(synth_, channel, event.data1);
      break;
    case 0xD0:
      fluid_synth_channel_pressure(synth_, channel, event.data1);
      break;
    case 0xE0:
      fluid_synth_pitch_bend(synth_, channel, event.data2 << 7 | event.data1);
      break;
    default:
      break;
  }
}

// The next few milliseconds of the song are rendered now and faded out,
// to be played first; then every voice ends. The synthesizer still
// renders the rest of its current block from them (and a reset would only
// release them), so that is rendered here too and dropped unheard: nothing
// of this song may sound in the next.
void FluidSynthesizer::AllSoundsOff() {
  if (!muted_) FadeOut();
  fluid_synth_all_sounds_off(synth_, -1);
  std::vector<float> unheard(2 * static_cast<size_t>(kFadeFrames));
  RenderRaw(unheard.data(), kFadeFrames);
  muted_ = true;
}

// The fade comes after the DC blocker, whose memory of the song then goes
// too: the output reaches exact silence and stays there.
void FluidSynthesizer::FadeOut() {
  std::vector<float> tail(2 * static_cast<size_t>(kFadeFrames));
  RenderRaw(tail.data(), kFadeFrames);
  OutputStage(tail.data(), kFadeFrames);
  for (int frame = 0; frame < kFadeFrames; ++frame) {
    const float level = static_cast<float>(kFadeFrames - 1 - frame) / kFadeFrames;
    tail[2 * frame] *= level;
    tail[2 * frame + 1] *= level;
  }
  lastIn_ = {};
  lastOut_ = {};
  // Whatever of an earlier fade is still unplayed goes first.
  fadeTail_.erase(fadeTail_.begin(), fadeTail_.begin() + static_cast<ptrdiff_t>(fadeTailPlayed_));
  fadeTail_.insert(fadeTail_.end(), tail.begin(), tail.end());
  fadeTailPlayed_ = 0;
}

void FluidSynthesizer::DropFade() {
  fadeTail_.clear();
  fadeTailPlayed_ = 0;
}

void FluidSynthesizer::Reset() {
  ResetWithoutPresets();
  muted_ = false;
}

// A reset selects the grand piano on every melodic channel and the standard
// kit on the drum channel, and reads their samples (18 MB with the large
// General MIDI font), though a song mostly chooses its own programs before
// its first note. So the reset finds no preset (the SoundFont's banks are
// moved out of reach meanwhile) and each channel takes its default when its
// first note comes: the same preset, so the same sound.
void FluidSynthesizer::ResetWithoutPresets() {
  fluid_synth_set_bank_offset(synth_, soundFontId_, kBanksOutOfReach);
  fluid_synth_system_reset(synth_);
  fluid_synth_set_bank_offset(synth_, soundFontId_, 0);
  defaultPending_.fill(true);
}

// The reset's choice, whatever bank the song selected since; the bank it
// selected stays for its next program change.
void FluidSynthesizer::SelectDefaultPreset(int channel) {
  defaultPending_[channel] = false;
  const int defaultBank = channel == kDrumChannel ? kDrumBank : 0;
  int soundFont = 0;
  int bank = defaultBank;
  int program = 0;
  fluid_synth_get_program(synth_, channel, &soundFont, &bank, &program);
  fluid_synth_program_select(synth_, channel, soundFontId_, defaultBank, 0);
  fluid_synth_bank_select(synth_, channel, bank);
}

void FluidSynthesizer::Render(float* stereo, int frames) {
  const size_t fromTail = std::min(fadeTail_.size() - fadeTailPlayed_, 2 * static_cast<size_t>(frames));
  std::copy_n(fadeTail_.begin() + static_cast<ptrdiff_t>(fadeTailPlayed_), fromTail, stereo);
  fadeTailPlayed_ += fromTail;
  if (!Fading()) DropFade();
  const int rest = frames - static_cast<int>(fromTail / 2);
  if (rest == 0) return;
  float* out = stereo + fromTail;
  RenderRaw(out, rest);
  if (muted_) std::fill(out, out + 2 * rest, 0.0f);
  OutputStage(out, rest);
}

void FluidSynthesizer::RenderRaw(float* stereo, int frames) {
  fluid_synth_write_float(synth_, frames, stereo, 0, 2, stereo, 1, 2);
}

// The DC blocker, then the player's volume.
void FluidSynthesizer::OutputStage(float* stereo, int frames) {
  const float volume = static_cast<float>(g_musicVolume.load(std::memory_order_relaxed)) / 100.0f;
  for (int frame = 0; frame < frames; ++frame) {
    for (int channel = 0; channel < 2; ++channel) {
      float& sample = stereo[2 * frame + channel];
      const float out = sample - lastIn_[channel] + kDcBlockPole * lastOut_[channel];
      lastIn_[channel] = sample;
      lastOut_[channel] = out;
      sample = out * volume;
    }
  }
}

void SetMusicVolume(int percent) { g_musicVolume.store(std::clamp(percent, 0, 200), std::memory_order_relaxed); }

std::vector<std::string> SoundFontCandidates(const std::string& root) {
  const char* chosen = std::getenv("LIRAE_SOUNDFONT");
  if (chosen != nullptr && *chosen != '\0') return {chosen};
  // Every General MIDI SoundFont package sets the SF3 alternative, the SF3
  // ones only that one.
  return {root + "/usr/share/sounds/sf3/default-GM.sf3", root + "/usr/share/sounds/sf2/default-GM.sf2",
          root + "/usr/share/sounds/sf2/TimGM6mb.sf2", root + "/usr/share/sounds/sf2/FluidR3_GM.sf2"};
}

std::unique_ptr<FluidSynthesizer> LoadFirstSoundFont(const std::vector<std::string>& candidates, std::string* loaded) {
  std::string reason = "no SoundFont to load";
  for (const std::string& path : candidates) {
    std::string why;
    if (!IsReadableDataFile(path, kMaxSoundFontBytes, &why)) continue;
    if (auto made = FluidSynthesizer::Create(path, kAudioSampleRate, &reason)) {
      *loaded = path;
      return made;
    }
  }
  std::fprintf(stderr, "lirae: music is silent: %s\n", reason.c_str());
  return nullptr;
}

namespace {

bool AnyCandidateReadable(const std::vector<std::string>& candidates, std::string* looked) {
  for (const std::string& path : candidates) {
    std::string why;
    if (IsReadableDataFile(path, kMaxSoundFontBytes, &why)) return true;
    *looked += (looked->empty() ? "" : ", ") + path + ": " + why;
  }
  return false;
}

// Waits at exit for a load still running, so that it never runs into the
// library's teardown.
struct AwaitAtExit {
  MidiSink* sink;
  ~AwaitAtExit() {
    if (sink) sink->AwaitReady();
  }
};

}  // namespace

// Never destroyed: the game's static objects close the audio device only
// while the program ends, and the device may render until then.
MidiSink* MakeSynthesizer(const std::vector<std::string>& candidates) {
  std::string looked;
  if (!AnyCandidateReadable(candidates, &looked)) {
    std::fprintf(stderr,
                 "lirae: music is silent: no readable SoundFont (looked for %s; LIRAE_SOUNDFONT may name one)\n",
                 looked.c_str());
    return nullptr;
  }
  // The loading thread and the audio thread would each get an allocator
  // arena of their own, which keeps memory the other arenas could reuse
  // (1.4 MB of 39 with the small General MIDI font over the soak).
  mallopt(M_ARENA_MAX, 1);
  return new DeferredSink([candidates]() -> MidiSink* {
    std::string loaded;
    return LoadFirstSoundFont(candidates, &loaded).release();
  });
}

MidiSink* SharedSynthesizer() {
  static MidiSink* shared = MakeSynthesizer(SoundFontCandidates());
  static AwaitAtExit awaitAtExit{shared};
  return shared;
}
