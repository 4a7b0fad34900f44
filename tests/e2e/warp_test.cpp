// The warp to a line (--start SCENE:LINE) against the same story played
// from the title: from the arrival on, the same trace and the same frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using e2e::HeadlessRun;
using e2e::TraceLine;

constexpr int kSteps = 1400;
// Clicks over the first choice box from here on, every kClickPeriod steps:
// the game's fade-in is long over by then, as it is at the warp's arrival.
constexpr int kFirstClick = 900;
// The warp's message window is a fresh one, as after a load: a press that
// came in the very step a line finished would have hurried the next line
// too, so the period keeps presses off those steps.
constexpr int kClickPeriod = 5;
// Steps after the arrival whose frames are compared: the empty window, the
// line typing, the line waiting, the next line.
constexpr int kFramesAfterArrival[] = {0, 3, 40, 90};

// Three scenes: the first chooses the second (or the title), the second
// changes background and song, the third relies on them and fills a slot.
// em portraits have no eyes or mouth, whose clocks start anew at a warp.
void WriteStory(const fs::path& game) {
  const auto scene = [&](int number, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    WriteFileText(game / "scene" / ("scn00" + std::to_string(number) + ".txt"), text);
  };
  for (const fs::directory_entry& old : fs::directory_iterator(game / "scene")) fs::remove(old.path());
  scene(1, {"##SceneDescriptor", "first", "##loadbg data\\bg_town.bmp", "##midplay 3", "##initend", "##say 100 \\one\\",
            "##selection 2 \\on\\ \\back\\", "##if val 2 == num 0", "##nextscene 2", "##else", "##nextscene -1",
            "##endif"});
  scene(2, {"##SceneDescriptor", "second", "##loadbg data\\bg_room.bmp", "##midplay 2", "##say 100 \\two\\",
            "##nextscene 3"});
  scene(3,
        {"##SceneDescriptor", "third", "##loadchar 0 em 2", "##appear 0 221 0 1", "##say 0 \\hello\\", "##setval 10 3",
         "##selection 2 \\a\\ \\b\\", "##if val 2 == num 1", "##modifyval 10 4", "##endif", "a note",
         "##say 100 \\mine\\", "a note", "##say 0 \\the line warped to\\", "##say 100 \\after\\", "##nextscene -1"});
}

std::string Clicks(int from, int to, int shift) {
  std::string input;
  for (int step = from; step < to; step += kClickPeriod) input += std::to_string(step - shift) + " click 290 125\n";
  return input;
}

// A trace line without its step number.
std::string Unnumbered(const TraceLine& line) { return line.Text().substr(line.Text().find(',')); }

class WarpTest : public e2e::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    game_ = root_ / "game";
    fs::copy(fs::path(LIRAE_SOURCE_DIR) / "demo", game_, fs::copy_options::recursive);
    WriteStory(game_);
  }

  std::vector<Screenshot> Shots(const std::string& prefix, int first) const {
    std::vector<Screenshot> shots;
    for (const int after : kFramesAfterArrival) {
      shots.push_back({first + after, (root_ / (prefix + std::to_string(after) + ".png")).string()});
    }
    return shots;
  }

  e2e::Frame Shot(const std::string& name) const {
    e2e::Frame frame;
    EXPECT_TRUE(e2e::ReadPng(root_ / name, &frame)) << name;
    return frame;
  }

  fs::path game_;
};

// The step of the played run that stands where the warp arrives: line 14
// of scene 3 next to run, nothing shown yet.
int ArrivalStep(const HeadlessRun& run) {
  for (const TraceLine& line : run.trace) {
    if (line.String("scene") == "scene\\scn003.txt" && line.Int("programCounter", -1) == 9 &&
        line.Int("waiting", -1) == 0) {
      return line.Int("step", -1);
    }
  }
  return -1;
}

