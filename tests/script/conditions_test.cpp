/*
 * Tests the script's variables and its if, else and endif commands through the game screen. Some
 * tests hand a built command straight to EvaluateCondition; others write a scene file and call
 * Update while the program counter moves towards the command count. Results are read from the
 * variables, from the message boxes the host recorded and from the notes written to stderr. Block
 * tests set marker variables inside and after the branches, so the values left at the end tell
 * which commands ran.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "script/game_fixture.h"

namespace {

using story_test::GameTest;
using story_test::Scene;

const std::string kCompareError =
    "\xBD\xBA\xC5\xA9\xB8\xB3\xC6\xAE \xBF\xC0\xB7\xF9: \xBA\xF1\xB1\xB3 \xBF\xC0\xB7\xF9";

class ConditionsTest : public GameTest {
 protected:
  // Runs a first scene to its end.
  void RunScene(std::initializer_list<std::string> lines) {
    // The limit of 1000 updates turns a script that never finishes into a failure instead of a
    // hang.
    StartGame(Scene(lines));
    for (int i = 0; i < 1000 && game->programCounter < game->commandCount; ++i) game->Update();
    ASSERT_EQ(game->programCounter, game->commandCount);
  }

  // With literal 1 the operand is the number to compare with; with 0 it is the index of another
  // variable. The operand stays signed, so -7 and -1 pass through unchanged, while variable and op
  // are cut to 16 bits.
  static IfCommand Condition(int variable, int op, int literal, int operand) {
    IfCommand command(If, 0);
    command.variable = static_cast<uint16_t>(variable);
    command.op = static_cast<uint16_t>(op);
    command.literal = literal;
    command.operand = operand;
    return command;
  }
};

TEST_F(ConditionsTest, ComparisonTable) {
  StartGame(Scene({}));
  // Variables 3 and 8 hold the same value, so comparing by index gives equal and not less:
  // {CompareEqual, 0, 8} tests 5 == 5, not 5 == 8.
  game->variables[3] = 5;
  game->variables[8] = 5;
  const struct {
    int op, literal, operand;
    bool holds;
  } cases[] = {
      {CompareGreater, 1, 3, true},    {CompareLess, 1, 3, false},    {CompareGreaterEqual, 1, 5, true},
      {CompareLessEqual, 1, 4, false}, {CompareNotEqual, 1, 4, true}, {CompareNotEqual, 1, 5, false},
      {CompareEqual, 1, 5, true},      {CompareEqual, 0, 8, true},    {CompareLess, 0, 8, false},
      {CompareLessEqual, 1, 5, true},  {CompareGreater, 1, -7, true}, {CompareEqual, 1, 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(game->EvaluateCondition(Condition(3, c.op, c.literal, c.operand)), c.holds)
        << "op " << c.op << " literal " << c.literal << " operand " << c.operand;
  }
  EXPECT_TRUE(game->EvaluateCondition(Condition(7, CompareEqual, 1, 0)));  // all zero at the start
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ConditionsTest, IndicesOutsideTheStoreAreACompareError) {
  StartGame(Scene({}));
  testing::internal::CaptureStderr();
  // 50 is the first index past the store, which ends at 49. A comparison that cannot be made is
  // false even for "not equal", and each call shows its own box.
  EXPECT_FALSE(game->EvaluateCondition(Condition(3, CompareNotEqual, 0, 50)));
  EXPECT_FALSE(game->EvaluateCondition(Condition(3, CompareNotEqual, 0, -1)));
  EXPECT_FALSE(game->EvaluateCondition(Condition(50, CompareNotEqual, 1, 1)));
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(Boxes().size(), 3u);
  for (const std::string& box : Boxes()) EXPECT_EQ(box, kCompareError);
}

TEST_F(ConditionsTest, VariableCommands) {
  // setval keeps its number as 16 unsigned bits, so -1 becomes 65535, while modifyval adds a
  // signed amount: 10 - 15 gives -5. getval copies the variable named into variable 0.
  RunScene({"##setval 4 10", "##modifyval 4 -15", "##setval 5 -1", "##setval 9 33", "##getval 9", "##setval 6 65535",
            "##modifyval 6 2147483647", "##nextscene 0"});
  EXPECT_EQ(game->variables[4], -5);
  EXPECT_EQ(game->variables[5], 65535);
  EXPECT_EQ(game->variables[0], 33);
  EXPECT_EQ(game->variables[9], 33);
  // The sum is formed unsigned because a signed overflow would be undefined here: 2147549182 wraps
  // to -2147418114.
  EXPECT_EQ(game->variables[6], static_cast<int>(65535u + 2147483647u));  // wraps
}

TEST_F(ConditionsTest, IndicesAbove49DoNothingAndTellTheAuthor) {
  testing::internal::CaptureStderr();
  RunScene({"##setval 0 1", "##setval 50 7", "##modifyval 60 1", "##getval 99"});
  const std::string notes = testing::internal::GetCapturedStderr();
  EXPECT_EQ(game->variables[0], 1);
  EXPECT_NE(notes.find("scene/scn001.txt:3: variable 50 is above 49"), std::string::npos) << notes;
  EXPECT_NE(notes.find("scene/scn001.txt:4: variable 60"), std::string::npos) << notes;
  EXPECT_NE(notes.find("scene/scn001.txt:5: variable 99"), std::string::npos) << notes;
  EXPECT_TRUE(Boxes().empty());
}

// One script and the marks it should leave; a mark of 0 means that its setval was skipped or is
// not in the script.
struct BlockCase {
  const char* name;
  int value;                       // of variable 3
  std::vector<std::string> lines;  // run between setting variable 3 and the end
  int marks[3];                    // variables 10, 11, 12 afterwards
};

// GoogleTest finds this through the parameter's type, so it must stay in the same namespace as
// BlockCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const BlockCase& c, std::ostream* out) { *out << c.name; }

class BlockTest : public ConditionsTest, public testing::WithParamInterface<BlockCase> {};

TEST_P(BlockTest, RunsOrSkipsTheRightCommands) {
  // The text is built here because RunScene takes only an initializer list. These lines end in a
  // bare LF, unlike the CR LF of Scene.
  const BlockCase& c = GetParam();
  std::string text = "##SceneDescriptor\n##setval 3 " + std::to_string(c.value) + "\n";
  for (const std::string& line : c.lines) text += line + "\n";
  WriteScene(1, text);
  ASSERT_EQ(game->Init(Device()), 0);
  for (int i = 0; i < 100 && game->programCounter < game->commandCount; ++i) game->Update();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(game->variables[10 + i], c.marks[i]) << "variable " << 10 + i;
  // Whatever path was taken, no block may leave the flag set behind it.
  EXPECT_EQ(game->conditionFlag, 0);
}

// In NoNestingFalseOuter variable 3 is 2, so the outer test fails and the skip runs past the inner
// if without evaluating it. It stops at the first endif, so variable 10 stays 0 although the inner
// test would hold, and 11 and 12 are set. The function at the end names each test after its case,
// so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockTest,
    testing::Values(
        BlockCase{"TrueNoElse", 1, {"##if x 3 == n 1", "##setval 10 1", "##endif", "##setval 12 1"}, {1, 0, 1}},
        BlockCase{"FalseNoElse", 2, {"##if x 3 == n 1", "##setval 10 1", "##endif", "##setval 12 1"}, {0, 0, 1}},
        BlockCase{"TrueElse",
                  1,
                  {"##if x 3 == n 1", "##setval 10 1", "##else", "##setval 11 1", "##endif", "##setval 12 1"},
                  {1, 0, 1}},
        BlockCase{"FalseElse",
                  2,
                  {"##if x 3 == n 1", "##setval 10 1", "##else", "##setval 11 1", "##endif", "##setval 12 1"},
                  {0, 1, 1}},
        // An inner block ends the outer skip, and its endif clears the one
        // flag, so the outer else runs as well.
        BlockCase{"NoNesting",
                  1,
                  {"##if x 3 == n 1", "##if x 3 == n 1", "##setval 10 1", "##endif", "##else", "##setval 11 1",
                   "##endif", "##setval 12 1"},
                  {1, 1, 1}},
        BlockCase{"NoNestingFalseOuter",
                  2,
                  {"##if x 3 == n 1", "##if x 3 == n 2", "##setval 10 1", "##endif", "##setval 11 1", "##endif",
                   "##setval 12 1"},
                  {0, 1, 1}},
        BlockCase{"StrayElseAndEndIf", 1, {"##else", "##endif", "##setval 10 1"}, {1, 0, 0}},
        BlockCase{"IdxOperand", 4, {"##setval 20 4", "##if x 3 == idx 20", "##setval 10 1", "##endif"}, {1, 0, 0}},
        BlockCase{"ChoiceVariable", 0, {"##setval 2 1", "##if x 2 == n 1", "##setval 10 1", "##endif"}, {1, 0, 0}}),
    [](const testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

TEST_F(ConditionsTest, IdxFiftyShowsTheMessageOnceAndSkipsTheTrueBranch) {
  testing::internal::CaptureStderr();
  // The failed comparison counts as false, so the skip goes to the endif and the script continues
  // after it.
  RunScene({"##if x 3 != idx 50", "##setval 10 1", "##endif", "##setval 11 1"});
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], kCompareError);
  EXPECT_EQ(game->variables[10], 0);
  EXPECT_EQ(game->variables[11], 1);
}

TEST_F(ConditionsTest, ASkipWithoutAnEndStopsAtTheEndOfTheScene) {
  testing::internal::CaptureStderr();
  StartGame(Scene({"##if x 3 == n 1", "##setval 10 1", "##setval 11 1"}));
  // A single update carries the skip over both setval commands to the end of the scene and writes
  // the note.
  EXPECT_EQ(game->Update(), ScreenStep::Stay);
  const std::string notes = testing::internal::GetCapturedStderr();
  EXPECT_EQ(game->programCounter, game->commandCount);
  EXPECT_EQ(game->variables[10], 0);
  EXPECT_NE(notes.find("scene/scn001.txt:2: no ##else or ##endif follows"), std::string::npos) << notes;
  EXPECT_EQ(game->Update(), ScreenStep::Stay);  // variable 1 is 0: the game stands still
  EXPECT_EQ(game->programCounter, game->commandCount);
}

TEST_F(ConditionsTest, NextSceneLetsTheRestOfTheSceneRun) {
  StartGame(Scene({"##nextscene 2", "##setval 10 1"}));
  // nextscene only stores its number in variable 1; the command after it still runs, and the scene
  // name has not changed by then.
  Frames(1);
  EXPECT_EQ(game->variables[1], 2);
  Frames(1);
  EXPECT_EQ(game->variables[10], 1);
  EXPECT_STREQ(game->sceneName, "scene\\scn001.txt");
}

}  // namespace
