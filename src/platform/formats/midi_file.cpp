/*
 * Reads a Standard MIDI File into a list of channel messages timed in sample frames. Any RIFF
 * wrapper is peeled off first, then all tracks are merged into one timeline that still counts in
 * ticks. The tick clock can only be built once every track has been read, because a tempo change
 * in one track governs them all. Events are then sorted by tick and converted. Parsers return
 * false and pass the reason upwards, and the caller's song is written only when nothing can fail
 * any more.
 */
#include "platform/formats/midi_file.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr uint32_t kDefaultMicrosPerQuarter = 500000;  // 120 beats a minute

// Always returns false, so a parser can report and leave in one statement. The error pointer may
// be null.
bool Fail(std::string* error, const char* reason) {
  if (error) *error = reason;
  return false;
}

// Every read is checked against the end of its buffer.
class ByteReader {
 public:
  // Views the caller's bytes without copying; the spans handed out by Take point into the same
  // memory.
  explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

  bool AtEnd() const { return pos_ == data_.size(); }
  // Does not wrap, since pos_ moves only after a check and so never exceeds the size.
  size_t Remaining() const { return data_.size() - pos_; }

  bool Read8(uint8_t* value) {
    if (Remaining() < 1) return false;
    *value = data_[pos_++];
    return true;
  }
  bool Read16(uint16_t* value) {
    if (Remaining() < 2) return false;
    *value = static_cast<uint16_t>(data_[pos_] << 8 | data_[pos_ + 1]);
    pos_ += 2;
    return true;
  }
  bool Read32(uint32_t* value) {
    if (Remaining() < 4) return false;
    *value = uint32_t{data_[pos_]} << 24 | uint32_t{data_[pos_ + 1]} << 16 | uint32_t{data_[pos_ + 2]} << 8 |
             uint32_t{data_[pos_ + 3]};
    pos_ += 4;
    return true;
  }
  // Little-endian, as RIFF stores its sizes.
  bool Read32Le(uint32_t* value) {
    if (Remaining() < 4) return false;
    *value = uint32_t{data_[pos_ + 3]} << 24 | uint32_t{data_[pos_ + 2]} << 16 | uint32_t{data_[pos_ + 1]} << 8 |
             uint32_t{data_[pos_]};
    pos_ += 4;
    return true;
  }
  // A variable-length quantity of at most four bytes.
  bool ReadVarLen(uint32_t* value) {
    uint32_t result = 0;
    // Each byte adds seven bits, high ones first, and a set top bit means another follows: 0x81
    // 0x48 gives 1 * 128 + 72 = 200. A fourth byte that still asks for more is refused, so the
    // result stays below 2^28.
    for (int i = 0; i < 4; ++i) {
      uint8_t byte = 0;
      if (!Read8(&byte)) return false;
      result = result << 7 | (byte & 0x7F);
      if ((byte & 0x80) == 0) {
        *value = result;
        return true;
      }
    }
    return false;
  }
  bool Take(size_t count, std::span<const uint8_t>* out) {
    if (Remaining() < count) return false;
    *out = data_.subspan(pos_, count);
    pos_ += count;
    return true;
  }
  bool ReadTag(const char* tag) {
    std::span<const uint8_t> bytes;
    return Take(4, &bytes) && std::memcmp(bytes.data(), tag, 4) == 0;
  }

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

struct TrackEvent {
  uint64_t tick;
  uint8_t status;
  uint8_t data1;
  uint8_t data2;
};

struct TempoChange {
  uint64_t tick;
  uint32_t microsPerQuarter;
};

// Shared by all tracks, each of which appends to it, so neither list is in time order across
// tracks until sorted. endTick is that of the longest track.
struct Timeline {
  std::vector<TrackEvent> events;
  std::vector<TempoChange> tempos;
  uint64_t endTick = 0;
};

// Program change and channel pressure carry one data byte, the other channel messages two.
int DataByteCount(uint8_t status) {
  const uint8_t kind = status & 0xF0;
  return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

bool ReadMeta(ByteReader& in, uint64_t tick, Timeline* timeline, bool* endOfTrack, std::string* error) {
  uint8_t type = 0;
  uint32_t length = 0;
  std::span<const uint8_t> body;
  // The whole body is taken whatever the type, which is how unknown meta events are skipped.
  if (!in.Read8(&type) || !in.ReadVarLen(&length) || !in.Take(length, &body)) {
    return Fail(error, "a meta event runs past the end of its track");
  }
  *endOfTrack = type == 0x2F;
  // The tempo is a 24-bit big-endian count of microseconds per quarter note: 07 A1 20 is 500000,
  // or 120 beats a minute. Bytes beyond the third are ignored.
  if (type == 0x51 && length >= 3) {
    const uint32_t micros = uint32_t{body[0]} << 16 | uint32_t{body[1]} << 8 | uint32_t{body[2]};
    // A tempo of zero would stop time; keep the tempo before it.
    if (micros > 0) timeline->tempos.push_back({tick, micros});
  }
  return true;
}

bool SkipSysEx(ByteReader& in, std::string* error) {
  uint32_t length = 0;
  std::span<const uint8_t> body;
  if (!in.ReadVarLen(&length) || !in.Take(length, &body)) {
    return Fail(error, "a system-exclusive message runs past the end of its track");
  }
  return true;
}

// The first byte is either a status or, under running status, already the first data byte of a
// message that reuses the previous status. So 90 3C 64 followed, after its delta time, by 3E 64
// makes two note-on messages.
bool ReadChannelMessage(ByteReader& in, uint8_t first, uint8_t* runningStatus, uint64_t tick, Timeline* timeline,
                        std::string* error) {
  TrackEvent event{tick, first, 0, 0};
  uint8_t data[2] = {0, 0};
  int have = 0;
  if (first & 0x80) {
    *runningStatus = first;
  } else {
    // Zero stands for no status yet; a real one has its top bit set.
    if (*runningStatus == 0) return Fail(error, "a data byte comes before any status byte");
    event.status = *runningStatus;
    data[have++] = first;
  }
  const int needed = DataByteCount(event.status);
  // Starts at 1 when running status has already supplied a byte, so a one-byte message then reads
  // nothing more.
  for (; have < needed; ++have) {
    if (!in.Read8(&data[have])) return Fail(error, "a channel message runs past the end of its track");
  }
  if ((data[0] | data[1]) & 0x80) return Fail(error, "a channel message has a data byte above 127");
  event.data1 = data[0];
  event.data2 = data[1];
  timeline->events.push_back(event);
  return true;
}

// Running status survives meta and system-exclusive events: files in the
// wild rely on it, and nothing is lost by being lenient.
bool ReadTrack(std::span<const uint8_t> track, Timeline* timeline, std::string* error) {
  ByteReader in(track);
  uint64_t tick = 0;
  uint8_t runningStatus = 0;
  while (!in.AtEnd()) {
    uint32_t delta = 0;
    uint8_t first = 0;
    if (!in.ReadVarLen(&delta) || !in.Read8(&first)) return Fail(error, "a track ends inside an event");
    // Delta times are relative to the previous event of the same track, and those of meta and
    // system-exclusive events count too.
    tick += delta;
    bool ok = true;
    if (first == 0xFF) {
      bool endOfTrack = false;
      ok = ReadMeta(in, tick, timeline, &endOfTrack, error);
      // Bytes after the end marker are ignored. The marker's own delta is already in tick, so
      // silence before it lengthens the song. A track that just runs out without a marker is
      // accepted as well.
      if (ok && endOfTrack) break;
    } else if (first == 0xF0 || first == 0xF7) {
      ok = SkipSysEx(in, error);
    } else if (first > 0xF0) {
      return Fail(error, "a track holds a system message that files cannot carry");
    } else {
      ok = ReadChannelMessage(in, first, &runningStatus, tick, timeline, error);
    }
    if (!ok) return false;
  }
  timeline->endTick = std::max(timeline->endTick, tick);
  return true;
}

// Converts ticks to sample frames: exact integer arithmetic over the tempo
// map, so positions never drift however long the song.
class TickClock {
 public:
  // PPQ division: ticks per quarter note, tempo from the map.
  TickClock(uint16_t ticksPerQuarter, std::vector<TempoChange> tempos, int sampleRate)
      : sampleRate_(sampleRate), denominator_(Wide{ticksPerQuarter} * 1000000) {
    // The sort must be stable: among changes on the same tick the one read last wins, as the loop
    // below overwrites the rate.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    // A segment at tick 0 supplies the tempo until the first change, and guarantees that
    // NumeratorAt finds a segment for any tick.
    segments_.push_back({0, 0, kDefaultMicrosPerQuarter});
    for (const TempoChange& change : tempos) {
      Segment& last = segments_.back();
      if (change.tick == last.tick) {
        last.rate = change.microsPerQuarter;
      } else {
        // The start is computed from the segments built so far, which works only because the
        // changes arrive in tick order.
        segments_.push_back({change.tick, NumeratorAt(change.tick), change.microsPerQuarter});
      }
    }
  }
  // SMPTE division: a fixed number of ticks a second.
  TickClock(uint32_t ticksPerSecondNumerator, uint32_t ticksPerSecondDenominator, int sampleRate)
      : sampleRate_(sampleRate), denominator_(ticksPerSecondNumerator) {
    segments_.push_back({0, 0, ticksPerSecondDenominator});
  }

  uint64_t FrameAt(uint64_t tick) const {
    // Divides once, at the end, so rounding doesn't build up over tempo changes. With 480 ticks
    // per quarter at the default tempo, tick 480 gives 480 * 500000 * 44100 / 480000000 = 22050
    // frames at 44100 a second.
    const Wide frames = NumeratorAt(tick) * static_cast<Wide>(sampleRate_) / denominator_;
    // Anything over the limit becomes limit + 1, so that ReadMidiFile still sees it as too long; a
    // plain cast could cut a huge value down to a small one.
    return frames > kMaxSongFrames ? kMaxSongFrames + 1 : static_cast<uint64_t>(frames);
  }

 private:
  using Wide = unsigned __int128;
  // numerator is the time elapsed at the segment's start, in seconds multiplied by denominator_;
  // each tick inside the segment adds rate to it.
  struct Segment {
    uint64_t tick;
    Wide numerator;
    uint32_t rate;
  };

  Wide NumeratorAt(uint64_t tick) const {
    auto after = std::upper_bound(segments_.begin(), segments_.end(), tick,
                                  [](uint64_t t, const Segment& s) { return t < s.tick; });
    // upper_bound gives the first segment starting after the tick, so the one before it contains
    // the tick.
    const Segment& segment = *(after - 1);
    return segment.numerator + Wide{tick - segment.tick} * segment.rate;
  }

  int sampleRate_;
  Wide denominator_;
  std::vector<Segment> segments_;
};

std::optional<TickClock> NoClock(std::string* error, const char* reason) {
  Fail(error, reason);
  return std::nullopt;
}

std::optional<TickClock> MakeClock(uint16_t division, std::vector<TempoChange> tempos, int sampleRate,
                                   std::string* error) {
  // The top bit selects the meaning of the division: clear for ticks per quarter note, set for
  // SMPTE time, where the tempo map is not used.
  if ((division & 0x8000) == 0) {
    if (division == 0) return NoClock(error, "the header gives zero ticks per quarter note");
    return TickClock(division, std::move(tempos), sampleRate);
  }
  // The high byte is the negated frame rate. For 0xE728 it is -25, so 25 frames of 40 ticks make
  // 1000 ticks a second.
  const int framesPerSecond = -static_cast<int8_t>(division >> 8);
  const uint32_t ticksPerFrame = division & 0xFF;
  if (ticksPerFrame == 0) return NoClock(error, "the header gives zero ticks per frame");
  switch (framesPerSecond) {
    case 24:
    case 25:
    case 30:
      return TickClock(framesPerSecond * ticksPerFrame, 1, sampleRate);
    case 29:  // 29.97 frames a second
      return TickClock(30000 * ticksPerFrame, 1001, sampleRate);
    default:
      return NoClock(error, "the header gives an unknown SMPTE frame rate");
  }
}

// A RIFF "RMID" file carries the Standard MIDI File in its "data" chunk.
bool UnwrapRiff(std::span<const uint8_t>* data, std::string* error) {
  ByteReader in(*data);
  uint32_t riffSize = 0;
  // Not a RIFF file: the span is left as it was, for the caller to read as a bare MIDI file.
  if (!in.ReadTag("RIFF")) return true;
  if (!in.Read32Le(&riffSize) || !in.ReadTag("RMID")) return Fail(error, "a RIFF file that is not RMID");
  // Eight bytes are enough for a tag and a size, so the two reads below cannot fail.
  while (in.Remaining() >= 8) {
    std::span<const uint8_t> tag;
    std::span<const uint8_t> body;
    uint32_t size = 0;
    in.Take(4, &tag);
    in.Read32Le(&size);
    if (!in.Take(size, &body)) return Fail(error, "a RIFF chunk runs past the end of the file");
    if (std::memcmp(tag.data(), "data", 4) == 0) {
      *data = body;
      return true;
    }
    std::span<const uint8_t> pad;
    // Chunks of odd size are followed by a padding byte; at the very end of the file it may be
    // absent.
    if (size % 2) in.Take(1, &pad);
  }
  return Fail(error, "an RMID file without a data chunk");
}

bool ReadTracks(ByteReader& in, uint16_t trackCount, Timeline* timeline, std::string* error) {
  // Only track chunks advance the count. Skipped chunks still consume at least their eight header
  // bytes, so the loop ends even if the tracks never come.
  for (uint16_t found = 0; found < trackCount;) {
    std::span<const uint8_t> tag;
    std::span<const uint8_t> body;
    uint32_t length = 0;
    if (!in.Take(4, &tag) || !in.Read32(&length)) return Fail(error, "the file ends before its last track");
    if (!in.Take(length, &body)) return Fail(error, "a track's length runs past the end of the file");
    if (std::memcmp(tag.data(), "MTrk", 4) != 0) continue;  // unknown chunks are skipped
    if (!ReadTrack(body, timeline, error)) return false;
    ++found;
  }
  return true;
}

}  // namespace

bool ReadMidiFile(std::span<const uint8_t> data, int sampleRate, MidiSong* song, std::string* error) {
  if (!UnwrapRiff(&data, error)) return false;
  ByteReader in(data);
  uint32_t headerLength = 0;
  uint16_t format = 0;
  uint16_t trackCount = 0;
  uint16_t division = 0;
  std::span<const uint8_t> extra;
  if (!in.ReadTag("MThd")) return Fail(error, "not a Standard MIDI File");
  // The length test must precede headerLength - 6, which would wrap below six. Longer headers are
  // accepted and their extra bytes passed over.
  if (!in.Read32(&headerLength) || headerLength < 6 || !in.Read16(&format) || !in.Read16(&trackCount) ||
      !in.Read16(&division) || !in.Take(headerLength - 6, &extra)) {
    return Fail(error, "the file header is cut short");
  }
  if (format > 1) return Fail(error, "only format 0 and format 1 files can be played");
  if (trackCount == 0) return Fail(error, "the file has no tracks");

  Timeline timeline;
  if (!ReadTracks(in, trackCount, &timeline, error)) return false;
  std::optional<TickClock> clock = MakeClock(division, std::move(timeline.tempos), sampleRate, error);
  if (!clock) return false;

  const uint64_t lengthFrames = clock->FrameAt(timeline.endTick);
  if (lengthFrames > kMaxSongFrames) return Fail(error, "the song is too long");
  // Stable, so messages on the same tick keep their order within a track, and earlier tracks go
  // first. No event lies beyond endTick, so no frame exceeds lengthFrames.
  std::stable_sort(timeline.events.begin(), timeline.events.end(),
                   [](const TrackEvent& a, const TrackEvent& b) { return a.tick < b.tick; });
  song->events.clear();
  song->events.reserve(timeline.events.size());
  for (const TrackEvent& event : timeline.events) {
    song->events.push_back({clock->FrameAt(event.tick), event.status, event.data1, event.data2});
  }
  song->lengthFrames = lengthFrames;
  return true;
}
