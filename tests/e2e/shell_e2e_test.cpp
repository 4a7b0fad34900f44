// The built program, run headless as a player's or author's shell would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using e2e::ProgramRun;
using e2e::ReadTrace;
using e2e::TraceLine;

// Runs the built program as a child process in a scratch folder and judges it from outside, by
// exit status, console text and the files it leaves. Each test prepares folders and input files
// under root_, hands a command line to Lirae, and reads the trace only after the run has ended.
// Relative names on that command line are resolved from the working directory given, so the same
// folder has to be used when looking for the output. The display test also alters this process's
// own environment for the child to inherit, and a guard object puts it back.
class ShellE2eTest : public e2e::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    // Serves both as a game without files and as a working directory that is not itself a game.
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
    // Steps count from 1 and the vector from 0, so trace[0] is step 1 and trace[9] step 10. The
    // whole line is compared: a field added to it fails here.
    EXPECT_EQ(trace[i].Text(),
              "{\"step\":" + std::to_string(i + 1) + ",\"state\":0,\"layer\":\"none\",\"rollback\":0}");
  }
  // The missing music is reported in a box, yet the status above is still 0.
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
  // Each step adds 735 * 4 = 2940 bytes after the first 44, 8864 in all, so a step skipped or
  // written twice shows in the size.
  EXPECT_EQ(fs::file_size(root_ / "work" / "a.wav"), 44u + 3 * 735 * 4) << "one step of silence a step";
  // Would fail if the program moved into the game directory before opening its outputs.
  EXPECT_FALSE(fs::exists(root_ / "empty" / "a.wav"));
}

// The current directory is the game only when it holds the first scene
// file, in any letter case; a home folder with a "scene" folder of its own
// plays the bundled game.
TEST_F(ShellE2eTest, CurrentDirectoryWithTheFirstSceneIsTheGame) {
  const struct {
    const char* file;  // below the current directory
    bool isGame;
  } cases[] = {
      {"Scene/notes.txt", false},
      {"scene/scn002.txt", false},
      {"SCENE/SCN001.TXT", true},
      {"scene/scn001.txt", true},
  };
  for (const auto& c : cases) {
    const fs::path dir = root_ / "work";
    // Cleared for each case, since a first scene or trace left by the case before would decide
    // this one.
    fs::remove_all(dir);
    WriteFileText(dir / c.file, "##SceneDescriptor\r\n##nextscene -1\r\n");
    const ProgramRun run = Lirae("--headless --frames 1 --trace t.jsonl", dir);
    EXPECT_EQ(run.status, 0) << c.file << ": " << run.errors;
    // Its own songs are missing; the bundled game has them all.
    EXPECT_EQ(run.errors.find("midi\\m_op.mid") != std::string::npos, c.isGame) << c.file << ": " << run.errors;
    const std::vector<TraceLine> trace = ReadTrace(dir / "t.jsonl");
    ASSERT_EQ(trace.size(), 1u) << c.file;
    // The two games differ in the state of their first step. The fallback -1 matches neither, so a
    // line without the field fails.
    EXPECT_EQ(trace[0].Int("state", -1), c.isGame ? 0 : 11) << c.file;
  }
}

TEST_F(ShellE2eTest, BundledGameIsPlayedOtherwise) {
  const ProgramRun run = Lirae("--headless --frames 3 --trace t.jsonl --screenshot 2:two.png", root_ / "empty");
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::vector<TraceLine> trace = ReadTrace(root_ / "empty" / "t.jsonl");
  ASSERT_EQ(trace.size(), 3u);
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  EXPECT_EQ(trace[0].Text().rfind("{\"step\":1,\"state\":11,", 0), 0u) << trace[0].Text();
  EXPECT_GT(fs::file_size(root_ / "empty" / "two.png"), 0u);
}

