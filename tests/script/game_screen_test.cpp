/*
 * Steps a whole game screen through small scenes and checks how they start, chain, wait, end and
 * redraw. StartGame loads the given text as scene 1, and Update then runs the story while the
 * tests look at the screen's state, the recorded message boxes and the drawn frame. A command
 * takes a frame, so frame counts follow from the number of commands; ##say and ##selection hold
 * the story until a press releases it. Presses go through the shared g_keyState and stay there
 * until something takes them.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/game_fixture.h"

namespace {

using story_test::GameTest;
using story_test::Image;
using story_test::Scene;

const std::string kOpenFailed =
    "\xBF\xC0\xB7\xF9: \xC6\xC4\xC0\xCF\xC0\xBB \xBF\xAD\xC1\xF6 \xB8\xF8\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9.";
const std::string kSceneMissing =
    "\xC6\xC4\xC0\xCF\xC0\xBB \xC3\xA3\xC0\xBB \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9: scene\\scn005.txt";

class GameScreenTest : public GameTest {};

TEST_F(GameScreenTest, DrawsBlackUntilInitEndAndThenClearsWithoutABackground) {
  StartGame(Scene({"##setval 3 1", "##initend"}));
  EXPECT_EQ(DrawnFrame().Count(0x000000), 640 * 480);
  Frames(2);
  // Mode 0 switches the fade off, so the pixels below are the drawn colours and not ones darkened
  // by the fade-in.
  game->fader.SetMode(0);
  const Image frame = DrawnFrame();
  EXPECT_EQ(frame.At(5, 5), 0x000000u);  // no background yet: a cleared frame
  EXPECT_EQ(frame.At(40, 400), story_test::kWindowColour);
}

TEST_F(GameScreenTest, TheFadeInIsGoneAfter116FramesInTheFirstGame) {
  StartGame(Scene({}));
  EXPECT_EQ(game->fader.mode, 2);
  EXPECT_EQ(game->fader.fadeAlpha, 255);
  int frames = 0;
  while (game->fader.mode != 0 && frames < 1000) {
    game->Update();
    ++frames;
  }
  EXPECT_EQ(frames, 116);
  EXPECT_EQ(game->fader.fadeAlpha, 0);
}

TEST_F(GameScreenTest, TheFadeInTakes113To116FramesWhereverTheFaderCountStands) {
  for (int start = 0; start < 4; ++start) {
    game = std::make_unique<GameScreen>();
    StartGame(Scene({}));
    // Set after StartGame, so nothing done while starting can replace it. The starting count
    // shifts the end of the fade by at most 116 - 113 = 3 frames.
    game->fader.frameCounter = start;
    int frames = 0;
    while (game->fader.mode != 0 && frames < 1000) {
      game->Update();
      ++frames;
    }
    EXPECT_GE(frames, 113) << start;
    EXPECT_LE(frames, 116) << start;
  }
}

TEST_F(GameScreenTest, ScenesChainAndVariableOneIsResetAfterEachLoad) {
  WriteScene(2, Scene({"##setval 11 2", "##nextscene 3"}));
  WriteScene(3, Scene({"##setval 12 3", "##nextscene -1"}));
  StartGame(Scene({"##setval 10 1", "##nextscene 2"}));
  Frames(2);
  // ##nextscene loads nothing itself: it puts the scene number into variable 1, and the Update
  // after the last command acts on it.
  EXPECT_EQ(game->variables[1], 2);
  EXPECT_EQ(game->Update(), ScreenStep::Stay);  // the scene is over: scene 2 is loaded
  EXPECT_STREQ(game->sceneName, "scene\\scn002.txt");
  EXPECT_EQ(game->variables[1], 0);
  EXPECT_EQ(game->programCounter, 0);
  Frames(1);
  EXPECT_EQ(game->variables[11], 2);
  Frames(2);
  EXPECT_STREQ(game->sceneName, "scene\\scn003.txt");
  Frames(2);
  EXPECT_EQ(game->variables[1], -1);
  // A next scene of -1 ends the game without a message. The sum 1 + 2 + 3 = 6 then shows that the
  // other variables outlive the scene changes.
  EXPECT_EQ(game->Update(), ScreenStep::Leave);
  EXPECT_EQ(game->variables[10] + game->variables[11] + game->variables[12], 6);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(GameScreenTest, AMissingNextSceneGivesBothMessagesThenEndsTheGame) {
  StartGame(Scene({"##nextscene 5"}));
  // This frame runs ##nextscene. The next one tries to load scene 5, fails with the first message
  // and adds the second, which names the file.
  EXPECT_EQ(game->Update(), ScreenStep::Stay);
  EXPECT_EQ(game->Update(), ScreenStep::Leave);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[0], kOpenFailed);
  EXPECT_EQ(Boxes()[1], kSceneMissing);
  EXPECT_EQ(host_.boxTypes[1], static_cast<UINT>(MB_ICONERROR));
}

TEST_F(GameScreenTest, AHeaderOnlySceneStandsStillAndIgnoresEscape) {
  StartGame(Scene({}));
  game->fader.SetMode(0);
  g_keyState.pressed[VK_ESCAPE] = 1;
  // No command is left to run and no ##nextscene has named a successor, so Update neither moves on
  // nor leaves, and the press stays untaken.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(game->Update(), ScreenStep::Stay);
  EXPECT_EQ(g_keyState.pressed[VK_ESCAPE], 1);
  EXPECT_EQ(game->programCounter, 0);
}

TEST_F(GameScreenTest, EscapeEndsTheGameDuringALine) {
  StartGame(Scene({"##say 100 \\a long line that is still typing\\", "##setval 10 1"}));
  Frames(3);
  ASSERT_EQ(game->messageWindow.state, Typing);
  g_keyState.pressed[VK_ESCAPE] = 1;
  EXPECT_EQ(game->Update(), ScreenStep::Leave);
  EXPECT_EQ(g_keyState.pressed[VK_ESCAPE], 0);
}

TEST_F(GameScreenTest, EscapeIsNotTakenWhileAChoiceIsOpen) {
  // The index of the chosen text, counted from 0, goes into variable 2. The word before the 1 is
  // not idx, so the 1 is a plain number: a click on No gives 1 == 1 and the ##setval runs.
  StartGame(Scene({"##selection 2 \\Yes\\ \\No\\", "##if x 2 == n 1", "##setval 10 1", "##endif"}));
  EXPECT_EQ(game->Update(), ScreenStep::Stay);
  EXPECT_EQ(game->waiting, 1);
  g_keyState.pressed[VK_ESCAPE] = 1;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(game->Update(), ScreenStep::Stay);
  EXPECT_EQ(game->waiting, 1);
  EXPECT_EQ(g_keyState.pressed[VK_ESCAPE], 1);
  MoveMouse(100, 180);
  Press(VK_LBUTTON);
  EXPECT_EQ(game->Update(), ScreenStep::Stay);
  EXPECT_EQ(game->variables[2], 1);
  EXPECT_EQ(game->waiting, 0);
  EXPECT_EQ(g_keyState.pressed[VK_ESCAPE], 0);  // dropped with the other presses
  Frames(3);
  EXPECT_EQ(game->variables[10], 1);
}

TEST_F(GameScreenTest, TheClickThatChoseDoesNotHurryTheNextLine) {
  StartGame(Scene({"##selection 2 \\Yes\\ \\No\\", "##say 100 \\next line\\"}));
  game->Update();
  MoveMouse(100, 120);
  Press(VK_LBUTTON);
  game->Update();  // chosen
  EXPECT_EQ(game->variables[2], 0);
  for (int i = 0; i < 5; ++i) {
    g_keyState.Poll();  // the button is still down on the host: not a new press
    // Written after Poll, so that Update sees the button held whatever Poll read. A held button
    // without a new press must not speed up the line.
    g_keyState.held[VK_LBUTTON] = 0x80;
    game->Update();
  }
  Lift(VK_LBUTTON);
  Frames(3);
  EXPECT_EQ(game->messageWindow.state, Typing);
  EXPECT_EQ(game->messageWindow.fastForward, 0);
}

TEST_F(GameScreenTest, ABadChoiceCountShowsTheMessageAndEscapeStillWorks) {
  const std::string kChoiceError =
      "\xBD\xBA\xC5\xA9\xB8\xB3\xC6\xAE \xBF\xC0\xB7\xF9: \xBC\xB1\xC5\xC3\xC1\xF6 \xBF\xC0\xB7\xF9";
  testing::internal::CaptureStderr();
  StartGame(Scene({"##selection 0"}));
  EXPECT_EQ(game->Update(), ScreenStep::Stay);
  EXPECT_EQ(game->waiting, 1);
  const std::string notes = testing::internal::GetCapturedStderr();
  EXPECT_NE(notes.find("scene/scn001.txt:2: ##selection count 0 is not 2 or 3"), std::string::npos) << notes;
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], kChoiceError);
  // waiting is 1 here just as with an open choice, but the window is closed, and that is what lets
  // Escape through below.
  EXPECT_EQ(game->selectionWindow.closed, 1);
  EXPECT_EQ(game->Update(), ScreenStep::Stay);
  EXPECT_EQ(game->waiting, 1);
  g_keyState.pressed[VK_ESCAPE] = 1;
  EXPECT_EQ(game->Update(), ScreenStep::Leave);
}

TEST_F(GameScreenTest, ALineWaitsUntilDismissed) {
  StartGame(Scene({"##say 100 \\hi\\", "##setval 10 1"}));
  EXPECT_EQ(game->Update(), ScreenStep::Stay);
  EXPECT_EQ(game->waiting, 1);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(game->Update(), ScreenStep::Stay);
  EXPECT_EQ(game->messageWindow.state, Waiting);
  // The counter moved past ##say when it ran, so it already points at ##setval while waiting holds
  // the story back.
  EXPECT_EQ(game->programCounter, 1);
  g_keyState.pressed[VK_SPACE] = 1;
  game->Update();
  EXPECT_EQ(game->waiting, 0);
  game->Update();
  EXPECT_EQ(game->variables[10], 1);
}

TEST_F(GameScreenTest, ASecondGameStartsClean) {
  WriteCharacterBitmaps();
  StartGame(Scene({"##loadchar 0 A 1", "##setval 4 9", "##initend", "##say 0 \\x\\"}));
  // Four frames run the commands and the fade needs at most 116, so 120 frames see both finished.
  Frames(120);
  ASSERT_EQ(game->fader.mode, 0);
  game->Release();
  EXPECT_EQ(game->commandCount, 0);
  EXPECT_EQ(game->initEnded, 0);
  EXPECT_EQ(game->characters[0], nullptr);
  EXPECT_EQ(game->messageWindow.state, Idle);
  // Init reads the scene 1 file still on disk, hence four commands again, while variable 4 falls
  // from 9 back to 0.
  ASSERT_EQ(game->Init(Device()), 0);
  EXPECT_EQ(game->programCounter, 0);
  EXPECT_EQ(game->commandCount, 4);
  EXPECT_EQ(game->waiting, 0);
  EXPECT_EQ(game->variables[4], 0);
  EXPECT_EQ(game->fader.mode, 2);
  EXPECT_EQ(game->fader.fadeAlpha, 255);
  EXPECT_STREQ(game->sceneName, "scene\\scn001.txt");
}

TEST_F(GameScreenTest, InitFailsWithoutItsBitmapsOrItsFirstScene) {
  EXPECT_LT(game->Init(Device()), 0);  // no scn001
  EXPECT_EQ(Boxes().back(), kOpenFailed);
  // With the scene in place, the second failure comes from the removed bitmap and not from the
  // loader.
  WriteScene(1, Scene({}));
  std::filesystem::remove("data/selcheck.bmp");
  EXPECT_LT(game->Init(Device()), 0);
}

TEST_F(GameScreenTest, RestoreTakesTheNewDeviceAndKeepsTheChoicesShown) {
  StartGame(Scene({"##initend", "##selection 2 \\Yes\\ \\No\\"}));
  Frames(2);
  game->fader.SetMode(0);
  EXPECT_EQ(game->Restore(Device()), 0);
  EXPECT_EQ(game->device, &Device());
  const Image frame = DrawnFrame();
  EXPECT_EQ(frame.At(31, 101), story_test::kBoxColour);
  EXPECT_EQ(frame.At(61, 166), story_test::kBoxColour);
}

}  // namespace
