// The built program on the headless host: from start through the opening,
// cut with Escape, to the title, with a frame captured of each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_app.h"
#include "e2e/e2e_support.h"
#include "screens/screens_fixture.h"

namespace screens_test {
namespace {

// The defaults stand for a field the trace line lacks. hovered falls back to -2 because -1 is a
// value the title itself reports, before the pointer reaches an item.
struct TraceLine {
  int step = 0;
  int state = -1;
  int frame = -1;
  int hovered = -2;
};

std::vector<TraceLine> Steps(const std::vector<e2e::TraceLine>& trace) {
  std::vector<TraceLine> lines;
  for (const e2e::TraceLine& line : trace) {
    lines.push_back({line.Int("step", 0), line.Int("state", -1), line.Int("frame", -1), line.Int("hovered", -2)});
  }
  return lines;
}

class ScreensEndToEnd : public e2e::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    game_ = root_ / "game";
    WriteTitleBitmaps(game_);
    WriteOpeningBitmaps(game_);
    WriteTinySongs(game_);
  }

  std::filesystem::path game_;
};

TEST_F(ScreensEndToEnd, OpeningCutWithEscapeLeadsToTheTitle) {
  const std::string opening = (root_ / "opening.png").string();
  const std::string title = (root_ / "title.png").string();
  // Escape is down for the first update; the opening ends 611 updates later.
  const std::string input =
      "# cut the opening\n"
      "2 key escape\n"
      "880 move 491 287\n";
  // Each capture names the step it is taken at: the opening at step 1, the title at step 890, ten
  // steps after the pointer has moved.
  const e2e::HeadlessRun run = e2e::PlayHeadless(game_, 900, input, {{1, opening}, {890, title}});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(e2e::MessageBoxes(run.errors).empty()) << run.errors;

  const std::vector<TraceLine> trace = Steps(run.trace);
  // Lines count from index 0 and steps from 1, so trace[889] is step 890. The fixed indexes below
  // need the full length, hence the assertion.
  ASSERT_EQ(trace.size(), 900u);
  EXPECT_EQ(trace[0].state, GameApp::OpeningRun);
  EXPECT_EQ(trace[0].frame, 0);
  EXPECT_EQ(trace[611].state, GameApp::TitleInit);  // step 612: the 611th update ended it
  EXPECT_EQ(trace[610].state, GameApp::OpeningRun);
  EXPECT_EQ(trace[610].frame, 610);
  EXPECT_EQ(trace[612].state, GameApp::TitleRun);
  EXPECT_EQ(trace[612].hovered, -1);
  EXPECT_EQ(trace[889].hovered, 0);

  e2e::Frame shot;
  ASSERT_TRUE(e2e::ReadPng(opening, &shot));
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 480);
  // At frame 0 the opening shows only its ground colour, looked for in two opposite corners and
  // the centre.
  for (POINT p : {POINT{0, 0}, POINT{320, 240}, POINT{639, 479}}) EXPECT_EQ(shot.At(p.x, p.y), kGround);

  ASSERT_TRUE(e2e::ReadPng(title, &shot));
  EXPECT_EQ(shot.At(100, 100), kTitleColour);
  EXPECT_EQ(shot.At(639, 10), kWhite);
  // With item 0 hovered its strip covers (352, 285) and (612, 322). One row lower, at y 323, the
  // title's own colour must be back, so a strip drawn a row too tall fails.
  EXPECT_EQ(shot.At(352, 285), kStripColours[0]);
  EXPECT_EQ(shot.At(612, 322), kStripColours[0]);
  EXPECT_EQ(shot.At(352, 323), kTitleColour);
}

}  // namespace
}  // namespace screens_test
