// The stand-in's segment: a Standard MIDI File read into memory, with its
// repeat count; and the state of one playing of it.
#pragma once

#include <memory>
#include <span>

#include "platform/dmusic.h"
#include "platform/formats/midi_file.h"

class MidiSegment final : public RefCounted<IDirectMusicSegment2> {
 public:
  explicit MidiSegment(std::shared_ptr<const MidiSong> song) : song_(std::move(song)) {}

  HRESULT SetRepeats(DWORD repeats) override;
  HRESULT SetParam(REFGUID type, DWORD groupBits, DWORD index, MUSIC_TIME time, void* param) override;

  const std::shared_ptr<const MidiSong>& Song() const { return song_; }
  DWORD Repeats() const { return repeats_; }

 private:
  std::shared_ptr<const MidiSong> song_;
  DWORD repeats_ = 0;
};

// Holds its segment alive, so "is this segment playing" can be answered.
class MidiSegmentState final : public RefCounted<IDirectMusicSegmentState> {
 public:
  explicit MidiSegmentState(MidiSegment* segment) : segment_(segment) { segment_->AddRef(); }
  ~MidiSegmentState() override { segment_->Release(); }

  const MidiSegment* Segment() const { return segment_; }

 private:
  MidiSegment* segment_;
};

// A segment from a file image in memory; DMUS_E_INVALIDFILE (with the
// reason in error) when it is not a playable Standard MIDI File.
HRESULT CreateMidiSegment(std::span<const uint8_t> data, IDirectMusicSegment2** out, std::string* error);
