/*
 * Assembles MIDI files byte by byte with TrackBuilder, Header and Chunk, reads them through
 * ReadMidiFile and checks the song as a list of events at absolute sample frames plus a total
 * length. Read and ExpectEvents carry the accepted cases, where deltas in ticks have to come out
 * as frames. BadFiles lists broken inputs, which must be refused with some error text.
 */
#include "platform/formats/midi_file.h"

#include <gtest/gtest.h>

#include "support/midi_builder.h"

namespace {

constexpr int kRate = 44100;

// Uses EXPECT because an ASSERT cannot stand in a function that returns a value. After a failure
// the test goes on with whatever song holds, so its own checks may fail as well.
MidiSong Read(const Bytes& bytes) {
  MidiSong song;
  std::string error;
  EXPECT_TRUE(ReadMidiFile(bytes, kRate, &song, &error)) << error;
  return song;
}

// frame counts from the start of the song, not from the previous event. data2 is 0 for a program
// change, which has one data byte.
struct Expected {
  uint64_t frame;
  uint8_t status;
  uint8_t data1;
  uint8_t data2;
};

void ExpectEvents(const MidiSong& song, const std::vector<Expected>& expected) {
  // Guards the indexing below. A mismatch leaves only this helper; the calling test goes on.
  ASSERT_EQ(song.events.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(song.events[i].frame, expected[i].frame);
    EXPECT_EQ(song.events[i].status, expected[i].status);
    EXPECT_EQ(song.events[i].data1, expected[i].data1);
    EXPECT_EQ(song.events[i].data2, expected[i].data2);
  }
}

TEST(MidiFileTest, FormatZeroPlacesEventsOnTheSampleClock) {
  TrackBuilder track;
  // Times are deltas: the note ends after one quarter and the track half a quarter later, giving
  // 3/2 quarters in all.
  track.Program(0, 2, 5).NoteOn(0, 2, 64).NoteOff(kDivision, 2, 64).End(kDivision / 2);
  const MidiSong song = Read(MidiFile(0, kDivision, {track}));
  ExpectEvents(song, {{0, 0xC2, 5, 0}, {0, 0x92, 64, 100}, {kFramesPerQuarter, 0x82, 64, 0}});
  EXPECT_EQ(song.lengthFrames, kFramesPerQuarter * 3 / 2);
}

TEST(MidiFileTest, FormatOneMergesTracksInTimeKeepingTrackOrderOnTies) {
  TrackBuilder first;
  first.NoteOn(0, 0, 60).NoteOff(kDivision, 0, 60).End();
  TrackBuilder second;
  // Each track counts from zero, so this note starts on the tick where the first track's note
  // ends, and the first track's event has to come first.
  second.NoteOn(kDivision, 1, 72).NoteOff(kDivision, 1, 72).End(kDivision);
  const MidiSong song = Read(MidiFile(1, kDivision, {first, second}));
  ExpectEvents(song, {{0, 0x90, 60, 100},
                      {kFramesPerQuarter, 0x80, 60, 0},
                      {kFramesPerQuarter, 0x91, 72, 100},
                      {2 * kFramesPerQuarter, 0x81, 72, 0}});
  // The longest track's end of track, not the last note, gives the length.
  EXPECT_EQ(song.lengthFrames, 3 * kFramesPerQuarter);
}

TEST(MidiFileTest, RunningStatusRepeatsTheLastChannelStatus) {
  TrackBuilder track;
  // Events given without a status byte reuse 0x93. Those with a velocity of 0 stay 0x93 in the
  // result and are not turned into 0x83.
  track.Event(0, {0x93, 60, 90}).Event(0, {62, 91}).Event(kDivision, {60, 0}).Event(0, {0xFF, 0x01, 0x01, 'x'});
  track.Event(0, {62, 0}).Event(0, {0xF0, 0x02, 0x7E, 0xF7}).Event(0, {64, 10}).End();
  const MidiSong song = Read(MidiFile(0, kDivision, {track}));
  // Meta and system-exclusive events are skipped and leave running status as it was.
  ExpectEvents(song, {{0, 0x93, 60, 90},
                      {0, 0x93, 62, 91},
                      {kFramesPerQuarter, 0x93, 60, 0},
                      {kFramesPerQuarter, 0x93, 62, 0},
                      {kFramesPerQuarter, 0x93, 64, 10}});
}

TEST(MidiFileTest, TempoChangesInTheFirstTrackTimeEveryTrack) {
  TrackBuilder tempo;
  // Tempo is in microseconds per quarter, and a change applies to the time after it. The notes
  // one, two and three quarters in therefore fall at 1, 1 + 1/2 = 3/2 and 3/2 + 2 = 7/2 quarters
  // of the default tempo.
  tempo.Tempo(kDivision, 250000).Tempo(kDivision, 1000000).End(kDivision);
  TrackBuilder notes;
  notes.NoteOn(kDivision, 0, 60).NoteOn(kDivision, 0, 62).NoteOn(kDivision, 0, 64).End();
  const MidiSong song = Read(MidiFile(1, kDivision, {tempo, notes}));
  // One quarter at 120, one at 240 beats a minute, then 60.
  ExpectEvents(song, {{kFramesPerQuarter, 0x90, 60, 100},
                      {kFramesPerQuarter * 3 / 2, 0x90, 62, 100},
                      {kFramesPerQuarter * 7 / 2, 0x90, 64, 100}});
  EXPECT_EQ(song.lengthFrames, kFramesPerQuarter * 7 / 2);
}

TEST(MidiFileTest, SmpteDivisionCountsTicksPerSecond) {
  TrackBuilder track;
  track.NoteOn(500, 0, 60).End(500);  // 25 frames of 40 ticks: 1000 ticks a second
  // The high byte is -25 in two's complement, 231, which marks the division as frames per second
  // instead of ticks per quarter. 500 ticks are then half a second, or 22050 samples.
  const uint16_t division = static_cast<uint16_t>((256 - 25) << 8 | 40);
  const MidiSong song = Read(MidiFile(0, division, {track}));
  ExpectEvents(song, {{kRate / 2, 0x90, 60, 100}});
  EXPECT_EQ(song.lengthFrames, static_cast<uint64_t>(kRate));
}

TEST(MidiFileTest, RmidWrapperAndUnknownChunksAreRead) {
  TrackBuilder track;
  track.NoteOn(0, 0, 60).End(kDivision);
  Bytes smf = Header(0, 1, kDivision);
  const Bytes vendor = Chunk("XYZW", {1, 2, 3});
  const Bytes body = Chunk("MTrk", track.Body());
  smf.insert(smf.end(), vendor.begin(), vendor.end());
  smf.insert(smf.end(), body.begin(), body.end());
  Bytes riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'};
  // RIFF lengths go low byte first, unlike the lengths inside the MIDI data. The RIFF size above
  // stays 0, so the reader must accept a file where it does not match.
  for (int i = 0; i < 4; ++i) riff.push_back(static_cast<uint8_t>(smf.size() >> (8 * i)));
  riff.insert(riff.end(), smf.begin(), smf.end());
  const MidiSong song = Read(riff);
  ExpectEvents(song, {{0, 0x90, 60, 100}});
  EXPECT_EQ(song.lengthFrames, kFramesPerQuarter);
}

TEST(MidiFileTest, TrackWithoutEndOfTrackEndsAtItsLastEvent) {
  TrackBuilder track;
  track.NoteOn(0, 0, 60).NoteOff(2 * kDivision, 0, 60);
  EXPECT_EQ(Read(MidiFile(0, kDivision, {track})).lengthFrames, 2 * kFramesPerQuarter);
}

TEST(MidiFileTest, EventsAfterEndOfTrackAreIgnored) {
  TrackBuilder track;
  track.NoteOn(0, 0, 60).End(kDivision).NoteOn(kDivision, 0, 62);
  const MidiSong song = Read(MidiFile(0, kDivision, {track}));
  ExpectEvents(song, {{0, 0x90, 60, 100}});
  EXPECT_EQ(song.lengthFrames, kFramesPerQuarter);
}

struct BadFile {
  const char* name;
  Bytes bytes;
};

Bytes WithTrack(const Bytes& header, const Bytes& body, int64_t declaredLength = -1) {
  Bytes out = header;
  const Bytes chunk = Chunk("MTrk", body, declaredLength);
  out.insert(out.end(), chunk.begin(), chunk.end());
  return out;
}

// Three of the longest delta times at the slowest tempo: centuries of music.
Bytes LongestTempoTrack() {
  TrackBuilder track;
  track.Tempo(0, 0xFFFFFF);
  // Each delta is the largest that four bytes can carry, 268435455 ticks, and the empty text
  // events only serve to hold it. At the one tick per quarter the caller sets, a tick lasts about
  // 16.8 seconds, so the three come to over 400 years.
  for (int i = 0; i < 3; ++i) track.Event(0x0FFFFFFF, {0xFF, 0x01, 0x00});
  return track.End().Body();
}

std::vector<BadFile> BadFiles() {
  const Bytes header = Header(0, 1, kDivision);
  // A complete track body of 8 bytes, one note and an end of track, so the cases built on it are
  // wrong only in the header or the declared length, such as 9 for one past the end.
  const Bytes note = {0x00, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00};
  Bytes cutHeader = Header(0, 1, kDivision);
  // Leaves the 8 bytes of chunk name and length and two of the six that should follow.
  cutHeader.resize(10);
  return {
      {"empty", {}},
      {"not a MIDI file", {'R', 'I', 'F', 'X', 0, 0, 0, 0}},
      {"cut header", cutHeader},
      {"header length below six", Chunk("MThd", {0, 0, 0, 1})},
      {"format 2", WithTrack(Header(2, 1, kDivision), note)},
      {"no tracks", Header(0, 0, kDivision)},
      {"zero division", WithTrack(Header(0, 1, 0), note)},
      {"unknown SMPTE rate", WithTrack(Header(0, 1, static_cast<uint16_t>((256 - 27) << 8 | 4)), note)},
      {"zero ticks per SMPTE frame", WithTrack(Header(0, 1, static_cast<uint16_t>((256 - 25) << 8)), note)},
      {"track length past the end", WithTrack(header, note, 0x7FFFFFF0)},
      {"track length one past the end", WithTrack(header, note, static_cast<int64_t>(note.size()) + 1)},
      {"fewer tracks than the header says", WithTrack(Header(1, 2, kDivision), note)},
      {"truncated note", WithTrack(header, {0x00, 0x90, 60})},
      {"truncated delta time", WithTrack(header, {0x81})},
      {"delta time longer than four bytes", WithTrack(header, {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1})},
      {"data byte before any status", WithTrack(header, {0x00, 60, 100})},
      {"data byte above 127", WithTrack(header, {0x00, 0x90, 60, 0x80})},
      {"meta event past the track", WithTrack(header, {0x00, 0xFF, 0x01, 0x10, 'a'})},
      {"sysex past the track", WithTrack(header, {0x00, 0xF0, 0x05, 0x7E})},
      {"system common message", WithTrack(header, {0x00, 0xF2, 0x00, 0x00})},
      {"RIFF that is not RMID", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"RMID data chunk past the end",
       {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a', 0xFF, 0, 0, 0}},
      {"song too long", WithTrack(Header(0, 1, 1), LongestTempoTrack())},
  };
}

TEST(MidiFileTest, MalformedFilesAreRefusedWithAReason) {
  for (const BadFile& bad : BadFiles()) {
    SCOPED_TRACE(bad.name);
    MidiSong song;
    std::string error;
    EXPECT_FALSE(ReadMidiFile(bad.bytes, kRate, &song, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
