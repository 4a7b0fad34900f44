#include "platform/dmusic/fluid_synth.h"

#include <dlfcn.h>
#include <fluidsynth.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// A song's notes reach only some of the SoundFont's presets and samples,
// and FluidSynth keeps all of its presets (12 MB for the large General
// MIDI font) and reads every sample of a preset a channel selects (11 MB
// for its grand piano). So each song gets the SoundFont loaded anew as
// far as the song can reach: FluidSynth's own loader reads the file
// through these callbacks, which end it with the song's trimmed preset
// data in place of the file's. Whatever a note reaches is read as before
// and sounds the same.
struct Trimmed {
  const char* path = nullptr;
  uint64_t hydraOffset = 0;
  const std::vector<uint8_t>* hydra = nullptr;
};
// Set only for a load on this thread: the file opened again later to read
// samples needs no trimming, as its preset data has been read by then.
thread_local Trimmed t_trimmed;

// FluidSynth reads the preset data a few bytes at a time: through the C
// library's buffer, as its own callbacks do.
struct OpenFile {
  FILE* stream = nullptr;
  uint64_t streamPosition = 0;
  Trimmed trimmed;
  uint64_t size = 0;  // as read
  uint64_t position = 0;
};

void* OpenTrimmed(const char* path) {
  FILE* stream = std::fopen(path, "rbe");
  if (stream == nullptr) return nullptr;
  auto* file = new OpenFile;
  file->stream = stream;
  if (t_trimmed.hydra != nullptr && std::strcmp(t_trimmed.path, path) == 0) {
    file->trimmed = t_trimmed;
    file->size = t_trimmed.hydraOffset + t_trimmed.hydra->size();
  } else {
    struct stat status {};
    file->size = fstat(fileno(stream), &status) == 0 ? static_cast<uint64_t>(status.st_size) : 0;
  }
  return file;
}

// The file's own bytes up to its preset data, but for the size in its
// header, then the trimmed preset data.
int ReadTrimmed(void* buffer, fluid_long_long_t count, void* handle) {
  auto* file = static_cast<OpenFile*>(handle);
  if (count < 0 || file->position + static_cast<uint64_t>(count) > file->size) return FLUID_FAILED;
  auto* out = static_cast<uint8_t*>(buffer);
  const uint64_t end = file->position + static_cast<uint64_t>(count);
  const Trimmed& trimmed = file->trimmed;
  const uint64_t ownEnd = trimmed.hydra == nullptr ? end : std::min(end, trimmed.hydraOffset);
  if (file->position < ownEnd) {
    const auto own = static_cast<size_t>(ownEnd - file->position);
    if (file->streamPosition != file->position &&
        fseeko(file->stream, static_cast<off_t>(file->position), SEEK_SET) != 0) {
      return FLUID_FAILED;
    }
    file->streamPosition = file->position;
    if (std::fread(out, 1, own, file->stream) != own) return FLUID_FAILED;
    file->streamPosition += own;
  }
  if (trimmed.hydra != nullptr) {
    uint8_t riffSize[4];
    const uint64_t riff = file->size - 8;
    for (int i = 0; i < 4; ++i) riffSize[i] = static_cast<uint8_t>(riff >> (8 * i));
    for (uint64_t at = std::max<uint64_t>(file->position, 4); at < std::min<uint64_t>(end, 8); ++at) {
      out[at - file->position] = riffSize[at - 4];
    }
    for (uint64_t at = std::max(file->position, trimmed.hydraOffset); at < end; ++at) {
      out[at - file->position] = (*trimmed.hydra)[at - trimmed.hydraOffset];
    }
  }
  file->position = end;
  return FLUID_OK;
}

int SeekTrimmed(void* handle, fluid_long_long_t offset, int origin) {
  auto* file = static_cast<OpenFile*>(handle);
  const auto from = static_cast<fluid_long_long_t>(origin == SEEK_CUR   ? file->position
                                                   : origin == SEEK_END ? file->size
                                                                        : 0);
  const fluid_long_long_t to = from + offset;
  if (to < 0 || static_cast<uint64_t>(to) > file->size) return FLUID_FAILED;
  file->position = static_cast<uint64_t>(to);
  return FLUID_OK;
}

fluid_long_long_t TellTrimmed(void* handle) {
  return static_cast<fluid_long_long_t>(static_cast<OpenFile*>(handle)->position);
}

int CloseTrimmed(void* handle) {
  auto* file = static_cast<OpenFile*>(handle);
  const int closed = std::fclose(file->stream);
  delete file;
  return closed == 0 ? FLUID_OK : FLUID_FAILED;
}

