// Live reload: on the real host under Xvfb the running scene's file is
// changed on disk and the game takes it up, keeping its variables; on the
// headless host the same at known steps, with the trace checked.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/display_number.h"

namespace {

namespace fs = std::filesystem;
using e2e::TraceLine;

constexpr std::chrono::seconds kPatience{20};

bool XvfbInstalled() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

// A child process of the test, killed when the test is done with it.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Stop(); }

  // Runs the words with the environment's additions, standard output and
  // error into outputPath (or /dev/null); keptFd, when given, is kept open,
  // inputFd, when given, is standard input.
  bool Start(std::vector<std::string> words, const std::vector<std::string>& environment, const std::string& outputPath,
             int keptFd = -1, int inputFd = -1) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ != 0) return pid_ > 0;
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    const int out = open(outputPath.empty() ? "/dev/null" : outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0) _exit(127);
    if (inputFd >= 0 && dup2(inputFd, STDIN_FILENO) < 0) _exit(127);
    for (int fd = 3; fd < 256; ++fd) {
      if (fd != keptFd) close(fd);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

  // The exit status once the child ends by itself; -1 when it does not.
  int Finish() {
    int status = 0;
    const bool ended = pid_ > 0 && waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
};

class WatchTest : public e2e::ScratchTest {
 protected:
  void SetUp() override {
    if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed (tools/install-deps.sh installs it)";
    ScratchTest::SetUp();
    fs::copy(fs::path(LIRAE_SOURCE_DIR) / "demo", root_ / "game", fs::copy_options::recursive);
    ASSERT_TRUE(StartXvfb());
  }

  // Xvfb on a display number it picks itself, told through a pipe.
  bool StartXvfb() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    const bool started = xvfb_.Start(
        {"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "640x480x24", "-nolisten", "tcp"}, {}, "",
        pipeFds[1]);
    close(pipeFds[1]);
    const std::string number = started ? ReadDisplayNumber(pipeFds[0]) : "";
    close(pipeFds[0]);
    display_ = ":" + number;
    return started && !number.empty();
  }

  void WriteScene(const std::vector<std::string>& lines) {
    std::string text = "##SceneDescriptor\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    WriteFileText(root_ / "game" / "scene" / "scn001.txt", text);
  }

  std::string Errors() const { return ReadFileText(root_ / "errors.txt"); }

  TraceLine LastStep() const {
    const std::vector<TraceLine> trace = e2e::ReadTrace(root_ / "trace.jsonl");
    return trace.empty() ? TraceLine("") : trace.back();
  }

  // Waits until the condition holds, the game ends or patience runs out.
  bool AwaitThat(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline && game_.Running()) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
  }

  Child xvfb_;
  Child game_;
  std::string display_;
};

TEST_F(WatchTest, ChangedSceneIsReloadedKeepingTheVariables) {
  WriteScene({"##loadbg data\\bg_room.bmp", "##initend", "##say 100 \\first\\", "##nextscene -1"});
  ASSERT_TRUE(game_.Start({LIRAE_BINARY, "--game", (root_ / "game").string(), "--start", "1", "--set", "9=4", "--watch",
                           "--trace", (root_ / "trace.jsonl").string()},
                          {"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy"}, (root_ / "errors.txt").string()));
  ASSERT_TRUE(AwaitThat([&] { return LastStep().Int("messageState", 0) == 12; })) << Errors();

  // Nothing before the shown line changed: the same line is shown again.
  WriteScene({"##loadbg data\\bg_room.bmp", "##initend", "##say 100 \\second\\", "##sya 100 \\x\\", "##setval 8 1",
              "##nextscene -1"});
  ASSERT_TRUE(AwaitThat([&] { return Errors().find("reloaded, going on at line 4") != std::string::npos; }))
      << Errors();
  EXPECT_NE(Errors().find("game/scene/scn001.txt:5: error: ##sya: no such command; did you mean ##say?"),
            std::string::npos)
      << Errors();
  ASSERT_TRUE(AwaitThat([&] {
    const TraceLine step = LastStep();
    return step.Int("commandCount", 0) == 5 && step.Int("messageState", 0) == 12;
  })) << Errors();
  EXPECT_EQ(LastStep().Int("programCounter", 0), 3);

  // Half written: no header yet. The running scene goes on.
  WriteFileText(root_ / "game" / "scene" / "scn001.txt", "##loadbg data\\bg_");
  ASSERT_TRUE(AwaitThat([&] {
    return Errors().find("the game cannot load it; the running scene goes on") != std::string::npos;
  })) << Errors();
  EXPECT_EQ(LastStep().Int("commandCount", 0), 5);

  // A change before the shown line: the scene starts over, variables kept.
  WriteScene({"##setval 7 5", "##loadbg data\\bg_room.bmp", "##initend", "##say 100 \\third\\", "##nextscene -1"});
  ASSERT_TRUE(AwaitThat([&] {
    return LastStep().List("variables").size() == 50 && LastStep().List("variables")[7] == 5;
  })) << Errors();
  EXPECT_NE(Errors().find("reloaded, going on at its top"), std::string::npos) << Errors();
  EXPECT_EQ(LastStep().List("variables")[9], 4);
  EXPECT_EQ(LastStep().String("scene"), "scene\\scn001.txt");
}

}  // namespace

