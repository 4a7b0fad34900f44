/*
 * Drives MidiSequencer with a sink that writes down what it is sent, and checks on which output
 * frames events land, how repeats join, and what stopping, restarting, skipping and a flood of
 * events do. The songs are built in memory as MIDI files and parsed for 44100 Hz, so expected
 * positions follow from the frames of a quarter note. A test starts a song on the sink and then
 * renders or skips; the sink's count of rendered frames is the clock that stamps the events.
 */
#include "platform/dmusic/midi_sequencer.h"

#include <gtest/gtest.h>

#include "support/midi_builder.h"

namespace {

// Records what reaches it, with the frame at which it arrived.
class RecordingSink : public MidiSink {
 public:
  struct Sent {
    uint64_t frame;
    uint8_t status;
    uint8_t data1;
  };

  // The stamp is the count rendered so far, so an event gets its true frame only if the sequencer
  // splits its output at that event. Events sent ahead of a whole block would all carry the
  // block's first frame.
  void Send(const MidiEvent& event) override { sent.push_back({rendered, event.status, event.data1}); }
  void AllSoundsOff() override { ++soundsOff; }
  void Reset() override { ++resets; }
  void Render(float* stereo, int frames) override {
    for (int i = 0; i < 2 * frames; ++i) stereo[i] = 0.5f;
    rendered += static_cast<uint64_t>(frames);
  }

