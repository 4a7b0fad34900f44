// The built program on the headless host plays a small game made here:
// the title's first item, a spoken line, a choice, a change of scene, and
// a next scene that is missing, which brings the title back.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "e2e/e2e_support.h"
#include "screens/screens_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kBackground = 0x0000FF;
constexpr uint32_t kBox = 0x00FFFF;
constexpr uint32_t kCheck = 0xFF00FF;
constexpr uint32_t kWindow = 0xFFFFFF;

// One trace line's numeric fields and its scene.
struct Step {
  e2e::TraceLine line;
  std::string scene;
  std::vector<int> variables;
  int operator[](const char* name) const { return line.Int(name, -99); }
};

std::vector<Step> Steps(const std::vector<e2e::TraceLine>& trace) {
  std::vector<Step> steps;
  for (const e2e::TraceLine& line : trace) steps.push_back({line, line.String("scene"), line.List("variables")});
  return steps;
}

class StoryEndToEnd : public e2e::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    game_ = root_ / "game";
    screens_test::WriteTitleBitmaps(game_);
    screens_test::WriteOpeningBitmaps(game_);
    WriteTinySongs(game_);
    using graphics_test::WriteSolidBitmap;
    WriteSolidBitmap(game_ / "data/textwnd.bmp", 572, 110, kWindow);
    WriteSolidBitmap(game_ / "data/textwnd_btn.bmp", 34, 14, 0xFF0000);
    WriteSolidBitmap(game_ / "data/textwnd_wait.bmp", 174, 24, 0xFFFF00);
    WriteSolidBitmap(game_ / "data/selwnd.bmp", 520, 50, kBox);
    WriteSolidBitmap(game_ / "data/selcheck.bmp", 20, 20, kCheck);
    WriteSolidBitmap(game_ / "data/bg.bmp", 640, 480, kBackground);
    WriteScene(1,
               "##SceneDescriptor\r\n##loadbg data\\bg.bmp\r\n##initend\r\n##say 100 \\Hello\\\r\n"
               "##selection 2 \\Left\\ \\Right\\\r\n##if x 2 == n 1\r\n##setval 10 7\r\n##endif\r\n"
               "##nextscene 2\r\n");
    WriteScene(2, "##SceneDescriptor\r\n##setval 11 1\r\n##say 7 \\End\\\r\n##nextscene 9\r\n");
  }

  void WriteScene(int number, const std::string& text) {
    char name[32];
    std::snprintf(name, sizeof name, "scn%03d.txt", number);
    WriteFileText(game_ / "scene" / name, text);
  }

  // The first step, from index from on, for which done holds; -1 if none.
  static int FirstStep(const std::vector<Step>& trace, size_t from, const std::function<bool(const Step&)>& done) {
    for (size_t i = from; i < trace.size(); ++i) {
      if (done(trace[i])) return static_cast<int>(i);
    }
    return -1;
  }

  fs::path game_;
};

TEST_F(StoryEndToEnd, PlaysALineAChoiceAndASceneChangeThenReturnsToTheTitle) {
  const std::string shot = (root_ / "choice.png").string();
  // Escape cuts the opening (the title is up from step 613); the title's
  // first item starts the game; the line "Hello" has typed out by step
  // 757; the choice opens at 771 and is shot once the fade-in is over;
  // the second line has typed out by about 870.
  const std::string input =
      "2 key escape\n"
      "700 click 550 300\n"
      "770 key return\n"
      "820 move 100 180\n"
      "830 click 100 180\n"
      "890 key return\n";
  const e2e::HeadlessRun run = e2e::PlayHeadless(game_, 940, input, {{825, shot}});
  EXPECT_EQ(run.status, 0) << run.errors;

  const std::string& errors = run.errors;
  EXPECT_NE(
      errors.find(
          "messagebox: \xEC\x98\xA4\xEB\xA5\x98: \xED\x8C\x8C\xEC\x9D\xBC\xEC\x9D\x84 \xEC\x97\xB4\xEC\xA7\x80 "
          "\xEB\xAA\xBB\xED\x96\x88\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4. -> OK\n"  // 오류: 파일을 열지 못했습니다.
          "messagebox: \xED\x8C\x8C\xEC\x9D\xBC\xEC\x9D\x84 \xEC\xB0\xBE\xEC\x9D\x84 \xEC\x88\x98 "
          "\xEC\x97\x86\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4: scene\\scn009.txt -> OK"),  // 파일을 찾을 수 없습니다
      std::string::npos)
      << errors;
  EXPECT_EQ(e2e::MessageBoxes(errors).size(), 2u) << errors;

  const std::vector<Step> trace = Steps(run.trace);
  ASSERT_EQ(trace.size(), 940u);
  const int started = FirstStep(trace, 0, [](const Step& s) { return s["state"] == GameApp::GameRun; });
  ASSERT_GT(started, 612);
  EXPECT_EQ(trace[started].scene, "scene\\scn001.txt");
  EXPECT_EQ(trace[started]["commandCount"], 8);
  EXPECT_EQ(trace[started]["initEnded"], 0);

  const int line = FirstStep(trace, started, [](const Step& s) { return s["messageState"] == 11; });
  ASSERT_GT(line, 0);
  EXPECT_EQ(trace[line]["waiting"], 1);
  EXPECT_EQ(trace[line]["initEnded"], 1);
  EXPECT_EQ(trace[line]["programCounter"], 3);
  const int complete = FirstStep(trace, line, [](const Step& s) { return s["messageState"] == 12; });
  ASSERT_GT(complete, 0);
  ASSERT_LT(complete, 769);
  EXPECT_EQ(trace[769]["messageState"], 0);  // dismissed by step 770's Enter (index 769)

  const int choice = FirstStep(trace, complete, [](const Step& s) { return s["selectionOpen"] == 1; });
  EXPECT_EQ(choice, 770);
  EXPECT_EQ(trace[choice]["programCounter"], 4);
  const int chosen = FirstStep(trace, choice, [](const Step& s) { return s["selectionOpen"] == 0; });
  ASSERT_GT(chosen, 0);
  EXPECT_EQ(trace[chosen].variables.at(2), 1);

  const int second = FirstStep(trace, chosen, [](const Step& s) { return s.scene == "scene\\scn002.txt"; });
  ASSERT_GT(second, 0);
  EXPECT_EQ(trace[second].variables.at(1), 0);   // reset after the load
  EXPECT_EQ(trace[second].variables.at(10), 7);  // the true branch ran
  EXPECT_EQ(trace[second - 1].variables.at(1), 2);

  const int title = FirstStep(trace, second, [](const Step& s) { return s["state"] == GameApp::TitleInit; });
  ASSERT_GT(title, 0);
  EXPECT_EQ(trace[title - 1].variables.at(11), 1);
  EXPECT_EQ(trace.back()["state"], GameApp::TitleRun);

  e2e::Frame frame;
  ASSERT_TRUE(e2e::ReadPng(shot, &frame));
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.pixels.size(), 640u * 480u);
  EXPECT_EQ(frame.At(5, 5), kBackground);
  EXPECT_EQ(frame.At(31, 101), kBox);         // first box
  EXPECT_EQ(frame.At(300, 200), kBox);        // second box
  EXPECT_EQ(frame.At(91, 231), kBackground);  // no third
  EXPECT_EQ(frame.At(56, 150), kCheck);       // the second box is hovered
  EXPECT_EQ(frame.At(40, 400), kWindow);
}

}  // namespace
