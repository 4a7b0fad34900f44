/*
 * Runs a scratch copy of the game in a child process and gathers what it leaves behind into an
 * Outcome. Launch forks and executes the built program, with Play supplying the usual headless
 * arguments; PlayInChild forks and calls the entry point itself, so that a test can hook the host.
 * Results come back through the exit status and through stderr.txt and trace.jsonl in the copy's
 * root, which Collect reads once the child has ended. Since those file names are fixed, runs on
 * one GameCopy must follow one another.
 */
#include "e2e/faults_harness.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "app/game_app.h"
#include "app/win_main.h"
#include "e2e/demo_playthrough.h"
#include "e2e/e2e_support.h"
#include "main/trace.h"
#include "platform/host.h"
#include "platform/hosts/input_script.h"

namespace faults_test {
namespace {

// Centres of the three choice boxes' hit areas; clicks there also dismiss
// lines.
constexpr int kBoxX[3] = {290, 320, 350};
constexpr int kBoxY[3] = {125, 190, 255};

// A file that cannot be opened gives an empty trace, the same as a run that ended before its first
// step.
std::vector<TraceLine> ReadTrace(const fs::path& path) {
  std::vector<TraceLine> trace;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) trace.push_back(ParseTraceLine(line));
  return trace;
}

// Writes the trace's line after every step.
class TraceLayer : public StoryLayer {
 public:
  explicit TraceLayer(Trace& trace) : trace_(trace) {}
  void AfterStep(int step) override { trace_.Write(step, g_gameApp); }

 private:
  // Not owned: the Trace must outlive this layer, which RunEntryPoint ensures by declaring it
  // first.
  Trace& trace_;
};

// A child killed by a signal has no exit status; -1000 lies outside 0 to 255, so it cannot be
// mistaken for a real one.
int ExitStatus(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1000; }

// The child's whole run: the entry point as the launcher calls it.
int RunEntryPoint(const fs::path& game, const fs::path& tracePath, int frames, HookedHost& host) {
  // Set-up has to come before WinMain: the host and the step limit are globals it runs under, and
  // the layer must be attached to see the first step. Status 99 means that the trace or the game
  // directory could not be opened.
  Trace trace;
  std::string error;
  if (!trace.Open(tracePath.string(), &error) || chdir(game.c_str()) != 0) return 99;
  SetCurrentHost(&host);
  g_runControls.stepLimit = frames;
  TraceLayer tracing(trace);
  g_gameApp.story.Attach(tracing);
  const int result = WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
  // Devices are released while the host is still current, and the layer is detached before it goes
  // out of scope, so the story keeps no pointer to a dead object.
  g_gameApp.ReleaseDevices();
  g_gameApp.story.Detach(tracing);
  host.Finish();
  SetCurrentHost(nullptr);
  return result;
}

}  // namespace

TraceLine ParseTraceLine(const std::string& text) {
  const e2e::TraceLine line(text);
  return TraceLine{line.Int("step", -1),           line.Int("state", -1),        line.String("scene"),
                   line.Int("programCounter", -1), line.Int("commandCount", -1), line.Int("messageState", -1)};
}

bool Outcome::ReportsMemoryError() const {
  for (const char* sign : {"Sanitizer", "runtime error", "double free", "corrupted"}) {
    if (standardError.find(sign) != std::string::npos) return true;
  }
  return false;
}

// Steps count from 1 and the trace from 0, so step 700 is trace[699]. This holds as long as the
// trace has one line for each step from the first.
TraceLine Outcome::At(int step) const {
  if (step < 1 || static_cast<size_t>(step) > trace.size()) return TraceLine{};
  return trace[static_cast<size_t>(step) - 1];
}

bool Outcome::VisitedScene(const std::string& scene) const {
  for (const TraceLine& line : trace) {
    if (line.scene == scene) return true;
  }
  return false;
}

// The box must be 0, 1 or 2, as it indexes the coordinate tables unchecked. Box 1, for example,
// clicks at 320 190 every kClickPeriod steps.
std::string ClickThrough(int box) {
  std::ostringstream script;
  script << "2 key escape\n" << demo_test::kTitleClickStep << " click 550 300\n";
  for (int step = demo_test::kFirstClickStep; step < kFullRun; step += demo_test::kClickPeriod) {
    script << step << " click " << kBoxX[box] << ' ' << kBoxY[box] << '\n';
  }
  return script.str();
}

std::string ToFirstLine() {
  return "2 key escape\n" + std::to_string(demo_test::kTitleClickStep) + " click 550 300\n" +
         std::to_string(demo_test::kFirstClickStep) + " click 290 125\n";
}

