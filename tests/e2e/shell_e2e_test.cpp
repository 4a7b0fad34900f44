// The built program, run headless as a player's or author's shell would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string errors;
};

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> ReadLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

class ShellE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lirae-shell-e2e-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "empty");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs the program from workDir with arguments (already quoted).
  Outcome Lirae(const std::string& arguments, const fs::path& workDir) {
    const fs::path errors = root_ / "stderr.txt";
    const std::string command = "cd '" + workDir.string() + "' && " + LIRAE_BINARY + " " + arguments + " 2>'" +
                                errors.string() + "' >/dev/null";
    const int status = std::system(command.c_str());
    return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(errors)};
  }

  fs::path root_;
};

TEST_F(ShellE2eTest, EmptyGameDirectoryRunsItsStepsInStateZero) {
  const Outcome run = Lirae("--headless --frames 10 --game empty --trace run.jsonl", root_);
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::vector<std::string> trace = ReadLines(root_ / "run.jsonl");
  ASSERT_EQ(trace.size(), 10u);
  for (size_t i = 0; i < trace.size(); ++i) {
    EXPECT_EQ(trace[i], "{\"step\":" + std::to_string(i + 1) + ",\"state\":0}");
  }
  EXPECT_NE(run.errors.find("messagebox: DirectMusic: "), std::string::npos) << run.errors;
}

TEST_F(ShellE2eTest, OutputPathsAreRelativeToWhereTheRunStarted) {
  fs::create_directories(root_ / "work");
  const Outcome run = Lirae("--headless --frames 3 --game ../empty --trace out/t.jsonl --audio-out a.wav", root_ / "work");
  EXPECT_NE(run.status, 0) << "the trace's folder does not exist";
  fs::create_directories(root_ / "work" / "out");
  const Outcome again = Lirae("--headless --frames 3 --game ../empty --trace out/t.jsonl --audio-out a.wav", root_ / "work");
  EXPECT_EQ(again.status, 0) << again.errors;
  EXPECT_EQ(ReadLines(root_ / "work" / "out" / "t.jsonl").size(), 3u);
  EXPECT_EQ(fs::file_size(root_ / "work" / "a.wav"), 44u + 3 * 735 * 4) << "one step of silence a step";
  EXPECT_FALSE(fs::exists(root_ / "empty" / "a.wav"));
}

TEST_F(ShellE2eTest, CurrentDirectoryWithASceneFolderIsTheGame) {
  fs::create_directories(root_ / "mygame" / "SCENE");
  const Outcome run = Lirae("--headless --frames 1", root_ / "mygame");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.errors.find("midi\\m_op.mid"), std::string::npos) << "its own (missing) songs: " << run.errors;
}

TEST_F(ShellE2eTest, BundledGameIsPlayedOtherwise) {
  const Outcome run = Lirae("--headless --frames 3 --trace t.jsonl --screenshot 2:two.png", root_ / "empty");
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::vector<std::string> trace = ReadLines(root_ / "empty" / "t.jsonl");
  ASSERT_EQ(trace.size(), 3u);
  EXPECT_EQ(trace[0].rfind("{\"step\":1,\"state\":11,", 0), 0u) << trace[0];
  EXPECT_GT(fs::file_size(root_ / "empty" / "two.png"), 0u);
}

TEST_F(ShellE2eTest, CloseButtonAnsweredYesEndsWithZero) {
  std::ofstream(root_ / "input.txt") << "# the close button at the third step\n3 close\n";
  const Outcome run = Lirae("--headless --game empty --input input.txt --answer yes --trace t.jsonl", root_);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("messagebox: 확인: 정말로 끝내시겠습니까? -> Yes"), std::string::npos) << run.errors;
  EXPECT_EQ(ReadLines(root_ / "t.jsonl").size(), 2u);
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
    const Outcome run = Lirae(c.arguments, root_);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_EQ(run.errors, c.message);
  }
}

}  // namespace
