/*
 * Checks how a scene file becomes the command list of the game screen. LoadScene needs the header
 * word, makes room for the lines that begin with two number signs, and keeps records for real
 * commands only, so capacity can exceed count. The failures tested show one message box, return
 * false and leave no commands. A success also empties the character slots and resets the program
 * counter, but keeps the variables.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/game_fixture.h"

namespace {

using story_test::GameTest;
using story_test::Scene;

const std::string kOpenFailed =
    "\xBF\xC0\xB7\xF9: \xC6\xC4\xC0\xCF\xC0\xBB \xBF\xAD\xC1\xF6 \xB8\xF8\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9.";
const std::string kNoHeader =
    "\xBF\xC0\xB7\xF9: \xC7\xEC\xB4\xF5\xB8\xA6 \xC3\xA3\xC1\xF6 \xB8\xF8\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9.";
const std::string kNoMemory =
    "\xBF\xC0\xB7\xF9: \xB8\xDE\xB8\xF0\xB8\xAE \xBA\xCE\xC1\xB7\xC0\xB8\xB7\xCE \xC0\xDA\xB7\xE1\xB8\xA6 "
    "\xC0\xD0\xBE\xEE\xB5\xE9\xC0\xCF \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";

class SceneLoaderTest : public GameTest {};

TEST_F(SceneLoaderTest, AMissingFileCannotBeOpened) {
  EXPECT_FALSE(game->LoadScene("scene\\scn009.txt"));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], kOpenFailed);
  EXPECT_EQ(host_.boxTypes[0], static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(game->commands, nullptr);
  EXPECT_EQ(game->commandCount, 0);
}

TEST_F(SceneLoaderTest, AFileWithoutTheHeaderWordFails) {
  // Near misses: the header word with a letter glued on, and the word without its number signs. It
  // has to match as a whole.
  WriteScene(1, "##say 1 \\x\\\r\n##SceneDescriptorX\r\nSceneDescriptor\r\n");
  EXPECT_FALSE(game->LoadScene("scene\\scn001.txt"));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], kNoHeader);
  EXPECT_EQ(game->commands, nullptr);
}

TEST_F(SceneLoaderTest, TooManyCommandLinesCountAsMemoryRunningOut) {
  std::string text = "##SceneDescriptor\n";
  text.reserve((1u << 22) * 3 + 32);
  // That is 4,194,304 lines besides the header. None is a command, but a line counts towards the
  // array by its number signs alone, which takes the total past what the loader accepts.
  for (int i = 0; i < (1 << 22); ++i) text += "##\n";
  WriteScene(1, text);
  EXPECT_FALSE(game->LoadScene("scene\\scn001.txt"));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], kNoMemory);
  EXPECT_EQ(game->commands, nullptr);
}

TEST_F(SceneLoaderTest, TheHeaderMayStandOnTheTenthLine) {
  std::string text;
  for (int i = 1; i <= 9; ++i) text += "note " + std::to_string(i) + "\n";
  text += "  ##SceneDescriptor  written late\n##initend\n";
  WriteScene(1, text);
  ASSERT_TRUE(game->LoadScene("scene\\scn001.txt"));
  EXPECT_TRUE(Boxes().empty());
  ASSERT_EQ(game->commandCount, 1);
  EXPECT_EQ(game->commands[0]->kind, InitEnd);
  EXPECT_EQ(game->commands[0]->sourceLine, 11);
}

TEST_F(SceneLoaderTest, SlotsForEveryCommandLineRecordsForCommandsOnly) {
  WriteScene(3, Scene({"##say 0 \\a\\", "  ##say 0 \\indented\\", "## a note", "##loadchar1 0 A 1", "##Say 1 \\b\\",
                       "free text", "", "##appearpan 1 2 3 4", "##appear 1 2 3 4"}));
  ASSERT_TRUE(game->LoadScene("scene\\SCN003.TXT"));
  // The header, the say, the note, the glued word, the capital S and the two appears.
  EXPECT_EQ(game->commandCapacity, 7);
  ASSERT_EQ(game->commandCount, 3);
  const int kinds[] = {Say, AppearPan, Appear};
  const int lines[] = {2, 9, 10};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(game->commands[i]->kind, kinds[i]);
    EXPECT_EQ(game->commands[i]->index, i);
    EXPECT_EQ(game->commands[i]->sourceLine, lines[i]);
  }
  EXPECT_EQ(game->programCounter, 0);
  EXPECT_STREQ(game->sceneName, "scene\\SCN003.TXT");
}

TEST_F(SceneLoaderTest, ALongLineIsReadAsSeveral) {
  const std::string tail = "##initend";
  WriteScene(1, Scene({"##say 1 \\" + std::string(600, 'a') + "\\", std::string(511, '#') + tail}));
  ASSERT_TRUE(game->LoadScene("scene\\scn001.txt"));
  ASSERT_EQ(game->commandCount, 2);
  const auto* say = static_cast<const SayCommand*>(game->commands[0]);
  EXPECT_EQ(say->length, 511 - 9);  // the first piece, after "##say 1 \"
  // The second piece of a line of number signs is a command of its own.
  EXPECT_EQ(game->commands[1]->kind, InitEnd);
  EXPECT_EQ(game->commands[1]->sourceLine, 3);
  EXPECT_EQ(game->commandCapacity, 4);
}

TEST_F(SceneLoaderTest, ASuccessfulLoadEmptiesTheCharacterSlotsOnly) {
  WriteCharacterBitmaps();
  StartGame(Scene({"##loadchar 0 A 1", "##loadchar 4 B 2", "##setval 7 3", "##initend"}));
  Frames(4);
  ASSERT_NE(game->characters[0], nullptr);
  WriteScene(2, Scene({}));
  ASSERT_TRUE(game->LoadScene("scene\\scn002.txt"));
  for (Character* character : game->characters) EXPECT_EQ(character, nullptr);
  EXPECT_EQ(game->variables[7], 3);
  EXPECT_EQ(game->initEnded, 1);
  EXPECT_EQ(game->commandCount, 0);
}

TEST_F(SceneLoaderTest, AFailedLoadLeavesTheCharactersAndNoCommands) {
  WriteCharacterBitmaps();
  StartGame(Scene({"##loadchar 0 A 1"}));
  Frames(1);
  // Scene 2 was not written. The old commands are dropped even though the load fails, but the
  // characters are kept until a load succeeds.
  EXPECT_FALSE(game->LoadScene("scene\\scn002.txt"));
  EXPECT_NE(game->characters[0], nullptr);
  EXPECT_EQ(game->commandCount, 0);
}

TEST_F(SceneLoaderTest, ParseCommandWithoutRoomStoresNothing) {
  EXPECT_EQ(game->ParseCommand("##initend"), 0);
  WriteScene(1, Scene({"##initend"}));
  ASSERT_TRUE(game->LoadScene("scene\\scn001.txt"));
  EXPECT_EQ(game->ParseCommand("##initend"), 1);  // the header's slot is free
  // ParseCommand leaves the count to its caller. Raising it from 1 to 2 reaches the capacity of
  // two, header and ##initend, so the next call finds no room.
  ++game->commandCount;
  EXPECT_EQ(game->ParseCommand("##initend"), 0);
}

}  // namespace
