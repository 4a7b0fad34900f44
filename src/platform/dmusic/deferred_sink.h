// A sink made on its own thread: a SoundFont takes longer to load than the
// game takes to show its first frame. Until it is made, what the game sends
// waits in order; the first render waits for it, then everything passes
// straight through.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "platform/dmusic/midi_sequencer.h"

class DeferredSink final : public MidiSink {
 public:
  // make runs on a thread of its own and returns the sink (not owned;
  // it must outlive this one), or null for silence.
  explicit DeferredSink(std::function<MidiSink*()> make);
  // Waits for make to finish.
  ~DeferredSink() override;

  void PrepareFor(const std::shared_ptr<const MidiSong>& song) override;
  void Send(const MidiEvent& event) override;
  void AllSoundsOff() override;
  void Reset() override;
  void Render(float* stereo, int frames) override;
  // A sink not yet made has sounded nothing, so it has no fade.
  bool Fading() const override;
  void DropFade() override;
  void AwaitReady() override;

 private:
  struct AllOff {};
  struct ResetAll {};
  using Pending = std::variant<MidiEvent, AllOff, ResetAll, std::shared_ptr<const MidiSong>>;

  void Made(MidiSink* sink);
  // Applies the call at once when the sink is made, else keeps it.
  void Forward(const Pending& call);
  static void Apply(MidiSink& sink, const Pending& call);

  std::mutex mutex_;
  std::condition_variable madeSignal_;
  std::vector<Pending> pending_;
  MidiSink* sink_ = nullptr;
  std::atomic<bool> made_{false};
};
