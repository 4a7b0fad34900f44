// What the end-to-end tests share: running the built program, a scratch
// folder a test, and reading back what a run left behind: its trace, its
// message boxes and its captured frames.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/hosts/headless_host.h"
#include "support/scratch_files.h"

namespace e2e {

namespace fs = std::filesystem;

struct ProgramRun {
  int status = -1000;  // exit status; -1000 when the program did not exit
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Runs the built program with the arguments, each one word, from workDir
// (where the test runs when empty).
ProgramRun RunLirae(const std::vector<std::string>& arguments, const fs::path& workDir = {});

// The words of a command line written with single spaces and no quotes.
std::vector<std::string> Words(const std::string& line);

// Each "messagebox:" line of standard error, without that prefix.
std::vector<std::string> MessageBoxes(const std::string& errors);

// One line of the trace: a flat JSON object whose fields are read by name.
class TraceLine {
 public:
  explicit TraceLine(std::string text) : text_(std::move(text)) {}

  const std::string& Text() const { return text_; }
  int Int(const char* name, int missing) const;
  // A string field with its escapes undone; empty when missing.
  std::string String(const char* name) const;
  // A list of whole numbers; empty when missing.
  std::vector<int> List(const char* name) const;

 private:
  size_t ValueStart(const char* name) const;

  std::string text_;
};

std::vector<TraceLine> ReadTrace(const fs::path& path);

struct HeadlessRun : ProgramRun {
  std::vector<TraceLine> trace;  // one line a step
};

// Plays the game on the headless host for the steps with the input script,
// capturing the frames asked for, the further arguments added. The script
// and the trace live in a scratch folder of the run's own.
HeadlessRun PlayHeadless(const fs::path& game, int steps, const std::string& input,
                         const std::vector<Screenshot>& shots = {}, const std::vector<std::string>& more = {});

// A captured frame as 0x00RRGGBB pixels, top row first.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

bool ReadPng(const fs::path& path, Frame* out);

// A scratch folder for each test, removed after it.
class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeScratchDirectory("lirae-e2e");
    ASSERT_FALSE(root_.empty());
  }
  void TearDown() override {
    if (!root_.empty()) fs::remove_all(root_);
  }

  fs::path root_;
};

// Every entry below dir but the skipped folders, by name, neither followed
// through links nor opened unless a regular file: a file by its size and
// hash, anything else by its kind, so that two calls tell what changed.
std::map<std::string, std::string> EntriesBelow(const fs::path& dir, const std::vector<fs::path>& skipped = {});

// The one folder in dir; empty when there is none.
fs::path OnlyFolder(const fs::path& dir);

// A case's name as a test's name: its letters and digits.
std::string TestNameOf(const std::string& caseName);

}  // namespace e2e