TEST_F(WarpTest, WarpToALineTracesAndDrawsAsThePlayedStoryFromTheArrivalOn) {
  const std::string start = "2 key escape\n640 click 550 300\n";
  const HeadlessRun probe = e2e::PlayHeadless(game_, kSteps, start + Clicks(kFirstClick, kSteps, 0));
  ASSERT_EQ(probe.status, 0) << probe.errors;
  const int arrival = ArrivalStep(probe);
  ASSERT_GT(arrival, kFirstClick) << "the played story never stood at scene 3 line 14";

  const HeadlessRun played =
      e2e::PlayHeadless(game_, kSteps, start + Clicks(kFirstClick, kSteps, 0), Shots("played-", arrival));
  const int shift = arrival - 1;
  const int first = kFirstClick + (arrival - kFirstClick + kClickPeriod - 1) / kClickPeriod * kClickPeriod;
  const HeadlessRun warped =
      e2e::PlayHeadless(game_, kSteps - shift, Clicks(first, kSteps, shift), Shots("warped-", 1), {"--start", "3:14"});
  ASSERT_EQ(warped.status, 0) << warped.errors;
  // The scene is named from where the run started, as a compiler names it.
  const std::string said = "lirae: --start: ";
  const size_t named = warped.errors.find(said);
  ASSERT_NE(named, std::string::npos) << warped.errors;
  const size_t line = warped.errors.find(
      ":14 through scene/scn001.txt (line 7: choice 0), scene/scn002.txt; "
      "background data\\bg_room.bmp, song 2, 1 character\n",
      named);
  ASSERT_NE(line, std::string::npos) << warped.errors;
  const fs::path scene = warped.errors.substr(named + said.size(), line - named - said.size());
  EXPECT_TRUE(scene.is_relative()) << scene;
  EXPECT_TRUE(fs::equivalent(scene, game_ / "scene" / "scn003.txt")) << scene;

  ASSERT_EQ(played.trace.size(), static_cast<size_t>(kSteps));
  ASSERT_EQ(warped.trace.size(), static_cast<size_t>(kSteps - shift));
  for (size_t i = 0; i < warped.trace.size(); ++i) {
    ASSERT_EQ(Unnumbered(warped.trace[i]), Unnumbered(played.trace[i + shift])) << "step " << i + 1 << " of the warp";
  }
  for (const int after : kFramesAfterArrival) {
    const std::string name = std::to_string(after) + ".png";
    EXPECT_EQ(Shot("warped-" + name).pixels, Shot("played-" + name).pixels) << after << " steps after the arrival";
  }
}

// The scene's own commands before the line run on the variables of --set:
// its choice takes the one variable 2 names, its block follows.
TEST_F(WarpTest, TheSceneBeforeTheLineRunsOnTheVariablesSet) {
  const HeadlessRun run = e2e::PlayHeadless(game_, 1, "", {}, {"--start", "scn003.txt:13", "--set", "2=1"});
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_EQ(run.trace.size(), 1u);
  EXPECT_EQ(run.trace[0].Int("programCounter", -1), 9) << "the first command at or after the line";
  EXPECT_EQ(run.trace[0].List("variables")[10], 7);
  EXPECT_NE(run.errors.find("game/scene/scn003.txt:14 through"), std::string::npos) << run.errors;
}

TEST_F(WarpTest, TheFirstSceneAndALineInASkippedBlockSaySo) {
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--start", "1:6"},
       "game/scene/scn001.txt:6, the first scene; background data\\bg_town.bmp, song 3, "
       "0 characters\n"},
      {{"--start", "3:9"}, "; the line lies in a block these variables skip\n"},
  };
  for (const auto& c : cases) {
    const HeadlessRun run = e2e::PlayHeadless(game_, 1, "", {}, c.arguments);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
  }
}

