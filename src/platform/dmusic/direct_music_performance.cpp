#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "platform/dmusic/direct_music_segment.h"
#include "platform/dmusic/dmusic_classes.h"
#include "platform/dmusic/fluid_synth.h"
#include "platform/dmusic/midi_sequencer.h"
#include "platform/host.h"

namespace {

// Stands in for the synthesizer when there is no SoundFont.
class SilentSink final : public MidiSink {
 public:
  void Send(const MidiEvent&) override {}
  void AllSoundsOff() override {}
  void Reset() override {}
  void Render(float* stereo, int frames) override { std::fill(stereo, stereo + 2 * frames, 0.0f); }
};

SilentSink g_silentSink;

// The performance with its one default port: the host's audio device,
// which pulls samples from it on its own thread. Without a device the
// song's clock follows the wall clock, so the game still hears "playing"
// for as long as the music would last.
class MidiPerformance final : public RefCounted<IDirectMusicPerformance2>, public AudioSource {
 public:
  ~MidiPerformance() override { CloseDown(); }

  HRESULT Init(IDirectMusic** directMusic, IDirectSound* directSound, HWND window) override;
  HRESULT AddPort(IDirectMusicPort* port) override;
  HRESULT PlaySegment(IDirectMusicSegment* segment, DWORD flags, REFERENCE_TIME startTime,
                      IDirectMusicSegmentState** segmentState) override;
  HRESULT IsPlaying(IDirectMusicSegment* segment, IDirectMusicSegmentState* segmentState) override;
  HRESULT Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* segmentState, MUSIC_TIME time,
               DWORD flags) override;
  HRESULT CloseDown() override;

  void RenderAudio(float* interleavedStereo, int frames) override;

 private:
  using Clock = std::chrono::steady_clock;

  void FollowWallClock();
  bool IsCurrent(IDirectMusicSegment* segment, IDirectMusicSegmentState* segmentState) const;
  void StopLocked();
  void AwaitFade();

  std::mutex mutex_;  // the audio thread renders while the game calls in
  MidiSequencer sequencer_;
  MidiSink* sink_ = &g_silentSink;
  MidiSegmentState* current_ = nullptr;
  Host* audioHost_ = nullptr;  // the host whose device pulls samples
  bool initialised_ = false;
  bool portAdded_ = false;
  Clock::time_point clockStart_;
  uint64_t framesFollowed_ = 0;
  uint64_t renderCalls_ = 0;
  bool skipsSilence_ = false;  // the device pulls in real time
  bool silent_ = false;        // the last block rendered was silence
  bool changed_ = false;       // a song started or stopped since that block
};

HRESULT MidiPerformance::Init(IDirectMusic** directMusic, IDirectSound* directSound, HWND) {
  if (initialised_) return DMUS_E_ALREADY_INITED;
  if (directMusic != nullptr || directSound != nullptr) return E_INVALIDARG;
  initialised_ = true;
  return S_OK;
}

HRESULT MidiPerformance::AddPort(IDirectMusicPort* port) {
  if (!initialised_) return DMUS_E_NOT_INIT;
  if (port != nullptr) return E_INVALIDARG;
  if (portAdded_) return S_OK;
  if (MidiSink* synth = SharedSynthesizer()) sink_ = synth;
  portAdded_ = true;
  clockStart_ = Clock::now();
  std::string error;
  Host& host = CurrentHost();
  silent_ = false;
  skipsSilence_ = host.PullsAudioInRealTime();
  if (host.OpenAudio(this, &error)) {
    audioHost_ = &host;
  } else {
    std::fprintf(stderr, "lirae: music is silent: the audio device cannot be opened (%s)\n", error.c_str());
  }
  return S_OK;
}

void MidiPerformance::FollowWallClock() {
  if (audioHost_ != nullptr || !portAdded_) return;
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - clockStart_).count();
  const uint64_t frames = static_cast<uint64_t>(elapsed) * kAudioSampleRate / 1000000000;
  sequencer_.Skip(frames - framesFollowed_);
  framesFollowed_ = frames;
}