namespace {

// The headless host's steps are the watch's clock: a second is 60 steps.
// Each edit is made while the run waits before a step of its input script
// ("wait"), so the trace shows at which step the game took it up.
class HeadlessWatchTest : public e2e::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    fs::copy(fs::path(LIRAE_SOURCE_DIR) / "demo", root_ / "game", fs::copy_options::recursive);
  }
  void TearDown() override {
    if (input_ >= 0) close(input_);
    ScratchTest::TearDown();
  }

  // Plays with --watch for the steps, the input script holding a wait at
  // each of waits.
  bool Start(const std::vector<int>& waits, int steps, const std::vector<std::string>& more) {
    std::string script;
    for (const int step : waits) script += std::to_string(step) + " wait\n";
    WriteFileText(root_ / "input.txt", script);
    int ends[2];
    if (pipe(ends) != 0) return false;
    std::vector<std::string> words = {LIRAE_BINARY,
                                      "--headless",
                                      "--game",
                                      (root_ / "game").string(),
                                      "--watch",
                                      "--frames",
                                      std::to_string(steps),
                                      "--input",
                                      (root_ / "input.txt").string(),
                                      "--trace",
                                      (root_ / "trace.jsonl").string()};
    words.insert(words.end(), more.begin(), more.end());
    const bool started = game_.Start(words, {}, (root_ / "errors.txt").string(), -1, ends[0]);
    close(ends[0]);
    input_ = ends[1];
    return started;
  }

  // Waits until the run stands before the step, then lets it go on after
  // change has been made.
  bool AtStep(int step, const std::function<void()>& change) {
    const std::string waiting = "lirae: step " + std::to_string(step) + " waits for a line on standard input\n";
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (Errors().find(waiting) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || !game_.Running()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    change();
    return write(input_, "\n", 1) == 1;
  }

  void WriteScene(int number, const std::vector<std::string>& lines) {
    std::string text = "##SceneDescriptor\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    WriteFileText(root_ / "game" / "scene" / ("scn00" + std::to_string(number) + ".txt"), text);
  }

  std::string Errors() const { return ReadFileText(root_ / "errors.txt"); }

  Child game_;
  int input_ = -1;
};

// A scene that counts each time it runs: a restart from its top counts from
// what the scene began with, so the counter stays at one however often the
// file changes. A changed next scene and game.ini are taken up too.
TEST_F(HeadlessWatchTest, RestartFromTheTopGivesBackTheVariablesTheSceneBeganWith) {
  const auto counting = [&](const std::string& x) {
    WriteScene(1, {"##loadbg data\\bg_room.bmp", "##midplay 2", "##initend", "##loadchar 0 yr 0",
                   "##appear 0 " + x + " 0 1", "##modifyval 7 1", "##say 0 \\counted\\", "##nextscene 2"});
  };
  counting("236");
  ASSERT_TRUE(Start({300, 600, 900}, 1000, {"--start", "1", "--set", "7=10"}));
  for (const auto& [step, x] : {std::pair{300, "100"}, std::pair{600, "300"}}) {
    ASSERT_TRUE(AtStep(step, [&, x = x] { counting(x); })) << Errors();
  }
  ASSERT_TRUE(AtStep(900, [&] {
    WriteScene(2, {"##sya 100 \\x\\", "##nextscene -1"});
    WriteFileText(root_ / "game" / "game.ini", "title = mine\nstory = x\n");
  })) << Errors();
  close(input_);
  input_ = -1;
  ASSERT_EQ(game_.Finish(), 0) << Errors();

  const std::vector<TraceLine> trace = e2e::ReadTrace(root_ / "trace.jsonl");
  ASSERT_EQ(trace.size(), 1000u) << Errors();
  // The look at the step the edit came before reloads; the next step runs
  // the scene from its top on the variables it began with.
  for (const int step : {300, 600}) {
    const TraceLine& before = trace[static_cast<size_t>(step - 1)];
    const TraceLine& after = trace[static_cast<size_t>(step)];
    EXPECT_EQ(before.Int("messageState", 0), 12) << "waiting at the line before step " << step;
    EXPECT_EQ(before.List("variables")[7], 11) << step;
    EXPECT_EQ(after.Int("programCounter", -1), 1) << "from the top after step " << step;
    EXPECT_EQ(after.List("variables")[7], 10) << step;
  }
  for (const TraceLine& line : trace) ASSERT_LE(line.List("variables")[7], 11) << line.Text();
  EXPECT_EQ(trace.back().Int("messageState", 0), 12);
  EXPECT_EQ(trace.back().List("variables")[7], 11);

  const std::string errors = Errors();
  const std::string reloaded =
      "game/scene/scn001.txt: reloaded, going on at its top with the variables the scene began with; read again: "
      "data\\bg_room.bmp, song 2\n";
  const size_t first = errors.find(reloaded);
  ASSERT_NE(first, std::string::npos) << errors;
  EXPECT_NE(errors.find(reloaded, first + reloaded.size()), std::string::npos) << "one line each reload\n" << errors;
  EXPECT_NE(errors.find("game/scene/scn002.txt: changed; the game reads it anew when the story gets there\n"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("game/scene/scn002.txt:2: error: ##sya: no such command"), std::string::npos) << errors;
  EXPECT_NE(errors.find("game/game.ini: read again;"), std::string::npos) << errors;
  EXPECT_NE(errors.find("game/game.ini:2: unknown key 'story'"), std::string::npos) << errors;
}

}  // namespace
