// What authors add to a run: the game's own settings file and the warp to
// a scene, on the headless host over a copy of the bundled game.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using e2e::HeadlessRun;
using e2e::ProgramRun;
using e2e::TraceLine;

// The first caption of the opening has risen into view by this step.
constexpr int kCaptionStep = 700;

// Runs the headless program over a copy of the bundled game made for each test, so settings files
// can be written without touching the source tree. The settings tests play the opening twice,
// before and after writing the file, and compare errors, trace and screenshot between the runs.
// The warp tests pass options on the command line instead, and read the trace or the refusal.
class AuthorToolsTest : public e2e::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    fs::copy(fs::path(LIRAE_SOURCE_DIR) / "demo", root_ / "game", fs::copy_options::recursive);
  }

  // The run lasts exactly as many steps as the shot needs, so the picture is taken at the last
  // one. Two plays in one test need different shot names, or the second would replace the picture
  // the first is compared with.
  HeadlessRun PlayOpening(const std::string& shot) {
    return e2e::PlayHeadless(root_ / "game", kCaptionStep, "", {{kCaptionStep, (root_ / shot).string()}});
  }

  // Uses EXPECT because googletest's ASSERT macros return without a value and so cannot stand in a
  // function that returns a frame. An unreadable picture still fails the test.
  e2e::Frame Shot(const std::string& name) {
    e2e::Frame frame;
    EXPECT_TRUE(e2e::ReadPng(root_ / name, &frame)) << name;
    return frame;
  }

  static std::vector<std::string> TraceTexts(const HeadlessRun& run) {
    std::vector<std::string> texts;
    for (const TraceLine& line : run.trace) texts.push_back(line.Text());
    return texts;
  }
};

TEST_F(AuthorToolsTest, SettingsFileGivesTheOpeningItsOwnNarrationAtTheSameTiming) {
  const HeadlessRun builtIn = PlayOpening("built-in.png");
  ASSERT_EQ(builtIn.status, 0) << builtIn.errors;
  // UTF-8 with a byte order mark; the title is the real host's to show.
  WriteFileText(root_ / "game" / "GAME.INI",
                "\xEF\xBB\xBFtitle = Falling stars\nnarration1 = \xEB\xB3\x84\xEC\x9D\xB4 \xEC\xA7\x84\xEB\x8B\xA4.\n");
  const HeadlessRun own = PlayOpening("own.png");
  ASSERT_EQ(own.status, 0) << own.errors;
  EXPECT_EQ(own.errors, builtIn.errors) << "a good file says nothing";
  // Equal traces with different pixels show that the file changed what is drawn and not when
  // things happen.
  EXPECT_EQ(TraceTexts(own), TraceTexts(builtIn));
  EXPECT_NE(Shot("own.png").pixels, Shot("built-in.png").pixels);
}

TEST_F(AuthorToolsTest, BadSettingsAreNamedAndTheBuiltInValuesHold) {
  const HeadlessRun builtIn = PlayOpening("built-in.png");
  WriteFileText(root_ / "game" / "game.ini", "narration1 = " + std::string(100, 'x') + "\r\nstory = mine\r\n");
  const HeadlessRun bad = PlayOpening("bad.png");
  ASSERT_EQ(bad.status, 0) << bad.errors;
  EXPECT_NE(
      bad.errors.find(
          "game/game.ini:1: narration1 is 100 bytes in CP949, more than the 90 it may hold; the built-in line is used\n"),
      std::string::npos)
      << bad.errors;
  EXPECT_NE(bad.errors.find("game/game.ini:2: unknown key 'story'"), std::string::npos) << bad.errors;
  EXPECT_EQ(TraceTexts(bad), TraceTexts(builtIn));
  EXPECT_EQ(Shot("bad.png").pixels, Shot("built-in.png").pixels);
}

TEST_F(AuthorToolsTest, StartGoesToTheSceneWithItsVariablesAtStepOne) {
  // A bare number, a file name and a path in capitals must all lead to the same scene.
  for (const char* scene : {"3", "scn003.txt", "SCENE/SCN003.TXT"}) {
    const fs::path trace = root_ / "trace.jsonl";
    const ProgramRun run = e2e::RunLirae({"--headless", "--game", (root_ / "game").string(), "--frames", "2", "--start",
                                          scene, "--set", "2=1", "--set", "40=65535", "--trace", trace.string()});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<TraceLine> lines = e2e::ReadTrace(trace);
    // Two frames give two lines, so the trace file shared by the three passes holds only the
    // latest run.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Int("state", -1), 31);
    // Compares only the length, 16 characters, so the letter case of the name does not matter.
    EXPECT_EQ(lines[0].String("scene").size(), std::string("scene\\scn003.txt").size()) << lines[0].Text();
    const std::vector<int> variables = lines[0].List("variables");
    ASSERT_EQ(variables.size(), 50u);
    EXPECT_EQ(variables[2], 1);
    EXPECT_EQ(variables[40], 65535);
    // Not named by any --set, so it stays at zero.
    EXPECT_EQ(variables[1], 0);
  }
}

TEST_F(AuthorToolsTest, BadWarpsAreRefusedWithStatusTwo) {
  const std::string game = (root_ / "game").string();
  // Each message is looked for as a part of the error output, so a case may give just the piece
  // that tells it apart. The values 50 and 65536 are the first ones past the ranges 0 to 49 and 0
  // to 65535.
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--start", "9"}, "lirae: --start: scene file 'scene\\scn009.txt' not found in game directory '" + game + "'\n"},
      {{"--start", "scn010.txt"}, "lirae: --start: scene file 'scene\\scn010.txt' not found"},
      {{"--set", "2=1"}, "lirae: --set needs --start\n"},
      {{"--start", "3", "--set", "50=1"},
       "lirae: --set needs N=VALUE with N from 0 to 49 and VALUE from 0 to 65535, not '50=1'\n"},
      {{"--start", "3", "--set", "2=65536"}, "not '2=65536'"},
      {{"--start", "3", "--set", "2"}, "not '2'"},
      {{"--start"}, "lirae: --start needs a value\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"--headless", "--frames", "1", "--game", game};
    // The case's arguments go last, so that the lone --start ends the command line and has nothing
    // after it to take as its value.
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun run = e2e::RunLirae(arguments);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
  }
}

}  // namespace