HRESULT MidiPerformance::PlaySegment(IDirectMusicSegment* segment, DWORD, REFERENCE_TIME,
                                     IDirectMusicSegmentState** segmentState) {
  if (!portAdded_) return DMUS_E_NOT_INIT;
  if (segment == nullptr) return E_POINTER;
  auto* midi = dynamic_cast<MidiSegment*>(segment);
  if (midi == nullptr) return E_INVALIDARG;
  std::lock_guard lock(mutex_);
  FollowWallClock();
  if (current_) current_->Release();
  current_ = new MidiSegmentState(midi);
  sequencer_.Start(*sink_, midi->Song(), midi->Repeats());
  changed_ = true;
  if (segmentState) {
    current_->AddRef();
    *segmentState = current_;
  }
  return S_OK;
}

bool MidiPerformance::IsCurrent(IDirectMusicSegment* segment, IDirectMusicSegmentState* segmentState) const {
  if (current_ == nullptr) return false;
  if (segmentState != nullptr && segmentState != current_) return false;
  return segment == nullptr || segment == current_->Segment();
}

HRESULT MidiPerformance::IsPlaying(IDirectMusicSegment* segment, IDirectMusicSegmentState* segmentState) {
  if (segment == nullptr && segmentState == nullptr) return E_POINTER;
  std::lock_guard lock(mutex_);
  FollowWallClock();
  return sequencer_.IsPlaying() && IsCurrent(segment, segmentState) ? S_OK : S_FALSE;
}

HRESULT MidiPerformance::Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* segmentState, MUSIC_TIME, DWORD) {
  std::lock_guard lock(mutex_);
  const bool everything = segment == nullptr && segmentState == nullptr;
  if (everything || IsCurrent(segment, segmentState)) StopLocked();
  return S_OK;
}

void MidiPerformance::StopLocked() {
  sequencer_.Stop(*sink_);
  changed_ = true;
  if (current_) current_->Release();
  current_ = nullptr;
}

// The device is closed without holding the lock: closing waits for the
// audio thread, which may be waiting for the lock.
HRESULT MidiPerformance::CloseDown() {
  {
    std::lock_guard lock(mutex_);
    StopLocked();
  }
  if (audioHost_ != nullptr && audioHost_->PullsAudioInRealTime()) AwaitFade();
  if (audioHost_ != nullptr) audioHost_->CloseAudio();
  // The synthesizer outlives the performance: a fade left unheard must not
  // sound at the start of the next one.
  {
    std::lock_guard lock(mutex_);
    sink_->DropFade();
  }
  audioHost_ = nullptr;
  portAdded_ = false;
  initialised_ = false;
  return S_OK;
}

// A synthesizer still loading is waited for outside the lock, so that the
// game's calls meanwhile do not wait with the audio thread. A real device
// pulls a block every few tens of milliseconds, sound or not: once the
// output has reached silence with nothing playing, it stays silence until
// the game plays or stops something, and the synthesizer is not asked to
// render it (at full cost). Captures render every block: the synthesizer's
// state moves on with what it renders.
void MidiPerformance::RenderAudio(float* interleavedStereo, int frames) {
  MidiSink* sink = nullptr;
  {
    std::lock_guard lock(mutex_);
    sink = sink_;
  }
  sink->AwaitReady();
  std::lock_guard lock(mutex_);
  ++renderCalls_;
  float* end = interleavedStereo + 2 * static_cast<ptrdiff_t>(frames);
  if (skipsSilence_ && silent_ && !changed_ && !sequencer_.IsPlaying() && !sink_->Fading()) {
    std::fill(interleavedStereo, end, 0.0f);
    return;
  }
  changed_ = false;
  sequencer_.Render(*sink_, interleavedStereo, frames);
  silent_ = std::all_of(interleavedStereo, end, [](float sample) { return sample == 0.0f; });
}

// A real device closed at once would cut the stopped song's fade short,
// a click at the very end: it is given the time to pull the fade and one
// block more, so that the fade has left its buffers too (a few tens of
// milliseconds; never more than a tenth of a second).
void MidiPerformance::AwaitFade() {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(100);
  bool faded = false;
  uint64_t callsAtFadeEnd = 0;
  while (Clock::now() < deadline) {
    {
      std::lock_guard lock(mutex_);
      if (!faded && !sink_->Fading()) {
        faded = true;
        callsAtFadeEnd = renderCalls_;
      }
      if (faded && renderCalls_ > callsAtFadeEnd) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

HRESULT CreateDirectMusicPerformance(REFIID iid, void** out) {
  if (!(iid == IID_IDirectMusicPerformance2)) return E_NOINTERFACE;
  *out = static_cast<IDirectMusicPerformance2*>(new MidiPerformance);
  return S_OK;
}