  std::vector<Sent> sent;
  uint64_t rendered = 0;
  int soundsOff = 0;
  int resets = 0;
};

std::shared_ptr<const MidiSong> Song(const Bytes& bytes) {
  auto song = std::make_shared<MidiSong>();
  std::string error;
  EXPECT_TRUE(ReadMidiFile(bytes, 44100, song.get(), &error)) << error;
  return song;
}

// A note on each of the first two beats of a one-bar song.
std::shared_ptr<const MidiSong> TwoBeatSong() {
  TrackBuilder track;
  // The first argument counts ticks since the event before, so the four events fall at 0, 1/2, 1
  // and 3/2 quarters. The end comes 5/2 quarters later, which makes the song four quarters long.
  track.NoteOn(0, 0, 60).NoteOff(kDivision / 2, 0, 60).NoteOn(kDivision / 2, 0, 62).NoteOff(kDivision / 2, 0, 62);
  track.End(kDivision * 5 / 2);
  return Song(MidiFile(0, kDivision, {track}));
}

void RenderInBlocks(MidiSequencer& sequencer, RecordingSink& sink, uint64_t frames, int block) {
  std::vector<float> buffer(2 * static_cast<size_t>(block));
  while (frames > 0) {
    // The last run is cut short, so exactly the asked number of frames is rendered whatever the
    // block size.
    const int run = static_cast<int>(std::min<uint64_t>(frames, static_cast<uint64_t>(block)));
    sequencer.Render(sink, buffer.data(), run);
    frames -= static_cast<uint64_t>(run);
  }
}

TEST(MidiSequencerTest, EventsArriveOnTheirFramesWhateverTheBlockSize) {
  for (int block : {1, 64, 735, 4096}) {
    SCOPED_TRACE(block);
    MidiSequencer sequencer;
    RecordingSink sink;
    sequencer.Start(sink, TwoBeatSong(), 0);
    RenderInBlocks(sequencer, sink, 4 * kFramesPerQuarter, block);
    ASSERT_EQ(sink.sent.size(), 4u);
    const uint64_t half = kFramesPerQuarter / 2;
    EXPECT_EQ(sink.sent[0].frame, 0u);
    EXPECT_EQ(sink.sent[1].frame, half);
    EXPECT_EQ(sink.sent[2].frame, 2 * half);
    EXPECT_EQ(sink.sent[3].frame, 3 * half);
    EXPECT_FALSE(sequencer.IsPlaying());
    // The one reset belongs to the start; reaching the end adds none.
    EXPECT_EQ(sink.resets, 1);
  }
}

TEST(MidiSequencerTest, RepeatsFollowBackToBackAndThenTheSongEnds) {
  MidiSequencer sequencer;
  RecordingSink sink;
  const auto song = TwoBeatSong();
  const uint64_t length = song->lengthFrames;
  ASSERT_EQ(length, 4 * kFramesPerQuarter);
  // The count is of repeats after the first pass: 2 means three passes, hence 12 events from a
  // song of four.
  sequencer.Start(sink, song, 2);
  // One frame short of the end the song still counts as playing, and the single frame rendered
  // next finishes it.
  RenderInBlocks(sequencer, sink, 3 * length - 1, 735);
  EXPECT_TRUE(sequencer.IsPlaying());
  RenderInBlocks(sequencer, sink, 1, 735);
  EXPECT_FALSE(sequencer.IsPlaying());
  ASSERT_EQ(sink.sent.size(), 12u);
  // Four events make a pass, so each is compared with its counterpart one pass earlier.
  for (size_t i = 4; i < sink.sent.size(); ++i) {
    EXPECT_EQ(sink.sent[i].frame, sink.sent[i - 4].frame + length) << i;
    EXPECT_EQ(sink.sent[i].data1, sink.sent[i - 4].data1) << i;
  }
  RenderInBlocks(sequencer, sink, 2 * length, 735);
  EXPECT_EQ(sink.sent.size(), 12u);
}

TEST(MidiSequencerTest, NotesLeftSoundingAreEndedAtTheLoopPointOnly) {
  TrackBuilder track;
  // Note 40 on channel 3 has no release in the track, so any release seen for it was made by the
  // sequencer.
  track.NoteOn(0, 3, 40).NoteOn(0, 0, 60).NoteOff(kDivision, 0, 60).End(kDivision);
  MidiSequencer sequencer;
  RecordingSink sink;
  sequencer.Start(sink, Song(MidiFile(0, kDivision, {track})), 1);
  RenderInBlocks(sequencer, sink, 2 * kFramesPerQuarter + 10, 512);
  // Three events of the first pass, the added release, and the two note-ons of the repeat; the
  // repeat's own release is still a quarter away.
  ASSERT_EQ(sink.sent.size(), 6u);
  // The held note 40 ends on the loop frame, right before the repeat starts it again.
  EXPECT_EQ(sink.sent[3].frame, 2 * kFramesPerQuarter);
  EXPECT_EQ(sink.sent[3].status, 0x83);
  EXPECT_EQ(sink.sent[3].data1, 40);
  EXPECT_EQ(sink.sent[4].frame, 2 * kFramesPerQuarter);
  EXPECT_EQ(sink.sent[4].status, 0x93);
}

TEST(MidiSequencerTest, StopSilencesEverythingAndSendsNothingMore) {
  MidiSequencer sequencer;
  RecordingSink sink;
  sequencer.Start(sink, TwoBeatSong(), 1024);
  RenderInBlocks(sequencer, sink, 100, 64);
  sequencer.Stop(sink);
  EXPECT_FALSE(sequencer.IsPlaying());
  EXPECT_EQ(sink.soundsOff, 1);
  // Counted after Stop, so the comparison covers only the rendering that follows.
  const size_t sent = sink.sent.size();
  RenderInBlocks(sequencer, sink, 10 * kFramesPerQuarter, 735);
  EXPECT_EQ(sink.sent.size(), sent);
}

TEST(MidiSequencerTest, RestartPlaysFromTheBeginning) {
  MidiSequencer sequencer;
  RecordingSink sink;
  sequencer.Start(sink, TwoBeatSong(), 1024);
  // Five frames into the second beat, note 62 is sounding when the song is started again.
  RenderInBlocks(sequencer, sink, kFramesPerQuarter + 5, 735);
  sink.sent.clear();
  const uint64_t restart = sink.rendered;
  sequencer.Start(sink, TwoBeatSong(), 1024);
  RenderInBlocks(sequencer, sink, 10, 735);
  // The list was cleared before the second Start, so a release sent for the interrupted note 62
  // would show up here as another event.
  ASSERT_EQ(sink.sent.size(), 1u);
  EXPECT_EQ(sink.sent[0].frame, restart);
  EXPECT_EQ(sink.sent[0].data1, 60);
}

TEST(MidiSequencerTest, SkipMovesTheClockAcrossRepeats) {
  const auto song = TwoBeatSong();
  const uint64_t length = song->lengthFrames;
  struct Case {
    uint64_t frames;
    bool playing;
  };
  // Two repeats make three passes, so the song ends at exactly 3 * length; the huge skip checks
  // that the arithmetic holds far past the end.
  for (const Case& c :
       {Case{length - 1, true}, Case{3 * length - 1, true}, Case{3 * length, false}, Case{uint64_t{1} << 62, false}}) {
    SCOPED_TRACE(c.frames);
    MidiSequencer sequencer;
    RecordingSink sink;
    sequencer.Start(sink, song, 2);
    sequencer.Skip(c.frames);
    EXPECT_EQ(sequencer.IsPlaying(), c.playing);
  }
}

TEST(MidiSequencerTest, SkipThenRenderSendsTheEventsStillAhead) {
  MidiSequencer sequencer;
  RecordingSink sink;
  sequencer.Start(sink, TwoBeatSong(), 1);
  sequencer.Skip(4 * kFramesPerQuarter + kFramesPerQuarter / 2);  // into the repeat, past its first event
  // Skipping renders nothing, so the sink's clock still reads 0. Note 62 starts half a quarter in,
  // and its release, a full quarter in, falls just outside this run.
  RenderInBlocks(sequencer, sink, kFramesPerQuarter - 1, 735);
  ASSERT_EQ(sink.sent.size(), 2u);
  EXPECT_EQ(sink.sent[0].frame, 0u);  // the first note's release, due now
  EXPECT_EQ(sink.sent[1].data1, 62);
}

TEST(MidiSequencerTest, EmptySongEndsAtOnce) {
  TrackBuilder track;
  track.Program(0, 0, 1).End();
  MidiSequencer sequencer;
  RecordingSink sink;
  sequencer.Start(sink, Song(MidiFile(0, kDivision, {track})), 1024);
  // A song without length is not repeated despite the 1024 asked for: its program change arrives
  // once, and the frames are still rendered.
  RenderInBlocks(sequencer, sink, 10, 735);
  EXPECT_FALSE(sequencer.IsPlaying());
  EXPECT_EQ(sink.sent.size(), 1u);
  EXPECT_EQ(sink.rendered, 10u);
}

}  // namespace

// Stacked notes in a song one tick long, looping back to back: without a
// budget every frame would carry thousands of events.
TEST(MidiSequencerTest, AFloodOfEventsIsCutToTheBudgetOfEachTenthOfASecond) {
  TrackBuilder track;
  for (int i = 0; i < 3000; ++i) track.NoteOn(0, i % 16, i % 128);
  for (int i = 0; i < 3000; ++i) track.NoteOff(0, i % 16, i % 128);
  track.End(1);
  MidiSequencer sequencer;
  RecordingSink sink;
  sequencer.Start(sink, Song(MidiFile(0, kDivision, {track})), 1024);
  RenderInBlocks(sequencer, sink, 44100, 735);
  std::vector<size_t> perTenth(11);  // the last: what falls due on the frame after
  // 4410 frames are a tenth of a second at 44100 Hz.
  for (const RecordingSink::Sent& sent : sink.sent) ++perTenth[sent.frame / 4410];
  for (size_t tenth = 0; tenth < perTenth.size(); ++tenth) {
    // The budget's events, and the ends of the notes they left sounding.
    EXPECT_LE(perTenth[tenth], 2 * 1024u) << tenth;
    EXPECT_GT(perTenth[tenth], 0u) << tenth;
  }
}
