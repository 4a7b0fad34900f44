// The built program, run headless as a player's or author's shell would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using e2e::ProgramRun;
using e2e::ReadTrace;
using e2e::TraceLine;

class ShellE2eTest : public e2e::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    fs::create_directories(root_ / "empty");
  }

  // Runs the program from workDir with arguments separated by spaces.
  static ProgramRun Lirae(const std::string& arguments, const fs::path& workDir) {
    return e2e::RunLirae(e2e::Words(arguments), workDir);
  }
};

TEST_F(ShellE2eTest, EmptyGameDirectoryRunsItsStepsInStateZero) {
  const ProgramRun run = Lirae("--headless --frames 10 --game empty --trace run.jsonl", root_);
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::vector<TraceLine> trace = ReadTrace(root_ / "run.jsonl");
  ASSERT_EQ(trace.size(), 10u);
  for (size_t i = 0; i < trace.size(); ++i) {
    EXPECT_EQ(trace[i].Text(), "{\"step\":" + std::to_string(i + 1) + ",\"state\":0}");
  }
  EXPECT_NE(run.errors.find("messagebox: DirectMusic: "), std::string::npos) << run.errors;
}

TEST_F(ShellE2eTest, OutputPathsAreRelativeToWhereTheRunStarted) {
  fs::create_directories(root_ / "work");
  const char* arguments = "--headless --frames 3 --game ../empty --trace out/t.jsonl --audio-out a.wav";
  const ProgramRun run = Lirae(arguments, root_ / "work");
  EXPECT_NE(run.status, 0) << "the trace's folder does not exist";
  fs::create_directories(root_ / "work" / "out");
  const ProgramRun again = Lirae(arguments, root_ / "work");
  EXPECT_EQ(again.status, 0) << again.errors;
  EXPECT_EQ(ReadTrace(root_ / "work" / "out" / "t.jsonl").size(), 3u);
  EXPECT_EQ(fs::file_size(root_ / "work" / "a.wav"), 44u + 3 * 735 * 4) << "one step of silence a step";
  EXPECT_FALSE(fs::exists(root_ / "empty" / "a.wav"));
}

TEST_F(ShellE2eTest, CurrentDirectoryWithASceneFolderIsTheGame) {
  fs::create_directories(root_ / "mygame" / "SCENE");
  const ProgramRun run = Lirae("--headless --frames 1", root_ / "mygame");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.errors.find("midi\\m_op.mid"), std::string::npos) << "its own (missing) songs: " << run.errors;
}

TEST_F(ShellE2eTest, BundledGameIsPlayedOtherwise) {
  const ProgramRun run = Lirae("--headless --frames 3 --trace t.jsonl --screenshot 2:two.png", root_ / "empty");
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::vector<TraceLine> trace = ReadTrace(root_ / "empty" / "t.jsonl");
  ASSERT_EQ(trace.size(), 3u);
  EXPECT_EQ(trace[0].Text().rfind("{\"step\":1,\"state\":11,", 0), 0u) << trace[0].Text();
  EXPECT_GT(fs::file_size(root_ / "empty" / "two.png"), 0u);
}

TEST_F(ShellE2eTest, CloseButtonAnsweredYesEndsWithZero) {
  std::ofstream(root_ / "input.txt") << "# the close button at the third step\n3 close\n";
  const ProgramRun run = Lirae("--headless --game empty --input input.txt --answer yes --trace t.jsonl", root_);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("messagebox: 확인: 정말로 끝내시겠습니까? -> Yes"), std::string::npos) << run.errors;
  EXPECT_EQ(ReadTrace(root_ / "t.jsonl").size(), 2u);
}

TEST_F(ShellE2eTest, BadCommandLinesAreRefusedWithStatusTwo) {
  std::ofstream(root_ / "bad.txt") << "1 move 1 2\n2 jump\n";
  const struct {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"--frobnicate", "lirae: unknown option '--frobnicate' (see --help)\n"},
      {"--headless --fps fast", "lirae: --fps must be a whole number from 0 to 1000, not 'fast'\n"},
      {"--headless --game no-such-dir", "lirae: game directory 'no-such-dir' not found\n"},
      {"--headless --game empty --input bad.txt", "lirae: bad.txt: line 2: unknown event 'jump'\n"},
      {"--headless --game empty --input none.txt", "lirae: none.txt: cannot be read\n"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = Lirae(c.arguments, root_);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_EQ(run.errors, c.message);
  }
}

}  // namespace
