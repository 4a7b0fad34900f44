#include "platform/dmusic/fluid_synth.h"

#include <dlfcn.h>
#include <fluidsynth.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/dmusic/deferred_sink.h"
#include "platform/host.h"

namespace {

// Enough voices for six GM songs; fewer than the default keeps memory small.
constexpr int kPolyphony = 128;
// FluidSynth's default gain leaves a small song near -27 dB; this brings it
// to a usual background level with room for a full arrangement.
constexpr double kGain = 0.5;

// Our own stderr line explains a failure; FluidSynth's chatter would only
// add noise to every run.
void QuietFluidLog() {
  for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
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
  if (access(soundFontPath.c_str(), R_OK) != 0) {
    *error = "no SoundFont at " + soundFontPath;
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
  if (fluid_synth_sfload(synth, soundFontPath.c_str(), 1) == FLUID_FAILED) {
    *error = "the SoundFont " + soundFontPath + " could not be loaded";
    return nullptr;
  }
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
      fluid_synth_noteon(synth_, channel, event.data1, event.data2);
      break;
    case 0xA0:
      fluid_synth_key_pressure(synth_, channel, event.data1, event.data2);
      break;
    case 0xB0:
      fluid_synth_cc(synth_, channel, event.data1, event.data2);
      break;
    case 0xC0:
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

// The synthesizer fades its voices out over the next block or so; stopping
// means silence on the very next frame, so the output stays muted until
// the next song starts while the fade dies away unheard.
void FluidSynthesizer::AllSoundsOff() {
  fluid_synth_all_sounds_off(synth_, -1);
  muted_ = true;
}

void FluidSynthesizer::Reset() {
  fluid_synth_system_reset(synth_);
  muted_ = false;
}

void FluidSynthesizer::Render(float* stereo, int frames) {
  fluid_synth_write_float(synth_, frames, stereo, 0, 2, stereo, 1, 2);
  if (muted_) std::fill(stereo, stereo + 2 * frames, 0.0f);
}

std::vector<std::string> SoundFontCandidates() {
  const char* chosen = std::getenv("LIRAE_SOUNDFONT");
  if (chosen != nullptr && *chosen != '\0') return {chosen};
  return {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
          "/usr/share/sounds/sf2/FluidR3_GM.sf2"};
}

namespace {

// The first candidate that loads, or null with one line on stderr.
MidiSink* LoadFirstCandidate() {
  std::string reason;
  for (const std::string& path : SoundFontCandidates()) {
    if (access(path.c_str(), R_OK) != 0) continue;
    if (MidiSink* made = FluidSynthesizer::Create(path, kAudioSampleRate, &reason).release()) return made;
  }
  std::fprintf(stderr, "lirae: music is silent: %s\n", reason.c_str());
  return nullptr;
}

bool AnyCandidateReadable(std::string* looked) {
  for (const std::string& path : SoundFontCandidates()) {
    if (access(path.c_str(), R_OK) == 0) return true;
    *looked += (looked->empty() ? "" : ", ") + path;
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
// while the program ends, and the device may render until then. The
// SoundFont loads on its own thread, off the way to the first frame.
MidiSink* SharedSynthesizer() {
  static MidiSink* shared = [] () -> MidiSink* {
    std::string looked;
    if (AnyCandidateReadable(&looked)) return new DeferredSink(LoadFirstCandidate);
    std::fprintf(stderr,
                 "lirae: music is silent: no readable SoundFont (looked for %s; LIRAE_SOUNDFONT may name one)\n",
                 looked.c_str());
    return nullptr;
  }();
  static AwaitAtExit awaitAtExit{shared};
  return shared;
}
