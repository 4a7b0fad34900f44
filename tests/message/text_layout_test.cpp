#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cp949_rule.h"
#include "message/message_window.h"
#include "shell/key_state.h"

namespace {

const std::string kGa = "\xB0\xA1";  // 가

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

struct LayoutCase {
  const char* name;
  std::string text;
  std::vector<int> lineBytes;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class LayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, CutsIntoLinesByTheByteRule) {
  const LayoutCase& c = GetParam();
  MessageWindow window;
  window.SetText(c.text.c_str());
  EXPECT_EQ(window.state, Starting);
  ASSERT_EQ(window.lastLine + 1, static_cast<int>(c.lineBytes.size()));
  std::string joined;
  for (int i = 0; i < 4; ++i) {
    const int expected = i < static_cast<int>(c.lineBytes.size()) ? c.lineBytes[i] : 0;
    EXPECT_EQ(window.lineBytes[i], expected) << "line " << i;
    EXPECT_EQ(std::string(window.lines[i]).size(), static_cast<size_t>(expected)) << "line " << i;
    joined += window.lines[i];
  }
  // Nothing is lost or reordered before the fourth line's cut.
  EXPECT_EQ(joined, c.text.substr(0, joined.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LayoutTest,
    // clang-format off
    testing::Values(
        LayoutCase{"Empty", "", {0}}, LayoutCase{"Ascii63", std::string(63, 'a'), {63}},
        LayoutCase{"Ascii64", std::string(64, 'a'), {63, 1}},
        LayoutCase{"PairAt62", std::string(62, 'a') + kGa, {62, 2}},
        LayoutCase{"PairAt61", std::string(61, 'a') + kGa + "b", {63, 1}},
        LayoutCase{"AllTwoByte", Repeat(kGa, 40), {62, 18}},
        LayoutCase{"AllTwoByteFourLines", Repeat(kGa, 110), {62, 62, 62, 34}},
        // A lead byte before ASCII is two one-byte characters and may be split.
        LayoutCase{"LeadBeforeAscii", std::string(62, 'a') + "\xB0" + "A" + "bc", {63, 3}},
        LayoutCase{"AsciiFourLines", std::string(63 * 3 + 10, 'a'), {63, 63, 63, 10}},
        // The remainder after three cuts is cut to the fourth line's slot too.
        LayoutCase{"FourthLineCut", std::string(300, 'a'), {63, 63, 63, 63}},
        LayoutCase{"FourthLineCutTwoByte", std::string(189, 'a') + Repeat(kGa, 40), {63, 63, 63, 62}},
        LayoutCase{"LongerThanTheWorkingCopy", std::string(2000, 'z'), {63, 63, 63, 63}}),
    // clang-format on
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The cut shared by the lines here, the scene's text fields and the visual
// elements' names.
TEST(Cp949Cut, TakesTheLongestPrefixThatSplitsNoCharacter) {
  const struct {
    std::string text;
    size_t limit;
    size_t length;
  } cases[] = {
      {"", 5, 0},
      {"abc", 0, 0},
      {"abc", 5, 3},
      {"abc", 3, 3},
      {"abc", 2, 2},
      {"a" + kGa, 2, 1},  // the pair would cross the limit
      {"a" + kGa, 3, 3},
      {kGa + kGa, 3, 2},
      // clang-format off
      {"a\xB0" "A", 2, 2},  // a lead byte before ASCII is a character of its own
      // clang-format on
      {"ab\xB0", 3, 3},  // and so is a lead byte at the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp949CutLength(c.text, c.limit), c.length) << testing::PrintToString(c.text) << " limit " << c.limit;
  }
}

TEST(MessageLayout, SetTextIsIgnoredUnlessIdle) {
  MessageWindow window;
  window.SetText("first");
  window.SetText("second");
  EXPECT_STREQ(window.lines[0], "first");
  window.state = Typing;
  window.SetText("third");
  EXPECT_STREQ(window.lines[0], "first");
  EXPECT_EQ(window.state, Typing);
}

TEST(MessageLayout, SetTextKeepsPaceFieldsAndClearsProgress) {
  MessageWindow window;
  window.charDelay = 7;
  window.fastForward = 1;
  window.stepBudget = 60;
  window.typedBytes[2] = 5;
  window.currentLine = 2;
  window.SetText("x");
  EXPECT_EQ(window.charDelay, 7);
  EXPECT_EQ(window.fastForward, 1);
  EXPECT_EQ(window.stepBudget, 60);
  EXPECT_EQ(window.typedBytes[2], 0);
  EXPECT_EQ(window.currentLine, 0);
}

// Steps until typedBytes[line] first reaches bytes; -1 if it never does.
int StepsUntil(MessageWindow& window, int line, int bytes, int limit = 5000) {
  for (int steps = 1; steps <= limit; ++steps) {
    window.TypeStep(window.currentLine);
    if (window.typedBytes[line] >= bytes) return steps;
  }
  return -1;
}

TEST(MessageTyping, OneCharacterEvery21Steps) {
  MessageWindow window;
  window.SetText(("a" + kGa + "b").c_str());
  EXPECT_EQ(StepsUntil(window, 0, 1), 21);
  EXPECT_EQ(window.charDelay, 20);
  // The two-byte character comes whole.
  EXPECT_EQ(StepsUntil(window, 0, 3), 21);
  EXPECT_EQ(StepsUntil(window, 0, 4), 21);
  EXPECT_EQ(window.TypeStep(0), 0);
}

TEST(MessageTyping, MovingToTheNextLineCostsOneStepAndKeepsTheDelay) {
  MessageWindow window;
  window.SetText(std::string(64, 'a').c_str());
  EXPECT_EQ(StepsUntil(window, 0, 63), 63 * 21);
  const int delay = window.charDelay;
  EXPECT_EQ(window.TypeStep(0), 1);
  EXPECT_EQ(window.currentLine, 1);
  EXPECT_EQ(window.charDelay, delay);
  EXPECT_EQ(StepsUntil(window, 1, 1), 21);
  EXPECT_EQ(window.TypeStep(1), 0);
}

TEST(MessageTyping, LeadByteBeforeAsciiIsRevealedInTwoSteps) {
  MessageWindow window;
  // clang-format off
  window.SetText("\xB0" "A");
  // clang-format on
  EXPECT_EQ(StepsUntil(window, 0, 1), 21);
  EXPECT_EQ(window.typedBytes[0], 1);
  EXPECT_EQ(StepsUntil(window, 0, 2), 21);
}

TEST(MessageTyping, TypeStepRefusesLinesOutsideTheFour) {
  MessageWindow window;
  window.SetText("x");
  EXPECT_EQ(window.TypeStep(-1), 0);
  EXPECT_EQ(window.TypeStep(4), 0);
}

class MessagePace : public testing::Test {
 protected:
  void SetUp() override { g_keyState.Clear(); }
  void TearDown() override { g_keyState.Clear(); }

  // Runs updates until the first character of line 0 shows.
  int UpdatesUntilFirstCharacter() {
    for (int updates = 1; updates < 100; ++updates) {
      window.Update();
      if (window.typedBytes[0] > 0) return updates;
    }
    return -1;
  }

  MessageWindow window;
};

TEST_F(MessagePace, TwoStepsPerUpdateAfterTheStartingUpdate) {
  window.SetText("abc");
  // 1 update to start typing, then 21 steps at 2 a frame.
  EXPECT_EQ(UpdatesUntilFirstCharacter(), 1 + 11);
  EXPECT_EQ(window.state, Typing);
}

TEST_F(MessagePace, AnAdvanceKeyRaisesThePaceFromTheSecondUpdateOn) {
  window.SetText(std::string(200, 'a').c_str());
  window.Update();  // Starting -> Typing
  window.Update();
  g_keyState.pressed[VK_RETURN] = 1;
  window.Update();  // 2 steps; the key is taken
  EXPECT_EQ(window.fastForward, 1);
  EXPECT_EQ(g_keyState.pressed[VK_RETURN], 0);
  const int before = window.charDelay;
  window.Update();  // still 2 steps
  EXPECT_EQ(window.charDelay, before - 2);
  const int typed = window.typedBytes[0];
  window.Update();  // 60 steps: two or three characters, never the whole text
  EXPECT_GE(window.typedBytes[0] - typed, 2);
  EXPECT_LE(window.typedBytes[0] - typed, 3);
  EXPECT_EQ(window.state, Typing);
}

TEST_F(MessagePace, CompletionMovesToWaitingAndClearsFastForward) {
  window.SetText("");
  window.Update();
  EXPECT_EQ(window.state, Typing);
  EXPECT_EQ(window.Update(), 0);  // the first typing update finds it complete
  EXPECT_EQ(window.state, Waiting);
  EXPECT_EQ(window.Update(), -1);
}

TEST_F(MessagePace, AKeyInTheCompletingUpdateCarriesToTheNextText) {
  window.SetText("");
  window.Update();
  g_keyState.pressed[VK_SPACE] = 1;
  window.Update();  // completes, then takes the key
  EXPECT_EQ(window.state, Waiting);
  EXPECT_EQ(window.fastForward, 1);
  EXPECT_EQ(window.Update(), -1);  // not dismissed by that key
  EXPECT_EQ(window.state, Waiting);
}

}  // namespace
