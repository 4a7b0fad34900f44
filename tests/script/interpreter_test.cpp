/*
 * Runs script commands through the game screen and checks what they leave behind: characters in
 * their slots, the speaker and text of the message window, the current song, notes for the
 * script's author and pixels. Scenes advance a frame per command, so a test can look at the state
 * between two commands. Slot mistakes are told on stderr with scene file and line, and the story
 * goes on; the one message box expected here comes from the music player.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/game_app.h"
#include "base/shown_path.h"
#include "music/music_player.h"
#include "script/game_fixture.h"
#include "support/midi_builder.h"

namespace {

using story_test::Image;
using story_test::Scene;

class InterpreterTest : public story_test::PicturedGameTest {};

TEST_F(InterpreterTest, TheFirstSceneShowsBlackUntilInitEndRuns) {
  StartGame(Scene({"##loadbg data\\bg.bmp", "##loadchar 0 A 0", "##loadchar 1 B 2", "##appear 0 10 0 1",
                   "##appear 1 150 0 1", "##initend", "##say 7 \\x\\"}));
  // ##initend is the sixth command, so five frames must stay black although the background and
  // both characters are already loaded and placed.
  for (int frame = 1; frame <= 5; ++frame) {
    EXPECT_EQ(game->Update(), ScreenStep::Stay);
    const Image image = DrawnFrame();
    EXPECT_EQ(image.Count(0x000000), 640 * 480) << "frame " << frame;
  }
  EXPECT_EQ(game->Update(), ScreenStep::Stay);
  EXPECT_EQ(game->initEnded, 1);
  const Image image = DrawnFrame();
  EXPECT_LT(image.At(5, 5), 0x20u);  // the fade-in still covers it
  game->fader.SetMode(0);
  const Image clear = DrawnFrame();
  EXPECT_EQ(clear.At(5, 5), story_test::kBackgroundColour);
  EXPECT_EQ(clear.At(639, 5), 0x00FF00u);    // the background's last column is not copied
  EXPECT_EQ(clear.At(20, 300), 0xFFFF00u);   // slot 0, a yr body
  EXPECT_EQ(clear.At(160, 300), 0xFF00FFu);  // slot 1, an em body, drawn over it
  // The same column higher up, where slot 0 still shows because the body in slot 1 does not cover
  // it.
  EXPECT_EQ(clear.At(160, 100), 0xFFFF00u);
  EXPECT_EQ(clear.At(40, 400), story_test::kWindowColour);
}

TEST_F(InterpreterTest, LoadCharPicksTheKindAndReplacesTheOccupant) {
  // Type 1 gives an HrCharacter and 2 an EmCharacter, while 9 falls back to YrCharacter, the kind
  // that type 0 gives.
  StartGame(Scene({"##loadchar 0 First 1", "##appear 0 5 6 1", "##loadchar 0 Second 2", "##loadchar 1 Third 9"}));
  Frames(2);
  ASSERT_NE(dynamic_cast<HrCharacter*>(game->characters[0]), nullptr);
  EXPECT_STREQ(game->characters[0]->name, "First");
  EXPECT_EQ(game->characters[0]->visible, 1);
  EXPECT_EQ(game->characters[0]->x, 5);
  Frames(2);
  ASSERT_NE(dynamic_cast<EmCharacter*>(game->characters[0]), nullptr);
  EXPECT_STREQ(game->characters[0]->name, "Second");
  EXPECT_EQ(game->characters[0]->visible, 0);  // new characters start hidden
  EXPECT_NE(dynamic_cast<YrCharacter*>(game->characters[1]), nullptr);
}

TEST_F(InterpreterTest, SlotsAboveFourDoNothingAndTellTheAuthor) {
  // Slot 2 is in range but empty, so its ##appear has nothing to move. 65535 is the largest number
  // a 16-bit slot can hold and has to be refused like 5.
  StartGame(Scene({"##appear 2 1 1 1", "##loadchar 5 A 1", "##appear 65535 1 1 1", "##say 3 \\who\\"}));
  testing::internal::CaptureStderr();
  Frames(4);
  const std::string notes = testing::internal::GetCapturedStderr();
  for (Character* character : game->characters) EXPECT_EQ(character, nullptr);
  EXPECT_NE(notes.find("lirae: scene/scn001.txt:3: ##loadchar slot 5 is above 4"), std::string::npos) << notes;
  EXPECT_NE(notes.find("scene/scn001.txt:4: ##appear slot 65535 is above 4"), std::string::npos) << notes;
  EXPECT_NE(notes.find("scene/scn001.txt:5: ##say speaker slot 3 holds no character"), std::string::npos) << notes;
  EXPECT_EQ(game->messageWindow.speaker[0], '\0');
  EXPECT_EQ(game->programCounter, 4);
  EXPECT_TRUE(Boxes().empty());
}

// A run started outside the game folder names the scene from there, with
// '/', as the checker does; the game still opens it by its own name.
TEST_F(InterpreterTest, NotesNameTheSceneFromWhereTheRunStarted) {
  // The destructor empties the global however the test ends; otherwise later tests would find the
  // prefix in their notes.
  struct Restore {
    ~Restore() { g_shownGameFolder.clear(); }
  } restore;
  g_shownGameFolder = "../my game/";
  StartGame(Scene({"##loadchar 5 A 1"}));
  testing::internal::CaptureStderr();
  Frames(2);
  const std::string notes = testing::internal::GetCapturedStderr();
  // Compared whole: two frames over a single command must give one note and no other output.
  EXPECT_EQ(notes, "lirae: ../my game/scene/scn001.txt:2: ##loadchar slot 5 is above 4; ignored\n");
  EXPECT_STREQ(game->sceneName, "scene\\scn001.txt");
}

TEST_F(InterpreterTest, SayNamesTheSpeakerAndWaits) {
  // Speaker 100 has a fixed name that needs no character, 7 lies outside the slots and gives an
  // empty name, and 0 takes its name from the character in slot 0 and sets that character talking.
  const struct {
    const char* line;
    const char* speaker;
    int talking;
  } cases[] = {
      {"##say 100 \\hello\\", "\xB3\xAA", 0},  // 나
      {"##say 7 \\hello\\", "", 0},
      {"##say 0 \\hello\\", "Yuri", 1},
  };
  for (const auto& c : cases) {
    game = std::make_unique<GameScreen>();
    StartGame(Scene({"##loadchar 0 Yuri 0", c.line}));
    EXPECT_EQ(game->Update(), ScreenStep::Stay);
    EXPECT_EQ(game->Update(), ScreenStep::Stay);
    EXPECT_EQ(game->waiting, 1);
    EXPECT_STREQ(game->messageWindow.speaker, c.speaker) << c.line;
    EXPECT_EQ(game->characters[0]->talking, c.talking) << c.line;
    EXPECT_STREQ(game->messageWindow.lines[0], "hello");
    EXPECT_EQ(game->messageWindow.state, Typing);
    // Fully shown: nobody talks any more, but the line still waits.
    for (int i = 0; i < 1000 && game->messageWindow.state != Waiting; ++i) game->Update();
    // One more frame, so the check holds whether talking drops together with the state or a frame
    // later.
    game->Update();
    EXPECT_EQ(game->characters[0]->talking, 0);
    EXPECT_EQ(game->waiting, 1);
  }
}

TEST_F(InterpreterTest, CommandsWithoutEffectTakeOneFrameEach) {
  StartGame(Scene({"##loadwav 1 a.wav", "##appearpan 0 1 2 3", "##face 0 1", "##fadeinout 0 1 2", "##wavout 1 2",
                   "##autosave", "##initend"}));
  // Six commands stand before ##initend. A counter equal to the frame number shows that none of
  // them is skipped or holds the story.
  for (int frame = 1; frame <= 6; ++frame) {
    EXPECT_EQ(game->Update(), ScreenStep::Stay);
    EXPECT_EQ(game->programCounter, frame);
    EXPECT_EQ(game->initEnded, 0);
  }
  for (int value : game->variables) EXPECT_EQ(value, 0);
  Frames(1);
  EXPECT_EQ(game->initEnded, 1);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(InterpreterTest, MidPlayRestartsTheSongOnTheControllersPlayer) {
  WriteTinySongs(Root());
  MusicPlayer player(nullptr);
  ASSERT_EQ(player.Init(6), 0);
  const wchar_t* files[] = {L"midi\\m_op.mid",     L"midi\\m_menu.mid", L"midi\\m_room.mid",
                            L"midi\\m_normal.mid", L"midi\\m_ba.mid",   L"midi\\m_ed.mid"};
  for (unsigned slot = 0; slot < 6; ++slot) ASSERT_TRUE(player.Load(files[slot], slot));
  StartGame(Scene({"##midplay 3", "##midplay 9"}));
  game->musicPlayer = &player;
  Frames(1);
  EXPECT_EQ(player.currentSlot, 3u);
  EXPECT_TRUE(Boxes().empty());
  // Song 9 is past the six loaded slots: the player refuses it and song 3 stays current.
  Frames(1);
  EXPECT_EQ(player.currentSlot, 3u);
  EXPECT_EQ(Boxes().size(), 1u);  // the player's own message for a song above 5
  // The player is a local and is destroyed before the fixture's game, so the game must not keep
  // pointing at it.
  game->musicPlayer = nullptr;
}

TEST_F(InterpreterTest, MidPlayWithoutAPlayerDoesNothing) {
  ASSERT_EQ(game->musicPlayer, nullptr);
  StartGame(Scene({"##midplay 2"}));
  EXPECT_EQ(game->Update(), ScreenStep::Stay);
  EXPECT_EQ(game->programCounter, 1);
}

}  // namespace
