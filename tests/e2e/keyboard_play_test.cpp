// The bundled game played by the keyboard alone: the title's items and a
// choice's boxes highlighted and chosen by the keys step for step and
// pixel for pixel as the mouse does it, the quit item reached by the
// arrows, and Return and Space left to the game until the arrows or the
// digits were used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_app.h"
#include "e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;

// Escape cuts the opening; the title runs from step 613 and is faded in by 870.
constexpr const char kToTitle[] = "2 key escape\n";
// The first item by the keys at 700, then Enter every three steps from
// 730: the first choice (two boxes) opens at step 893, with some of the
// presses still pending there.
std::string ToFirstChoice() {
  std::string script = std::string(kToTitle) + "700 key down\n705 key return\n";
  for (int step = 730; step <= 920; step += 3) script += std::to_string(step) + " key return\n";
  return script;
}
constexpr int kAtChoice = 940;

class KeyboardPlay : public e2e::ScratchTest {
 protected:
  // A run of the bundled game; its frames at shotSteps go to NAME-STEP.png.
  e2e::HeadlessRun Play(const std::string& name, const std::string& input, int steps,
                        const std::vector<int>& shotSteps = {}, const std::vector<std::string>& extra = {}) {
    std::vector<Screenshot> shots;
    for (const int step : shotSteps) shots.push_back(Screenshot{step, Shot(name, step).string()});
    return e2e::PlayHeadless(LIRAE_SOURCE_DIR "/demo", steps, input, shots, extra);
  }

  fs::path Shot(const std::string& name, int step) const {
    return root_ / (name + "-" + std::to_string(step) + ".png");
  }

  static void ExpectSameTrace(const e2e::HeadlessRun& a, const e2e::HeadlessRun& b) {
    ASSERT_EQ(a.trace.size(), b.trace.size());
    for (size_t i = 0; i < a.trace.size(); ++i) ASSERT_EQ(a.trace[i].Text(), b.trace[i].Text()) << "step " << i + 1;
  }

  static const e2e::TraceLine& At(const e2e::HeadlessRun& run, int step) { return run.trace.at(step - 1); }
};

TEST_F(KeyboardPlay, TheTitlesFirstItemByTheKeysIsTheMousesStepForStep) {
  const std::string mouse = std::string(kToTitle) + "700 move 550 300\n720 click 550 300\n";
  const std::string keys = std::string(kToTitle) + "700 key down\n720 key return\n";
  const e2e::HeadlessRun byMouse = Play("mouse", mouse, 800, {710, 790});
  const e2e::HeadlessRun byKeys = Play("keys", keys, 800, {710, 790});
  ASSERT_EQ(byKeys.status, 0) << byKeys.errors;
  EXPECT_EQ(At(byKeys, 699).Int("hovered", -2), -1);
  EXPECT_EQ(At(byKeys, 700).Int("hovered", -2), 0);
  EXPECT_EQ(At(byKeys, 719).Int("state", -1), GameApp::TitleRun);
  EXPECT_EQ(At(byKeys, 721).Int("state", -1), GameApp::GameRun);
  ExpectSameTrace(byKeys, byMouse);
  for (const int step : {710, 790}) EXPECT_EQ(ReadFileText(Shot("keys", step)), ReadFileText(Shot("mouse", step)));
}