// The first choices lead round in a loop, which is left by a later one.
TEST_F(WarpTest, APathRoundALoopIsGivenUpForTheNextChoice) {
  WriteFileText(game_ / "scene" / "scn002.txt",
                "##SceneDescriptor\r\n##loadbg data\\bg_hill.bmp\r\n##selection 2 \\again\\ \\on\\\r\n"
                "##if val 2 == num 0\r\n##nextscene 2\r\n##else\r\n##nextscene 3\r\n##endif\r\n");
  const HeadlessRun run = e2e::PlayHeadless(game_, 1, "", {}, {"--start", "3"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(
      run.errors.find("game/scene/scn003.txt:3 through scene/scn001.txt (line 7: choice 0), "
                      "scene/scn002.txt (line 3: choice 1); background data\\bg_hill.bmp, song 3, 0 characters\n"),
      std::string::npos)
      << run.errors;
}

TEST_F(WarpTest, ALineBeyondTheSceneOrASceneOffTheStoryIsToldApart) {
  const HeadlessRun beyond = e2e::PlayHeadless(game_, 1, "", {}, {"--start", "3:17"});
  EXPECT_EQ(beyond.status, 2);
  EXPECT_NE(beyond.errors.find("game/scene/scn003.txt: it has no command at or after line 17\n"), std::string::npos)
      << beyond.errors;
  WriteFileText(game_ / "scene" / "scn009.txt", "##SceneDescriptor\r\n##say 100 \\alone\\\r\n##nextscene -1\r\n");
  const HeadlessRun alone = e2e::PlayHeadless(game_, 1, "", {}, {"--start", "9"});
  EXPECT_EQ(alone.status, 0) << alone.errors;
  EXPECT_NE(alone.errors.find("which no way from scene/scn001.txt reaches: nothing of the scenes before is shown"),
            std::string::npos)
      << alone.errors;
  EXPECT_EQ(alone.trace[0].Int("initEnded", -1), 1);
}

// --debug adds each game step's scene line to the trace and changes
// nothing else: the frames stay the same until its key is pressed.
TEST_F(WarpTest, DebugAddsTheSourceLineToTheTraceAndNothingElse) {
  const std::string input = Clicks(5, 100, 0);
  const std::vector<Screenshot> plainShots = {{50, (root_ / "plain.png").string()}};
  const std::vector<Screenshot> debugShots = {{50, (root_ / "debug.png").string()}};
  const HeadlessRun plain = e2e::PlayHeadless(game_, 100, input, plainShots, {"--start", "3"});
  const HeadlessRun debug = e2e::PlayHeadless(game_, 100, input, debugShots, {"--start", "3", "--debug"});
  ASSERT_EQ(debug.status, 0) << debug.errors;
  EXPECT_EQ(debug.errors, plain.errors);
  ASSERT_EQ(debug.trace.size(), plain.trace.size());
  std::vector<int> lines;
  for (size_t i = 0; i < debug.trace.size(); ++i) {
    const std::string& text = debug.trace[i].Text();
    if (debug.trace[i].Int("state", -1) != 31) {
      EXPECT_EQ(text, plain.trace[i].Text()) << "outside the story no line is added";
      continue;
    }
    const size_t field = text.rfind(",\"line\":");
    ASSERT_NE(field, std::string::npos) << text;
    const size_t after = text.find_first_of(",}", field + 1);
    EXPECT_EQ(text.substr(0, field) + text.substr(after), plain.trace[i].Text());
    EXPECT_EQ(plain.trace[i].Text().find("\"line\""), std::string::npos);
    lines.push_back(debug.trace[i].Int("line", -1));
  }
  // The scene's top before anything ran, then each command as it runs or rests;
  // the story is back at the title before the run ends.
  EXPECT_EQ(lines.front(), 3);
  EXPECT_NE(std::find(lines.begin(), lines.end(), 14), lines.end());
  EXPECT_EQ(debug.trace.back().Int("state", -1), 21);
  EXPECT_EQ(Shot("debug.png").pixels, Shot("plain.png").pixels);
}

}  // namespace
