#include "platform/dmusic/midi_sequencer.h"

#include <algorithm>

namespace {

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;

size_t NoteIndex(uint8_t status, uint8_t key) { return size_t{status & 0x0Fu} * 128 + key; }

// Synthesis must stay within a small share of a core whatever a song holds.
// A MIDI cable carries some 1,000 messages a second; a tenth of a second of
// this engine takes at most ten times that, and the rest of the events due
// in that tenth are dropped (a song of stacked notes looping every tick
// would otherwise send millions a second). Voices are capped by the
// synthesizer's polyphony.
constexpr uint64_t kBudgetFrames = 4410;
constexpr uint32_t kMaxEventsPerBudget = 1024;

}  // namespace

void MidiSequencer::Start(MidiSink& sink, std::shared_ptr<const MidiSong> song, uint32_t repeats) {
  Finish();
  // Controllers and programs of an earlier song must not colour this one.
  sink.PrepareFor(song);
  sink.Reset();
  song_ = std::move(song);
  passesLeft_ = repeats;
}

void MidiSequencer::Stop(MidiSink& sink) {
  Finish();
  sink.AllSoundsOff();
}

void MidiSequencer::Finish() {
  song_.reset();
  passesLeft_ = 0;
  position_ = 0;
  nextEvent_ = 0;
  heldNotes_.reset();
}

void MidiSequencer::Render(MidiSink& sink, float* stereo, int frames) {
  int done = 0;
  while (done < frames) {
    uint64_t run = static_cast<uint64_t>(frames - done);
    if (song_) run = std::min(run, SendDueEvents(sink));
    if (run == 0) continue;  // the song has just ended: the rest is tail
    sink.Render(stereo + 2 * done, static_cast<int>(run));
    clock_ += run;
    if (song_) position_ += run;
    done += static_cast<int>(run);
  }
  // What falls due on the next frame goes out now, so a song that has just
  // run out no longer counts as playing.
  if (song_) SendDueEvents(sink);
}

uint64_t MidiSequencer::SendDueEvents(MidiSink& sink) {
  const std::vector<MidiEvent>& events = song_->events;
  const uint64_t length = song_->lengthFrames;
  for (;;) {
    while (nextEvent_ < events.size() && events[nextEvent_].frame <= position_) {
      if (!TakeFromBudget()) {
        DropDueEvents();
        break;
      }
      Send(sink, events[nextEvent_++]);
    }
    if (position_ < length) {
      const uint64_t next = nextEvent_ < events.size() ? std::min(events[nextEvent_].frame, length) : length;
      return next - position_;
    }
    // End of a pass: the next one starts on this very frame, with no gap.
    ReleaseHeldNotes(sink);
    if (passesLeft_ == 0 || length == 0) {
      Finish();
      return 0;
    }
    --passesLeft_;
    position_ = 0;
    nextEvent_ = 0;
  }
}

bool MidiSequencer::TakeFromBudget() {
  const uint64_t window = clock_ / kBudgetFrames;
  if (window != budgetWindow_) {
    budgetWindow_ = window;
    budgetUsed_ = 0;
  }
  if (budgetUsed_ >= kMaxEventsPerBudget) return false;
  ++budgetUsed_;
  return true;
}

void MidiSequencer::DropDueEvents() {
  const std::vector<MidiEvent>& events = song_->events;
  nextEvent_ =
      static_cast<size_t>(std::partition_point(events.begin() + static_cast<std::ptrdiff_t>(nextEvent_), events.end(),
                                               [this](const MidiEvent& e) { return e.frame <= position_; }) -
                          events.begin());
}

void MidiSequencer::Skip(uint64_t frames) {
  clock_ += frames;
  if (!song_) return;
  const uint64_t length = song_->lengthFrames;
  const uint64_t toEnd = length - position_;
  if (frames < toEnd) {
    position_ += frames;
  } else {
    frames -= toEnd;
    const uint64_t wholePasses = length == 0 ? passesLeft_ : frames / length;
    if (wholePasses >= passesLeft_) {
      Finish();
      return;
    }
    passesLeft_ -= wholePasses + 1;
    position_ = frames % length;
  }
  const std::vector<MidiEvent>& events = song_->events;
  nextEvent_ = static_cast<size_t>(
      std::partition_point(events.begin(), events.end(), [this](const MidiEvent& e) { return e.frame < position_; }) -
      events.begin());
  heldNotes_.reset();
}

void MidiSequencer::Send(MidiSink& sink, const MidiEvent& event) {
  const uint8_t kind = event.status & 0xF0;
  if (kind == kNoteOn && event.data2 > 0) {
    heldNotes_.set(NoteIndex(event.status, event.data1));
  } else if (kind == kNoteOff || kind == kNoteOn) {
    heldNotes_.reset(NoteIndex(event.status, event.data1));
  }
  sink.Send(event);
}

// Only notes the song left sounding are ended, so nothing else is cut.
void MidiSequencer::ReleaseHeldNotes(MidiSink& sink) {
  if (heldNotes_.none()) return;
  for (size_t index = 0; index < heldNotes_.size(); ++index) {
    if (!heldNotes_.test(index)) continue;
    const MidiEvent off{position_, static_cast<uint8_t>(kNoteOff | index / 128), static_cast<uint8_t>(index % 128), 0};
    sink.Send(off);
  }
  heldNotes_.reset();
}
