/*
 * Queues calls for a sink while another thread makes it, then replays them in order and passes
 * later calls straight on. The mutex guards the queue and the handover; made_ is set once, after
 * the replay, and from then on sink_ is read without the lock. Rendering and destruction wait for
 * that moment, while the other calls return without waiting for the loading.
 */
#include "platform/dmusic/deferred_sink.h"

#include <algorithm>
#include <thread>

DeferredSink::DeferredSink(std::function<MidiSink*()> make) {
  std::thread([this, make = std::move(make)] { Made(make()); }).detach();
}

// Under the lock even when made: the thread may still be leaving Made.
DeferredSink::~DeferredSink() {
  std::unique_lock lock(mutex_);
  madeSignal_.wait(lock, [this] { return made_.load(std::memory_order_relaxed); });
}

// What was sent meanwhile reaches the sink before anyone may call it
// directly.
void DeferredSink::Made(MidiSink* sink) {
  std::lock_guard lock(mutex_);
  sink_ = sink;
  if (sink_) {
    for (const Pending& call : pending_) Apply(*sink_, call);
  }
  pending_.clear();
  pending_.shrink_to_fit();
  // The release pairs with the acquire loads elsewhere: whoever sees true also sees sink_ and the
  // finished replay.
  made_.store(true, std::memory_order_release);
  madeSignal_.notify_all();
}

void DeferredSink::Apply(MidiSink& sink, const Pending& call) {
  if (const auto* event = std::get_if<MidiEvent>(&call)) {
    sink.Send(*event);
  } else if (std::holds_alternative<AllOff>(call)) {
    sink.AllSoundsOff();
  } else if (const auto* song = std::get_if<std::shared_ptr<const MidiSong>>(&call)) {
    // The queued shared_ptr has kept the song alive until now.
    sink.PrepareFor(*song);
  } else {
    sink.Reset();
  }
}

void DeferredSink::Forward(const Pending& call) {
  if (!made_.load(std::memory_order_acquire)) {
    std::lock_guard lock(mutex_);
    // Tested again under the lock, because Made may have emptied the queue while this call waited;
    // a call added after that would never be replayed.
    if (!made_.load(std::memory_order_relaxed)) {
      pending_.push_back(call);
      return;
    }
  }
  // With a null sink the call is dropped.
  if (sink_) Apply(*sink_, call);
}

void DeferredSink::PrepareFor(const std::shared_ptr<const MidiSong>& song) { Forward(song); }
void DeferredSink::Send(const MidiEvent& event) { Forward(event); }
void DeferredSink::AllSoundsOff() { Forward(AllOff{}); }
void DeferredSink::Reset() { Forward(ResetAll{}); }

void DeferredSink::Render(float* stereo, int frames) {
  AwaitReady();
  if (sink_) {
    sink_->Render(stereo, frames);
  } else {
    // Two samples a frame: 256 frames clear 512 floats.
    std::fill(stereo, stereo + 2 * frames, 0.0f);
  }
}

bool DeferredSink::Fading() const { return made_.load(std::memory_order_acquire) && sink_ && sink_->Fading(); }

void DeferredSink::DropFade() {
  if (made_.load(std::memory_order_acquire) && sink_) sink_->DropFade();
}

void DeferredSink::AwaitReady() {
  if (made_.load(std::memory_order_acquire)) return;
  std::unique_lock lock(mutex_);
  madeSignal_.wait(lock, [this] { return made_.load(std::memory_order_relaxed); });
}