TEST_F(KeyboardPlay, AChoiceByADigitOrTheArrowsIsTheMousesStepForStep) {
  const int marked = kAtChoice + 5;
  const int chosen = kAtChoice + 10;
  const auto at = [](int step, const char* event) { return std::to_string(step) + " " + event + "\n"; };
  const e2e::HeadlessRun byMouse = Play(
      "mouse", ToFirstChoice() + at(kAtChoice, "move 320 190") + at(chosen, "click 320 190"), chosen + 60, {marked});
  ASSERT_EQ(byMouse.status, 0) << byMouse.errors;
  ASSERT_EQ(At(byMouse, kAtChoice).Int("selectionOpen", -1), 1);
  EXPECT_EQ(At(byMouse, chosen - 1).Int("selectionOpen", -1), 1);
  EXPECT_EQ(At(byMouse, chosen).List("variables").at(2), 1);  // the second box

  const struct {
    const char* name;
    std::string keys;
  } ways[] = {
      {"digit", at(kAtChoice, "key 2") + at(chosen, "key return")},
      {"arrows", at(kAtChoice - 4, "key down") + at(kAtChoice, "key down") + at(chosen, "key space")},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    const e2e::HeadlessRun byKeys = Play(way.name, ToFirstChoice() + way.keys, chosen + 60, {marked});
    ASSERT_EQ(byKeys.status, 0) << byKeys.errors;
    // The first Down marked the first box a few steps before the mouse came.
    for (int step = kAtChoice; step <= chosen + 60; ++step) {
      ASSERT_EQ(At(byKeys, step).Text(), At(byMouse, step).Text()) << "step " << step;
    }
    EXPECT_EQ(ReadFileText(Shot(way.name, marked)), ReadFileText(Shot("mouse", marked)));
  }
}

TEST_F(KeyboardPlay, TheQuitItemByTheArrowsAsksTheGamesQuestion) {
  const std::string input = std::string(kToTitle) + "700 key up\n705 key return\n720 key space\n";
  const e2e::HeadlessRun quit = Play("yes", input, 800, {}, {"--answer", "yes"});
  ASSERT_EQ(quit.status, 0) << quit.errors;
  EXPECT_EQ(At(quit, 700).Int("hovered", -2), 3);
  EXPECT_EQ(At(quit, 705).Int("state", -1), GameApp::Quit);
  EXPECT_EQ(quit.trace.size(), 706u);
  const std::vector<std::string> asked = e2e::MessageBoxes(quit.errors);
  ASSERT_EQ(asked.size(), 1u) << quit.errors;
  EXPECT_NE(asked[0].find("정말로 끝내시겠습니까? -> Yes"), std::string::npos) << asked[0];

  // Answered No, the item stays highlighted and Space asks again.
  const e2e::HeadlessRun stayed = Play("no", input, 800, {}, {"--answer", "no"});
  ASSERT_EQ(stayed.status, 0) << stayed.errors;
  EXPECT_EQ(e2e::MessageBoxes(stayed.errors).size(), 2u) << stayed.errors;
  EXPECT_EQ(stayed.trace.back().Int("state", -1), GameApp::TitleRun);
  EXPECT_EQ(stayed.trace.back().Int("hovered", -2), 3);
}

// Over the title's first item and over a box, Return and Space are the
// game's own keys until the arrows or a digit were used: they choose
// nothing, and the run is the run without them.
TEST_F(KeyboardPlay, ReturnAndSpaceAloneStayTheGamesKeys) {
  const std::string title = std::string(kToTitle) + "700 move 550 300\n";
  const e2e::HeadlessRun plain = Play("plain", title, 760);
  const e2e::HeadlessRun pressed = Play("pressed", title + "710 key return\n720 key space\n", 760);
  ASSERT_EQ(pressed.status, 0) << pressed.errors;
  EXPECT_EQ(pressed.trace.back().Int("state", -1), GameApp::TitleRun);
  ExpectSameTrace(pressed, plain);

  const std::string choice = ToFirstChoice() + std::to_string(kAtChoice) + " move 320 190\n";
  const int end = kAtChoice + 40;
  const e2e::HeadlessRun plainChoice = Play("plain-choice", choice, end);
  const std::string presses =
      std::to_string(kAtChoice + 10) + " key return\n" + std::to_string(kAtChoice + 20) + " key space\n";
  const e2e::HeadlessRun pressedChoice = Play("pressed-choice", choice + presses, end);
  ASSERT_EQ(pressedChoice.status, 0) << pressedChoice.errors;
  EXPECT_EQ(pressedChoice.trace.back().Int("selectionOpen", -1), 1);
  ExpectSameTrace(pressedChoice, plainChoice);
}

}  // namespace
