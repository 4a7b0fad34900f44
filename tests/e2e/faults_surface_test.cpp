// Every surface lost in each screen, then the window minimised and restored:
// the device is made again and the screen's pictures, portraits, windows
// and textures come back, so the frames that follow, and the player's place
// in the game, are those of a run in which nothing was lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/demo_playthrough.h"
#include "e2e/e2e_support.h"
#include "e2e/faults_harness.h"
#include "platform/ddraw/driver_profile.h"

namespace faults_test {
namespace {

struct ScreenCase {
  const char* name;
  std::string input;
  int lossStep;                // every surface is lost before this step runs
  std::vector<int> shotSteps;  // frames compared, after the restore
};

std::string StartGame() { return "2 key escape\n640 click 550 300\n"; }

// Clicks over the first box until just before the first choice opens.
std::string UpToFirstChoice() {
  std::string input = StartGame();
  for (int step = demo_test::kFirstClickStep; step <= 870; step += demo_test::kClickPeriod) {
    input += std::to_string(step) + " click 290 125\n";
  }
  return input;
}

const ScreenCase kScreens[] = {
    {"OpeningWithAPicture", "", 1490, {1492, 1520}},
    {"TitleFadingIn", "2 key escape\n", 700, {702, 900}},
    {"GameFadingInWithALine", StartGame(), 720, {722, 800}},
    {"GameWithAChoice", UpToFirstChoice(), 890, {892, 920}},
};

std::vector<Screenshot> Shots(const GameCopy& game, const ScreenCase& screen, const std::string& prefix) {
  std::vector<Screenshot> shots;
  for (int step : screen.shotSteps) {
    shots.push_back(Screenshot{step, (game.Root() / (prefix + std::to_string(step) + ".png")).string()});
  }
  return shots;
}

// More than a handful of colours: a picture, not a cleared frame.
bool ShowsAPicture(const e2e::Frame& frame) {
  std::vector<unsigned> seen;
  for (size_t i = 0; i < frame.pixels.size() && seen.size() < 16; i += 97) {
    if (std::find(seen.begin(), seen.end(), frame.pixels[i]) == seen.end()) seen.push_back(frame.pixels[i]);
  }
  return seen.size() >= 16;
}

class SurfaceLossTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(SurfaceLossTest, MinimiseAndRestoreBringTheScreenBack) {
  const ScreenCase& screen = GetParam();
  const int frames = screen.shotSteps.back();
  GameCopy game;
  const std::vector<Screenshot> plainShots = Shots(game, screen, "plain");
  const Outcome plain = game.PlayInChild(screen.input, frames, plainShots, [](HookedHost&) {});
  ASSERT_EQ(plain.status, 0) << plain.standardError;

  const std::string restore =
      std::to_string(screen.lossStep + 1) + " minimize\n" + std::to_string(screen.lossStep + 1) + " restore\n";
  const std::vector<Screenshot> lostShots = Shots(game, screen, "lost");
  const Outcome lost = game.PlayInChild(screen.input + restore, frames, lostShots, [&screen](HookedHost& host) {
    host.onStep = [&screen](int step) {
      if (step == screen.lossStep) MarkAllSurfacesLost();
    };
  });
  ASSERT_EQ(lost.status, 0) << lost.standardError;
  EXPECT_TRUE(lost.boxes.empty()) << lost.standardError;
  EXPECT_FALSE(lost.ReportsMemoryError()) << lost.standardError;
  EXPECT_TRUE(lost.trace == plain.trace) << "the player's place is kept: same screens, scenes and lines";

  for (size_t i = 0; i < plainShots.size(); ++i) {
    e2e::Frame expected;
    e2e::Frame actual;
    ASSERT_TRUE(e2e::ReadPng(plainShots[i].path, &expected));
    ASSERT_TRUE(e2e::ReadPng(lostShots[i].path, &actual)) << lost.standardError;
    EXPECT_TRUE(ShowsAPicture(expected)) << "step " << plainShots[i].step;
    EXPECT_TRUE(actual.pixels == expected.pixels) << "step " << plainShots[i].step << " differs after the restore";
  }
}

INSTANTIATE_TEST_SUITE_P(EachScreen, SurfaceLossTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace faults_test
