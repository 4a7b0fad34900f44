/*
 * Drives MusicPlayer through loading, playing, stopping and releasing six songs, against a test
 * host that records message boxes and renders sound on request. Init must come first, then Load
 * for each slot, then Play and Stop; Release undoes it all and allows a new Init. Some tests judge
 * return codes, messages and pointers, while the sound tests measure the rendered samples and need
 * a SoundFont. The last tests take away the audio device or the SoundFont and expect the player to
 * keep its state and timing in silence.
 */
#include "music/music_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "music/music_fixture.h"
#include "platform/dmusic/fluid_synth.h"

namespace {

using ::testing::ElementsAre;

// Expected for slots 6 and 7, which lie past the last of six slots.
const char kSlotOutOfRange[] =
    "DirectMusic: \xEC\xA7\x80\xEC\xA0\x95\xEB\x90\x9C \xEA\xB3\xA1 \xEB\xB2\x88\xED\x98\xB8\xEB\xA5\xBC \xEB\x84\x98\xEC\x97\x88\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4. -> OK";

TEST_F(MusicPlayerTest, SixSongsLoadInOrderWithoutAMessage) {
  ASSERT_EQ(player_.Init(6), 0);
  EXPECT_EQ(LoadSongs(), 6);
  for (unsigned song = 0; song < 6; ++song) EXPECT_NE(player_.segments[song], nullptr) << song;
  EXPECT_TRUE(MessageBoxLog().empty());
  EXPECT_EQ(host_.audioOpens, 1);
}

// Only song 2 is spoiled, so LoadSongs returns 2: slots 0 and 1 are filled, and the failing song
// is the only one reported.
TEST_F(MusicPlayerTest, ASongThatCannotBeLoadedStopsTheLoadingAndIsNamed) {
  struct Case {
    const char* name;
    void (*spoil)(const std::filesystem::path& file);
  };
  // The lambdas capture nothing, which lets them convert to the plain function pointer in Case.
  const Case cases[] = {
      {"missing", [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
      {"cut to half",
       [](const std::filesystem::path& file) {
         std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
       }},
      {"a folder",
       [](const std::filesystem::path& file) {
         std::filesystem::remove(file);
         std::filesystem::create_directory(file);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageBoxLog().clear();
    // The host lives through all the cases, so box types from the previous one would otherwise be
    // counted again.
    host_.boxTypes.clear();
    // The last case leaves a folder under this name, and remove_all clears a file or a folder
    // alike before the song is written afresh.
    std::filesystem::remove_all(Root() / "midi/m_room.mid");
    WriteFile("midi/m_room.mid", PingSong());
    c.spoil(Root() / "midi/m_room.mid");
    ASSERT_EQ(player_.Init(6), 0);
    EXPECT_EQ(LoadSongs(), 2);
    EXPECT_THAT(MessageBoxLog(), ElementsAre("DirectMusic: midi\\m_room.mid -> OK"));
    EXPECT_THAT(host_.boxTypes, ElementsAre(MB_ICONERROR));
    EXPECT_EQ(player_.segments[3], nullptr);  // later songs are not tried
    // Empties the slots for the next case; a Load into a filled slot would fail for another reason
    // than the spoiled file.
    player_.Release();
  }
}

// The refused Load must leave the slot's segment pointer as it was and the song playable.
TEST_F(MusicPlayerTest, LoadIntoAFilledSlotKeepsItsSong) {
  ASSERT_EQ(player_.Init(6), 0);
  ASSERT_EQ(LoadSongs(), 6);
  IDirectMusicSegment2* first = player_.segments[1];
  EXPECT_FALSE(player_.Load(kSongFiles[4], 1));
  EXPECT_EQ(player_.segments[1], first);
  EXPECT_THAT(MessageBoxLog(), ElementsAre("DirectMusic: \xEC\x9D\xB4\xEB\xAF\xB8 \xEB\xA1\x9C\xEB\x93\x9C\xEB\x90\x9C "
                                           "\xEA\xB3\xB3\xEC\x97\x90\xEB\x8A\x94 \xEB\xA1\x9C\xEB\x93\x9C\xED\x95\xA0 "
                                           "\xEC\x88\x98 \xEC\x97\x86\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4. -> OK"));
  EXPECT_THAT(host_.boxTypes, ElementsAre(MB_ICONERROR));
  EXPECT_EQ(player_.Play(1), 0);  // not released
}

TEST_F(MusicPlayerTest, StopWithNothingPlayingIsQuiet) {
  ASSERT_EQ(player_.Init(6), 0);
  ASSERT_EQ(LoadSongs(), 6);
  EXPECT_EQ(player_.Stop(), 0);  // before any Play
  ASSERT_EQ(player_.Play(3), 0);
  EXPECT_EQ(player_.Stop(), 0);
  EXPECT_EQ(player_.Stop(), 0);
  EXPECT_TRUE(MessageBoxLog().empty());
  EXPECT_NE(player_.performance, nullptr);
}

// An empty slot within range returns E_POINTER with no message and leaves the player usable,
// unlike a slot out of range, which releases everything.
TEST_F(MusicPlayerTest, PlayOfAnEmptySlotFailsQuietly) {
  ASSERT_EQ(player_.Init(6), 0);
  ASSERT_TRUE(player_.Load(kSongFiles[0], 0));
  EXPECT_EQ(player_.Play(4), E_POINTER);
  EXPECT_TRUE(MessageBoxLog().empty());
  EXPECT_EQ(player_.Play(0), 0);
}

TEST_F(MusicPlayerTest, SlotSixSilencesTheMusicForTheRestOfTheRun) {
  ASSERT_EQ(player_.Init(6), 0);
  ASSERT_EQ(LoadSongs(), 6);
  ASSERT_EQ(player_.Play(0), 0);
  // With six slots the valid numbers are 0 to 5, so 6 is the first one out of range.
  EXPECT_EQ(player_.Play(6), E_POINTER);
  EXPECT_EQ(player_.performance, nullptr);
  EXPECT_EQ(player_.loader, nullptr);
  EXPECT_EQ(player_.segments, nullptr);
  EXPECT_EQ(host_.Audio(), nullptr);  // the device is closed: silence

  EXPECT_EQ(player_.Play(0), E_POINTER);
  EXPECT_EQ(player_.Stop(), E_POINTER);
  // The range is checked before the missing performance: 7 gives the slot message even now, where
  // Play(0) gave the other one.
  EXPECT_EQ(player_.Play(7), E_POINTER);
  const std::string missing =
      "Performance \xEB\x98\x90\xEB\x8A\x94 Midi Segment\xEA\xB0\x80 \xEC\x97\x86\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4 -> OK";
  // One message for each failing call, in order: Play(6), Play(0), Stop, Play(7).
  EXPECT_THAT(MessageBoxLog(), ElementsAre(kSlotOutOfRange, "DirectMusic: Play \xEC\x8B\xA4\xED\x8C\xA8: " + missing,
                                           "DirectMusic: Stop \xEC\x8B\xA4\xED\x8C\xA8: " + missing, kSlotOutOfRange));
  EXPECT_THAT(host_.boxTypes, ElementsAre(MB_ICONERROR, MB_ICONERROR, MB_ICONERROR, MB_ICONERROR));
}

TEST_F(MusicPlayerTest, ReleaseTwiceReleasesNothingMoreAndEndsCom) {
  ASSERT_EQ(player_.Init(6), 0);
  ASSERT_EQ(LoadSongs(), 6);
  ASSERT_EQ(player_.Play(1), 0);
  EXPECT_EQ(player_.Release(), 0);
  EXPECT_EQ(player_.Release(), 0);
  EXPECT_EQ(player_.performance, nullptr);
  EXPECT_EQ(player_.segments, nullptr);
  EXPECT_EQ(player_.segmentState, nullptr);
  EXPECT_TRUE(MessageBoxLog().empty());
  // S_OK means this call initialized COM on the thread; it would be S_FALSE if the player still
  // held it.
  EXPECT_EQ(CoInitialize(nullptr), S_OK);  // COM was ended
  // Balances the CoInitialize above, so the next Init starts without COM again.
  CoUninitialize();
  // The player works again after a new Init.
  ASSERT_EQ(player_.Init(6), 0);
  ASSERT_EQ(LoadSongs(), 6);
  EXPECT_EQ(player_.Play(1), 0);
}

TEST_F(MusicPlayerTest, PlayLoopsUntilStoppedOrReplaced) {
  ASSERT_EQ(player_.Init(6), 0);
  ASSERT_EQ(LoadSongs(), 6);
  ASSERT_EQ(player_.Play(0), 0);
  // One pass of the song in frames, a bar of four quarters; five passes therefore run well beyond
  // its end.
  const int length = static_cast<int>(4 * kFramesPerQuarter);
  for (int pass = 0; pass < 5; ++pass) host_.Render(length);
  EXPECT_EQ(IsPlaying(), S_OK);
  // Replaces song 0 without a Stop in between.
  ASSERT_EQ(player_.Play(5), 0);
  EXPECT_EQ(player_.currentSlot, 5u);
  EXPECT_EQ(IsPlaying(), S_OK);
  EXPECT_EQ(player_.Stop(), 0);
  EXPECT_EQ(IsPlaying(), S_FALSE);
  EXPECT_TRUE(MessageBoxLog().empty());
}

class MusicSoundTest : public MusicPlayerTest {
 protected:
  void SetUp() override {
    MusicPlayerTest::SetUp();
    // The skip returns from SetUp before Init, and the test body is not run.
    if (SharedSynthesizer() == nullptr) GTEST_SKIP() << "no SoundFont on this machine";
    ASSERT_EQ(player_.Init(6), 0);
    ASSERT_EQ(LoadSongs(), 6);
  }
};

// The two limits lie a factor of 100 apart, so a faint remainder counts as neither sound nor
// silence.
constexpr float kAudible = 0.01f;
constexpr float kSilent = 1e-4f;

TEST_F(MusicSoundTest, RenderedSoundWhilePlayingAndSilenceAfterStop) {
  EXPECT_LT(Peak(host_.Render(4410)), kSilent);  // nothing started yet
  ASSERT_EQ(player_.Play(0), 0);
  EXPECT_GT(Peak(host_.Render(22050)), kAudible);
  ASSERT_EQ(player_.Stop(), 0);
  host_.Render(441);                             // a fade of a few milliseconds, not a click
  EXPECT_LT(Peak(host_.Render(4410)), kSilent);  // then silence, reverb tail included
}

// Slot 2 holds the song with a single hit at its start. Were the second Play to carry on from the
// current position, the last window would hold no hit.
TEST_F(MusicSoundTest, PlayingTheSameSlotAgainStartsItFromTheBeginning) {
  ASSERT_EQ(player_.Play(2), 0);
  EXPECT_GT(Peak(host_.Render(4410)), kAudible);  // the hit
  host_.Render(44100);
  EXPECT_LT(Peak(host_.Render(4410)), kAudible);  // well after it
  ASSERT_EQ(player_.Play(2), 0);
  EXPECT_GT(Peak(host_.Render(4410)), kAudible);  // the hit again, at once
}

TEST_F(MusicSoundTest, ALoopPointAddsNoGapToTheTune) {
  ASSERT_EQ(player_.Play(1), 0);
  const size_t length = 4 * kFramesPerQuarter;
  std::vector<float> samples;
  // Renders about three passes in blocks of 735 frames, so loop points need not fall on a block
  // edge; the division drops a partial last block.
  for (int step = 0; step < 3 * static_cast<int>(length) / 735; ++step) {
    std::vector<float> block = host_.Render(735);
    samples.insert(samples.end(), block.begin(), block.end());
  }
  // The tune's own quietest stretch, inside its first pass after the attack.
  const size_t own = LongestQuietRun(samples, 2048, length - 2048, 1e-3f);
  // Reaches from 2048 frames before the first loop point to 2048 after the second, so a gap at
  // either would lengthen the run.
  const size_t acrossLoops = LongestQuietRun(samples, length - 2048, 2 * length + 2048, 1e-3f);
  // The tune has quiet stretches of its own, so the limit is relative to them, with 64 frames to
  // spare.
  EXPECT_LE(acrossLoops, own + 64);
  EXPECT_GT(Peak(samples, length, length + 735), kAudible);
  EXPECT_GT(Peak(samples, 2 * length, 2 * length + 735), kAudible);
}

TEST_F(MusicPlayerTest, WithoutAnAudioDeviceTheGameGoesOnInSilence) {
  host_.failAudio = true;
  // Capturing starts before Init because the warning is written during it.
  testing::internal::CaptureStderr();
  ASSERT_EQ(player_.Init(6), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("music is silent: the audio device cannot be opened (test device refused)"), std::string::npos)
      << said;
  ASSERT_EQ(LoadSongs(), 6);
  ASSERT_EQ(player_.Play(0), 0);
  // Play and Stop still change the playing state though no device is open.
  EXPECT_EQ(IsPlaying(), S_OK);
  EXPECT_EQ(player_.Stop(), 0);
  EXPECT_EQ(IsPlaying(), S_FALSE);
  EXPECT_EQ(player_.Play(6), E_POINTER);
  EXPECT_THAT(MessageBoxLog(), ElementsAre(kSlotOutOfRange));
}

// The synthesizer is made once a process, so this runs in a fresh one.
TEST_F(MusicPlayerTest, WithoutASoundFontTheMusicIsSilentButKeepsItsTime) {
  // The threadsafe style runs the test binary again for the child, instead of only forking a
  // process that may already hold a synthesizer.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits with 0 only if the music is silent yet playing after 22050 frames and has
  // ended after 1025 more passes: the repeats are finite, and silent rendering still moves time
  // on. The pattern is matched against the child's stderr.
  EXPECT_EXIT(
      {
        setenv("LIRAE_SOUNDFONT", "/nonexistent/lirae.sf2", 1);
        const bool ok = player_.Init(6) == 0 && LoadSongs() == 6 && player_.Play(0) == 0 &&
                        Peak(host_.Render(22050)) == 0.0f && IsPlaying() == S_OK && MessageBoxLog().empty();
        for (int pass = 0; pass < 1025; ++pass) host_.Render(static_cast<int>(4 * kFramesPerQuarter));
        std::exit(ok && IsPlaying() == S_FALSE ? 0 : 1);
      },
      testing::ExitedWithCode(0), "music is silent: .*/nonexistent/lirae.sf2");
}

}  // namespace
