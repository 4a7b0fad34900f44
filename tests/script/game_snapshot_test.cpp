// The game screen taken at the place its story rests and rebuilt from it.
#include "script/snapshots.h"

#include <gtest/gtest.h>

#include "script/game_fixture.h"

namespace {

using story_test::Scene;

// Scene 2 has eight commands, counted from 0 without the header, so the choice is command 6 and
// ##endif is command 7. The tests reach it by way of scene 1.
class GameSnapshotTest : public story_test::PicturedGameTest {
 protected:
  void SetUp() override {
    PicturedGameTest::SetUp();
    // Command 6 is the choice the story rests on.
    WriteScene(2, Scene({"##loadbg data\\bg.bmp", "##loadchar 3 Mina 2", "##appear 3 40 -2 1", "##setval 7 9",
                         "##if val 7 == num 9", "##midplay 1", "##selection 2 \\A\\ \\B\\", "##endif"}));
  }

  // A game at the choice of scene 2, reached from scene 1.
  void PlayToTheChoice() {
    // Scene 2 has no ##initend of its own, so scene 1 runs it first.
    StartGame(Scene({"##initend", "##nextscene 2"}));
    for (int i = 0; i < 100 && game->selectionWindow.closed != 0; ++i) game->Update();
    // A failed ASSERT returns from this helper only; the calling test carries on with its own
    // checks.
    ASSERT_EQ(game->selectionWindow.closed, 0);
  }
};

TEST_F(GameSnapshotTest, AChoiceIsTakenAndOpensAgainInANewGame) {
  PlayToTheChoice();
  // This is the command being waited on, one behind programCounter, which has already moved to 7.
  ASSERT_EQ(RestingCommand(*game), 6);
  GameSnapshot snapshot;
  ASSERT_TRUE(TakeGameSnapshot(*game, 1, &snapshot));
  EXPECT_EQ(snapshot.sceneName, "scene\\scn002.txt");
  EXPECT_EQ(snapshot.backgroundName, "data\\bg.bmp");
  EXPECT_EQ(snapshot.conditionFlag, 1);
  EXPECT_EQ(snapshot.variables[7], 9);
  EXPECT_EQ(snapshot.song, 1);
  EXPECT_TRUE(snapshot.characters[3].present);
  EXPECT_EQ(snapshot.characters[3].kind, 2);
  EXPECT_FALSE(snapshot.characters[0].present);

  game = std::make_unique<GameScreen>();
  StartGame(Scene({"##initend", "##say 7 \\first\\"}));
  // The new game stands in another scene with its window hidden, so the state checked below has to
  // be put back by the restore.
  game->messageWindow.visible = 0;
  ASSERT_TRUE(RestoreGameSnapshot(*game, snapshot));
  EXPECT_EQ(std::string(game->sceneName), "scene\\scn002.txt");
  EXPECT_EQ(std::string(game->backgroundName), "data\\bg.bmp");
  EXPECT_NE(game->background.surface, nullptr);
  EXPECT_EQ(game->variables[7], 9);
  EXPECT_EQ(game->conditionFlag, 1);
  EXPECT_EQ(game->messageWindow.visible, 1);
  ASSERT_NE(game->characters[3], nullptr);
  EXPECT_NE(dynamic_cast<EmCharacter*>(game->characters[3]), nullptr);
  EXPECT_STREQ(game->characters[3]->name, "Mina");
  EXPECT_EQ(game->characters[3]->x, 40);
  EXPECT_EQ(game->characters[3]->y, -2);
  EXPECT_EQ(game->characters[3]->visible, 1);
  EXPECT_EQ(game->characters[0], nullptr);
  // The restore leaves the story just before command 6. This frame runs it anew, which reopens the
  // choice and moves the counter to 7.
  game->Update();
  EXPECT_EQ(game->selectionWindow.closed, 0);  // the choice opens again
  EXPECT_EQ(game->programCounter, 7);
  EXPECT_EQ(RestingCommand(*game), 6);
}

TEST_F(GameSnapshotTest, OnlyARestingStoryIsTaken) {
  StartGame(Scene({"##initend", "##setval 3 1", "##say 7 \\x\\", "##setval 4 1"}));
  GameSnapshot snapshot;
  game->Update();
  // Nothing is being waited for, since ##setval can run in the next frame, so there is no resting
  // place to save.
  EXPECT_EQ(RestingCommand(*game), -1);
  EXPECT_FALSE(TakeGameSnapshot(*game, -1, &snapshot));
  RunUntilWaiting();
  EXPECT_EQ(RestingCommand(*game), 2);
  DismissLine();
  EXPECT_EQ(RestingCommand(*game), -1);
  EXPECT_FALSE(TakeGameSnapshot(*game, -1, &snapshot));
}

// A save that does not fit the game's files leaves the screen as it was.
TEST_F(GameSnapshotTest, ASceneThatIsGoneOrTooShortIsRefused) {
  PlayToTheChoice();
  GameSnapshot snapshot;
  ASSERT_TRUE(TakeGameSnapshot(*game, -1, &snapshot));
  // The first scene file does not exist. The second has commands 0 to 7, so index 8 is one past
  // its end.
  for (const auto& [scene, index] : {std::pair{"scene\\scn009.txt", 0}, std::pair{"scene\\scn002.txt", 8}}) {
    SCOPED_TRACE(scene);
    GameSnapshot bad = snapshot;
    bad.sceneName = scene;
    bad.commandIndex = index;
    // Differs from the live value 9, so a restore that copied the variables before checking the
    // scene would show here.
    bad.variables[7] = 1;
    EXPECT_FALSE(RestoreGameSnapshot(*game, bad));
    EXPECT_EQ(std::string(game->sceneName), "scene\\scn002.txt");
    EXPECT_EQ(game->programCounter, 7);
    EXPECT_EQ(game->variables[7], 9);
    EXPECT_EQ(game->selectionWindow.closed, 0);
  }
}

}  // namespace
