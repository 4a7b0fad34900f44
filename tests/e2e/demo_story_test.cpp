// The bundled game played by the built program on the headless host: from
// the opening, cut with Escape, through the title into the story, along
// each branch (choices clicked at their boxes) and back to the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "e2e/demo_playthrough.h"
#include "message/message_window.h"

namespace demo_test {
namespace {

// Story variables: 10 is Yerin's heart, 11 the place visited first
// (1 her house, 2 the observatory), 12 the heart a good ending needs,
// 14 set when the player offered to help at the observatory.
struct Branch {
  const char* name;
  std::vector<int> choices;
  std::vector<std::string> scenes;
  int heart;
  int route;
  int helped;
};

void PrintTo(const Branch& branch, std::ostream* out) { *out << branch.name; }

std::string Scene(int number) { return "scene\\scn00" + std::to_string(number) + ".txt"; }

const Branch kBranches[] = {
    {"HouseMissedHerThenRanToHerGoodEnding", {0, 0, 0}, {Scene(1), Scene(2), Scene(4), Scene(5)}, 4, 1, 0},
    {"HouseCameForThePromiseThenWaited", {0, 1, 1}, {Scene(1), Scene(2), Scene(4), Scene(6)}, 1, 1, 0},
    {"HouseTalkedOfHerSisterThenWaited", {0, 2, 1}, {Scene(1), Scene(2), Scene(4), Scene(6)}, -1, 1, 0},
    {"ObservatoryOfferedHelpThenRan", {1, 0, 0}, {Scene(1), Scene(3), Scene(4), Scene(6)}, 2, 2, 1},
    {"ObservatoryAskedForHerThenWaited", {1, 1, 1}, {Scene(1), Scene(3), Scene(4), Scene(6)}, 1, 2, 0},
};

std::vector<std::string> ScenesInOrder(const std::vector<TraceStep>& trace) {
  std::vector<std::string> scenes;
  for (const TraceStep& step : trace) {
    if (step.state == GameApp::GameRun && (scenes.empty() || scenes.back() != step.scene)) scenes.push_back(step.scene);
  }
  return scenes;
}

size_t LastGameStep(const std::vector<TraceStep>& trace) {
  for (size_t i = trace.size(); i-- > 0;) {
    if (trace[i].state == GameApp::GameRun) return i;
  }
  return trace.size();
}

class DemoBranch : public testing::TestWithParam<Branch> {};

TEST_P(DemoBranch, PlaysFromTheOpeningToTheTitleAndBack) {
  const Branch& branch = GetParam();
  const Playthrough& run = SharedPlayer().Play(branch.choices);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_TRUE(e2e::MessageBoxes(run.standardError).empty()) << run.standardError;
  ASSERT_FALSE(run.trace.empty());

  // Opening, title before the click that starts the game, then the game.
  EXPECT_EQ(run.trace.front().state, GameApp::OpeningRun);
  EXPECT_EQ(run.trace[kTitleClickStep - 2].state, GameApp::TitleRun);
  EXPECT_EQ(run.trace[kTitleClickStep].state, GameApp::GameRun);
  EXPECT_EQ(ScenesInOrder(run.trace), branch.scenes);

  // Each selection opened, and the box clicked is the choice the story saw.
  ASSERT_EQ(run.selectionSteps.size(), branch.choices.size());
  for (size_t k = 0; k < branch.choices.size(); ++k) {
    auto answered = std::find_if(run.trace.begin() + run.selectionSteps[k], run.trace.end(),
                                 [](const TraceStep& step) { return !step.selectionOpen; });
    ASSERT_NE(answered, run.trace.end()) << "selection " << k << " never answered";
    EXPECT_EQ(answered->variables.at(2), branch.choices[k]) << "selection " << k;
  }

  // The last scene's end leads back to the title, with the story's state.
  const size_t last = LastGameStep(run.trace);
  ASSERT_LT(last + 2, run.trace.size()) << "the story did not end within " << kStepLimit << " steps";
  EXPECT_EQ(run.trace[last + 1].state, GameApp::TitleInit);
  EXPECT_EQ(run.trace.back().state, GameApp::TitleRun);
  const std::vector<int>& variables = run.trace[last].variables;
  ASSERT_EQ(variables.size(), 50u);
  EXPECT_EQ(variables[1], -1);
  EXPECT_EQ(variables[10], branch.heart);
  EXPECT_EQ(variables[0], branch.heart);  // copied for the ending's comparison
  EXPECT_EQ(variables[11], branch.route);
  EXPECT_EQ(variables[12], 3);
  EXPECT_EQ(variables[14], branch.helped);
}

INSTANTIATE_TEST_SUITE_P(EveryChoice, DemoBranch, testing::ValuesIn(kBranches),
                         [](const testing::TestParamInfo<Branch>& info) { return std::string(info.param.name); });

// Middle steps of the runs of steps in `scene` whose message state is `state`,
// up to `before`.
std::vector<int> MessageSpells(const std::vector<TraceStep>& trace, const std::string& scene, int state, int before) {
  std::vector<int> middles;
  int start = -1;
  for (const TraceStep& step : trace) {
    const bool inside = step.scene == scene && step.messageState == state && step.step < before;
    if (inside && start < 0) start = step.step;
    if (!inside && start >= 0) {
      middles.push_back((start + step.step - 1) / 2);
      start = -1;
    }
  }
  return middles;
}

bool Near(unsigned pixel, unsigned rgb, int tolerance) {
  for (int shift : {16, 8, 0}) {
    const int a = static_cast<int>((pixel >> shift) & 0xFF);
    const int b = static_cast<int>((rgb >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

// Pixels that would read as the transparent colour or a fringe of it.
int GreenPixels(const Frame& frame) {
  int count = 0;
  for (unsigned pixel : frame.pixels) {
    const unsigned r = pixel >> 16, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    if (g >= 200 && r <= 60 && b <= 60) ++count;
  }
  return count;
}

int DarkPixels(const Frame& frame, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) count += (frame.At(x, y) & 0xFFFFFF) < 0x202020 ? 1 : 0;
  }
  return count;
}

TEST(DemoFrames, SpokenLineChoiceAndThreePortraitsShowCleanly) {
  // Steps found in the first branch's run. The second branch makes the same
  // first choice, so up to its second selection it replays them; its run,
  // with the frames captured, serves its branch test too.
  const Playthrough& plain = SharedPlayer().Play(kBranches[0].choices);
  ASSERT_GE(plain.selectionSteps.size(), 2u);
  const int secondChoice = plain.selectionSteps[1];
  const std::vector<int> waits = MessageSpells(plain.trace, Scene(1), Waiting, plain.selectionSteps[0]);
  const std::vector<int> typing = MessageSpells(plain.trace, Scene(2), Typing, secondChoice);
  ASSERT_GE(waits.size(), 5u);
  ASSERT_GE(typing.size(), 2u);

  const std::string dir = TempDirectory();
  ASSERT_FALSE(dir.empty());
  // Eunbi's second line, complete, once the game's fade-in is over; Yerin's
  // line being typed with all three on stage; the three-way choice.
  const std::vector<Screenshot> shots = {{waits[4], dir + "/spoken.png"},
                                         {typing[typing.size() - 2], dir + "/three.png"},
                                         {secondChoice, dir + "/choice.png"}};
  const Playthrough& run = SharedPlayer().Play(kBranches[1].choices, shots);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_TRUE(e2e::MessageBoxes(run.standardError).empty()) << run.standardError;
  ASSERT_GE(run.selectionSteps.size(), 2u);
  ASSERT_EQ(run.selectionSteps[1], secondChoice) << "the replay took another course";

  Frame spoken, three, choice;
  ASSERT_TRUE(ReadFrame(shots[0].path, &spoken));
  ASSERT_TRUE(ReadFrame(shots[1].path, &three));
  ASSERT_TRUE(ReadFrame(shots[2].path, &choice));
  for (const Frame* frame : {&spoken, &three, &choice}) {
    ASSERT_EQ(frame->width, 640);
    ASSERT_EQ(frame->height, 480);
    EXPECT_EQ(GreenPixels(*frame), 0);
  }

  // Speaker and text inside the window's text area, nothing below it.
  EXPECT_GT(DarkPixels(spoken, 96, 371, 300, 385), 20);
  EXPECT_GT(DarkPixels(spoken, 96, 396, 537, 464), 100);
  EXPECT_EQ(DarkPixels(spoken, 60, 466, 560, 474), 0);

  // Eunbi's shirt, Yerin's skirt and Haram's cardigan at their places.
  EXPECT_TRUE(Near(three.At(10 + 99, 114 + 190), 0xFBDC6A, 24));
  EXPECT_TRUE(Near(three.At(226 + 80, 60 + 290), 0x90BEE0, 30));
  EXPECT_TRUE(Near(three.At(380 + 60, 80 + 250), 0x3A4E72, 30));

  // Three choice boxes with their texts.
  for (int box = 0; box < 3; ++box) {
    const int x = 30 + 30 * box, y = 100 + 65 * box;
    EXPECT_GT(DarkPixels(choice, x + 16, y + 16, x + 300, y + 30), 20) << "box " << box;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace demo_test