// Loads path, ending in hydra in place of its preset data (none: as it
// is); FluidSynth's id of it, or FLUID_FAILED.
int LoadSoundFont(fluid_synth_t* synth, const std::string& path, uint64_t hydraOffset,
                  const std::vector<uint8_t>* hydra) {
  t_trimmed = {path.c_str(), hydraOffset, hydra};
  const int id = fluid_synth_sfload(synth, path.c_str(), 0);
  t_trimmed = {};
  return id;
}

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
  fluid_sfloader_t* loader = new_fluid_defsfloader(settings);
  if (loader == nullptr) {
    *error = "the FluidSynth SoundFont loader could not be made";
    return nullptr;
  }
  fluid_sfloader_set_callbacks(loader, OpenTrimmed, ReadTrimmed, SeekTrimmed, TellTrimmed, CloseTrimmed);
  fluid_synth_add_sfloader(synth, loader);
  LoadOnOneThread();
  result->soundFontPath_ = soundFontPath;
  result->ReadSamples(soundFontPath);
  result->soundFontId_ = result->LoadBeforeAnySong();
  if (result->soundFontId_ == FLUID_FAILED) {
    *error = "the SoundFont " + soundFontPath + " could not be loaded";
    return nullptr;
  }
  result->defaultPending_.fill(true);
  return result;
}

// A file that FluidSynth loads but this cannot follow is simply loaded
// whole for every song.
void FluidSynthesizer::ReadSamples(const std::string& soundFontPath) {
  std::string why;
  uint64_t size = 0;
  const int fd = OpenDataFile(soundFontPath, kMaxSoundFontBytes, &size, &why);
  if (fd < 0) return;
  auto samples = std::make_unique<SoundFontSamples>();
  const bool read = samples->Read(
      [fd](uint64_t offset, std::span<uint8_t> out) {
        return pread(fd, out.data(), out.size(), static_cast<off_t>(offset)) == static_cast<ssize_t>(out.size());
      },
      size, &why);
  close(fd);
  if (!read) return;
  samples_ = std::move(samples);
}

// Until the first reset says what is to play, the presets of program 0
// and none of their samples: the first song's own load then frees little
// (the whole preset data of the large General MIDI font is 12 MB). A file
// whose trimmed form does not load is loaded whole, and never trimmed.
int FluidSynthesizer::LoadBeforeAnySong() {
  if (samples_ != nullptr) {
    SoundFontSamples::Trim trim = samples_->TrimFor(NotesOf(MidiSong{}));
    const std::vector<uint8_t> hydra = samples_->HydraFor(trim);
    const int id = LoadSoundFont(synth_, soundFontPath_, samples_->HydraOffset(), &hydra);
    if (id != FLUID_FAILED) {
      loadedTrim_ = std::move(trim);
      return id;
    }
    samples_.reset();
  }
  return LoadSoundFont(synth_, soundFontPath_, 0, nullptr);
}

FluidSynthesizer::~FluidSynthesizer() {
  delete_fluid_synth(synth_);
  delete_fluid_settings(settings_);
}

void FluidSynthesizer::PrepareFor(const std::shared_ptr<const MidiSong>& song) {
  if (samples_ != nullptr) nextNotes_ = NotesOf(*song);
}

// Sent to before any reset, it plays with the whole SoundFont.
void FluidSynthesizer::Send(const MidiEvent& event) {
  if (!fitted_ && samples_ != nullptr) FitSamplesTo(samples_->Everything());
  const int channel = event.status & 0x0F;
  switch (event.status & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(synth_, channel, event.data1);
      break;
    case 0x90:
      sounded_ = true;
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
  // A reset for no song said keeps the whole SoundFont.
  if (samples_ != nullptr) FitSamplesTo(nextNotes_ ? samples_->TrimFor(*nextNotes_) : samples_->Everything());
  nextNotes_.reset();
  muted_ = false;
}

// Called with no channel on a preset: the SoundFont loaded for this song
// goes on top, and the one before is unloaded, or moved out of reach until
// its voices are gone when it has sounded. Should the load fail, the one
// before stays: it holds at least everything this song reaches.
void FluidSynthesizer::FitSamplesTo(SoundFontSamples::Trim trim) {
  fitted_ = true;
  if (trim == loadedTrim_) return;
  const bool whole = trim == samples_->Everything();
  const std::vector<uint8_t> hydra = whole ? std::vector<uint8_t>() : samples_->HydraFor(trim);
  const int loaded = LoadSoundFont(synth_, soundFontPath_, samples_->HydraOffset(), whole ? nullptr : &hydra);
  if (loaded == FLUID_FAILED) return;
  if (sounded_) {
    fluid_synth_set_bank_offset(synth_, soundFontId_, kBanksOutOfReach);
    retired_.push_back(soundFontId_);
    rendersSinceRetiring_ = 0;
  } else {
    fluid_synth_sfunload(synth_, soundFontId_, 0);
  }
  soundFontId_ = loaded;
  loadedTrim_ = std::move(trim);
  sounded_ = false;
}

// Two renders after the reset that silenced them, the voices of the
// earlier songs have ended and released their samples: FluidSynth frees
// the SoundFont at once instead of retrying on a thread of its own.
void FluidSynthesizer::UnloadRetired() {
  for (int id : retired_) fluid_synth_sfunload(synth_, id, 0);
  retired_.clear();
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
  if (!retired_.empty() && ++rendersSinceRetiring_ >= 2) UnloadRetired();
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