// The base call goes first, so the hook finds the step's input applied and StepCount() already
// naming that step.
void HookedHost::AwaitStep() {
  HeadlessHost::AwaitStep();
  if (onStep) onStep(StepCount());
}

GameCopy::GameCopy() {
  root_ = MakeScratchDirectory("lirae-faults");
  fs::copy(fs::path(LIRAE_SOURCE_DIR) / "demo", Game(), fs::copy_options::recursive);
}

// The error_code overload keeps a failed clean-up from throwing out of the destructor.
GameCopy::~GameCopy() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void GameCopy::Remove(const std::string& relative) const { fs::remove(File(relative)); }

// The division rounds down: a file of 1001 bytes keeps its first 500.
void GameCopy::CutToHalf(const std::string& relative) const {
  fs::resize_file(File(relative), fs::file_size(File(relative)) / 2);
}

void GameCopy::Write(const std::string& relative, const std::string& bytes) const {
  Write(relative, [&bytes](std::ostream& out) { out << bytes; });
}

void GameCopy::Write(const std::string& relative, const std::function<void(std::ostream&)>& writer) const {
  fs::create_directories(File(relative).parent_path());
  std::ofstream out(File(relative), std::ios::binary);
  writer(out);
}

Outcome GameCopy::Play(const std::string& input, int frames, const std::vector<std::string>& extra,
                       const std::vector<std::string>& environment) const {
  // The temporary stream closes at the end of this statement, so the input is on disk before the
  // program starts. Launch changes to root_, which is why the arguments can use relative names.
  std::ofstream(root_ / "input.txt") << input;
  std::vector<std::string> arguments = {"--headless",  "--game",    "game",
                                        "--input",     "input.txt", "--trace",
                                        "trace.jsonl", "--frames",  std::to_string(frames)};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return Launch(arguments, environment);
}

Outcome GameCopy::Launch(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                         const std::function<void(int pid)>& whileRunning) const {
  std::vector<std::string> words = {LIRAE_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not grow or change after this loop.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const auto started = std::chrono::steady_clock::now();
  // Output still buffered here would be copied by fork and could be written twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(root_.c_str()) != 0 || !std::freopen("stderr.txt", "w", stderr) ||
        !std::freopen("stdout.txt", "w", stdout)) {
      _exit(97);
    }
    for (const std::string& entry : environment) {
      // Splits at the first equals sign, so a value may contain more of them. The variables are
      // set in the child alone.
      const size_t equals = entry.find('=');
      setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit skips the exit handlers and static destructors
    // inherited from the test process.
    _exit(96);
  }
  int status = 0;
  rusage usage{};
  bool exited = false;
  while (child > 0 && !exited) {
    // Without whileRunning this blocks until the child ends. With it, WNOHANG returns 0 while the
    // child lives, which leads to the callback and a 100 ms pause. An interrupted wait is retried,
    // and a failed fork skips the loop and reports -1000.
    const pid_t done = wait4(child, &status, whileRunning ? WNOHANG : 0, &usage);
    exited = done == child;
    if (done < 0 && errno != EINTR) break;
    if (done == 0) {
      whileRunning(child);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  Outcome run = Collect(exited ? ExitStatus(status) : -1000);
  run.peakKilobytes = usage.ru_maxrss;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return run;
}

Outcome GameCopy::PlayInChild(const std::string& input, int frames, const std::vector<Screenshot>& shots,
                              const std::function<void(HookedHost&)>& prepare) const {
  HeadlessOptions options;
  std::string error;
  // Input that does not parse starts no child and returns the default Outcome, with status -1.
  if (!ParseInputScript(input, &options.events, &error)) return Outcome{};
  options.screenshots = shots;
  const fs::path errors = root_ / "stderr.txt";
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (std::freopen(errors.c_str(), "w", stderr) == nullptr) _exit(98);
    HookedHost host(std::move(options));
    prepare(host);
    const int result = RunEntryPoint(Game(), root_ / "trace.jsonl", frames, host);
    std::fflush(nullptr);
    // Leaves without returning into the test runner, whose copy in this child would otherwise
    // carry on with the tests. _exit does not flush stdio, hence the fflush before it.
    _exit(result & 0xFF);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return Outcome{};
  return Collect(ExitStatus(status));
}

Outcome GameCopy::Collect(int status) const {
  Outcome run;
  run.status = status;
  run.standardError = ReadFileText(root_ / "stderr.txt");
  run.boxes = e2e::MessageBoxes(run.standardError);
  run.trace = ReadTrace(root_ / "trace.jsonl");
  // Removed so that a later run on this copy that never opens its trace is not credited with this
  // one's steps.
  fs::remove(root_ / "trace.jsonl");
  return run;
}

}  // namespace faults_test
