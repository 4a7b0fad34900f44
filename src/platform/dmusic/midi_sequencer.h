// Plays a MidiSong on the sample clock: every event reaches the sink at its
// exact frame, from inside the render call, and repeats follow each other
// back to back.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>

#include "platform/formats/midi_file.h"

// What the sequencer drives: a synthesizer, or a recorder in tests.
class MidiSink {
 public:
  virtual ~MidiSink() = default;
  // The song that the next Reset starts: a synthesizer may keep only the
  // sounds its notes reach.
  virtual void PrepareFor(const std::shared_ptr<const MidiSong>& /*song*/) {}
  virtual void Send(const MidiEvent& event) = 0;
  // Every voice on every channel ends at once.
  virtual void AllSoundsOff() = 0;
  // Programs and controllers back to their defaults, all voices off.
  virtual void Reset() = 0;
  // Interleaved stereo frames.
  virtual void Render(float* stereo, int frames) = 0;
  // The output still holds the fade of a stopped song.
  virtual bool Fading() const { return false; }
  // Drops what is left of that fade, which nobody is going to hear.
  virtual void DropFade() {}
  // Returns once Render can start at once (a sink still loading waits).
  virtual void AwaitReady() {}
};

class MidiSequencer {
 public:
  // Plays song 1 + repeats times.
  void Start(MidiSink& sink, std::shared_ptr<const MidiSong> song, uint32_t repeats);
  void Stop(MidiSink& sink);
  // Renders frames of audio, sending each event on its frame.
  void Render(MidiSink& sink, float* stereo, int frames);
  // Moves the clock on without sound or events (no output to feed).
  void Skip(uint64_t frames);

  bool IsPlaying() const { return song_ != nullptr; }

 private:
  // Sends the events due now and handles the end of a pass; the frames
  // until the next event or the end of the pass.
  uint64_t SendDueEvents(MidiSink& sink);
  void Send(MidiSink& sink, const MidiEvent& event);
  // False when this tenth of a second has had its share of events.
  bool TakeFromBudget();
  // Passes over the events due now.
  void DropDueEvents();
  void ReleaseHeldNotes(MidiSink& sink);
  void Finish();

  std::shared_ptr<const MidiSong> song_;
  uint64_t passesLeft_ = 0;  // after the current one
  uint64_t position_ = 0;    // frame within the current pass
  size_t nextEvent_ = 0;
  std::bitset<16 * 128> heldNotes_;
  uint64_t clock_ = 0;  // frames rendered or skipped, songs or not
  uint64_t budgetWindow_ = 0;
  uint32_t budgetUsed_ = 0;
};
