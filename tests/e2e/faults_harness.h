// Plays a copy of the bundled game that a test may damage first, and reads
// back what the player would have seen: the exit status, the message boxes,
// the per-step trace and captured frames. Runs go through the built program,
// or, where a test needs a hook the command line does not offer (driver
// faults, lost surfaces), through the entry point in a child process.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "message/message_window.h"
#include "platform/hosts/headless_host.h"
#include "support/scratch_files.h"

namespace faults_test {

namespace fs = std::filesystem;

struct TraceLine {
  int step = 0;
  int state = -1;
  std::string scene;  // UTF-8, empty outside the game
  int programCounter = -1;
  int commandCount = -1;
  int messageState = -1;

  bool operator==(const TraceLine&) const = default;
};

struct Outcome {
  int status = -1;  // exit status; -1000 when the process did not exit
  std::string standardError;
  std::vector<std::string> boxes;  // each "messagebox:" line, without that prefix
  std::vector<TraceLine> trace;
  long peakKilobytes = 0;  // the program's largest resident size
  double seconds = 0;      // wall time of the run

  // Trouble a sanitizer or the C library reported on standard error.
  bool ReportsMemoryError() const;
  // The step's trace line, or an empty one when the run ended before it.
  TraceLine At(int step) const;
  bool VisitedScene(const std::string& scene) const;
};

// Input that cuts the opening, starts the game from the title and from then
// on clicks over choice box `box` every few steps, dismissing lines and
// always picking that box. Box 0 plays scenes 1, 2, 4, 5; box 1 plays 1, 3,
// 4, 6; either is back at the title well before kFullRun steps.
std::string ClickThrough(int box);
inline constexpr int kFullRun = 1800;
// Input that starts the game and hurries its first line, which then waits
// for the player from before step kFirstLineRun on.
std::string ToFirstLine();
inline constexpr int kFirstLineRun = 700;

// A host whose hook runs once each step's scripted input has been applied,
// before the step itself.
class HookedHost : public HeadlessHost {
 public:
  explicit HookedHost(HeadlessOptions options) : HeadlessHost(std::move(options)) {}
  void AwaitStep() override;
  std::function<void(int step)> onStep;
};

class GameCopy {
 public:
  GameCopy();
  ~GameCopy();
  GameCopy(const GameCopy&) = delete;
  GameCopy& operator=(const GameCopy&) = delete;

  const fs::path& Root() const { return root_; }
  fs::path Game() const { return root_ / "game"; }
  // A file of the game by its path below the game directory ("data/yr.bmp").
  fs::path File(const std::string& relative) const { return Game() / relative; }
  void Remove(const std::string& relative) const;
  void CutToHalf(const std::string& relative) const;
  void Write(const std::string& relative, const std::string& bytes) const;
  // Writes the file through writer, so that a huge file is never held in
  // memory (a launched program's peak would count the test's own memory).
  void Write(const std::string& relative, const std::function<void(std::ostream&)>& writer) const;

  // The built program, headless over this game, with the trace; extra
  // arguments follow the usual ones, and environment ("NAME=value") is set
  // for it alone.
  Outcome Play(const std::string& input, int frames, const std::vector<std::string>& extra = {},
               const std::vector<std::string>& environment = {}) const;
  // The built program with these arguments, started in Root(); the trace,
  // if the arguments ask for it, is read from "trace.jsonl", and standard
  // output is left in "stdout.txt". whileRunning
  // is called with the program's process id about every 100 ms.
  Outcome Launch(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {},
                 const std::function<void(int pid)>& whileRunning = {}) const;
  // The entry point in a child process over this game, with the host built
  // from input and the screenshots; prepare runs in the child first.
  Outcome PlayInChild(const std::string& input, int frames, const std::vector<Screenshot>& shots,
                      const std::function<void(HookedHost&)>& prepare) const;

 private:
  Outcome Collect(int status) const;

  fs::path root_;
};

// One line of a trace file.
TraceLine ParseTraceLine(const std::string& line);

}  // namespace faults_test