TEST_F(ShellE2eTest, CloseButtonAnsweredYesEndsWithZero) {
  // The unnamed stream is closed at the end of this statement, so the file is complete before the
  // program starts.
  std::ofstream(root_ / "input.txt") << "# the close button at the third step\n3 close\n";
  // No --frames here: the answered close request is what ends the run.
  const ProgramRun run = Lirae("--headless --game empty --input input.txt --answer yes --trace t.jsonl", root_);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("messagebox: 확인: 정말로 끝내시겠습니까? -> Yes"), std::string::npos) << run.errors;
  // Steps 1 and 2 leave a line; the run ends in step 3 before its line is written.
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
    // Compared whole, so nothing else may be printed before or after the message.
    EXPECT_EQ(run.errors, c.message);
  }
}

TEST_F(ShellE2eTest, OptionsTakeTheirValuesEitherWayAndDoubleDashEndsThem) {
  const ProgramRun joined = Lirae("--headless --frames=3 --game=empty --trace=t.jsonl --", root_);
  EXPECT_EQ(joined.status, 0) << joined.errors;
  EXPECT_EQ(ReadTrace(root_ / "t.jsonl").size(), 3u);
  // The word after the double dash is refused even though it names an existing directory.
  const ProgramRun stray = Lirae("--headless --game empty -- empty", root_);
  EXPECT_EQ(stray.status, 2);
  EXPECT_EQ(stray.errors, "lirae: 'empty' is not an option (see --help)\n");
}

TEST_F(ShellE2eTest, VersionAndHelpGoToStandardOutput) {
  const ProgramRun version = Lirae("--version", root_);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "lirae " LIRAE_VERSION "\n");
  EXPECT_EQ(version.errors, "");
  const ProgramRun help = Lirae("--help", root_);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("usage: lirae ", 0), 0u) << help.output;
  // The spaces around each name tie it to its column in the list, so a mention within a sentence
  // does not count.
  for (const char* line : {"  --filter F ", "  --screenshot STEP:FILE.png ", "  --version ", "Player keys:\n",
                           "  Escape ", "  F11, Alt+Enter "}) {
    EXPECT_NE(help.output.find(line), std::string::npos) << line;
  }
}

// The environment of this test process without the variables, while it lives.
class EnvironmentWithout {
 public:
  // Names must be distinct: a second entry for one name would be saved as unset, and the restore
  // would end by removing the variable.
  explicit EnvironmentWithout(std::vector<std::string> names) : names_(std::move(names)) {
    for (const std::string& name : names_) {
      const char* value = std::getenv(name.c_str());
      // Copied before unsetenv, which may invalidate the pointer from getenv. An empty value is
      // kept apart from an unset one.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name.c_str());
    }
  }
  ~EnvironmentWithout() {
    for (size_t i = 0; i < names_.size(); ++i) {
      if (saved_[i]) {
        setenv(names_[i].c_str(), saved_[i]->c_str(), 1);
      } else {
        // Removes a variable that was unset at first but has been set during the guard's life.
        unsetenv(names_[i].c_str());
      }
    }
  }

 private:
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> saved_;
};

// Nothing to show a window on: one line and status 255, instead of a run
// nobody can see.
TEST_F(ShellE2eTest, NoDisplayEndsWithStatus255AndOneLine) {
  // Needs a name: a temporary would restore the variables before the program runs. SDL_VIDEODRIVER
  // goes too, as it could select a driver that needs no display.
  const EnvironmentWithout noDisplay({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  const ProgramRun run = Lirae("--game empty --frames 5", root_);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.errors,
            "lirae: no display: neither DISPLAY nor WAYLAND_DISPLAY is set and this is no text console "
            "(try --headless)\n");
  // Set but unreachable, unlike the unset case above; the guard undoes this as well.
  setenv("DISPLAY", ":lirae-none", 1);
  const ProgramRun unreachable = Lirae("--game empty --frames 5", root_);
  EXPECT_EQ(unreachable.status, 255);
  EXPECT_EQ(unreachable.errors.rfind("lirae: no display: x11: ", 0), 0u) << unreachable.errors;
  // The first newline must be the last character, so there is exactly one line.
  EXPECT_EQ(unreachable.errors.find('\n'), unreachable.errors.size() - 1) << unreachable.errors;
}

}  // namespace
