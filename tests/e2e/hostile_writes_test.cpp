// The player's files and the run's outputs when writing is hostile: FIFOs
// and links planted in the player's folder, a file size limit, a second
// instance loading while the first saves, and seen lines beyond the size
// once refused. Each run is a real process with a time limit, so that a
// hang fails instead of blocking; nothing outside the player's folder may
// change.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "player/save_file.h"

namespace {

namespace fs = std::filesystem;

constexpr auto kTimeLimit = std::chrono::seconds(30);
constexpr int kHung = -1000;
// Escape cuts the opening, the title's first item starts the game; its
// first line waits for the player from about step 760.
constexpr const char kToFirstLine[] = "2 key escape\n640 click 550 300\n700 click 300 300\n";
constexpr int kFirstLineSteps = 790;
// The first line passed as well: the player has played, so the run ends
// with an autosave.
constexpr const char kPastFirstLine[] = "2 key escape\n640 click 550 300\n700 click 300 300\n770 click 300 300\n";
constexpr int kPastFirstLineSteps = 800;

struct Ended {
  int status = kHung;  // exit status; kHung when it had to be killed
  int signal = 0;      // the signal that ended it, if one did
  std::string errors;
};

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Each line of the engine's own on standard error.
std::vector<std::string> EngineLines(const std::string& errors) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < errors.size();) {
    const size_t end = std::min(errors.find('\n', start), errors.size());
    if (errors.compare(start, 7, "lirae: ") == 0) lines.push_back(errors.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The built program in root with the arguments, its standard error and
// output in logs/NAME.err and .out; past fileSizeLimit a write fails as
// under the shell's `ulimit -f`, with SIGXFSZ at its default so that only
// what the engine does with it counts.
pid_t Start(const fs::path& root, const std::vector<std::string>& arguments, const std::string& name,
            rlim_t fileSizeLimit) {
  std::vector<std::string> words = {LIRAE_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child != 0) return child;
  const int errors = open((root / "logs" / (name + ".err")).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int output = open((root / "logs" / (name + ".out")).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (chdir(root.c_str()) != 0 || errors < 0 || output < 0 || dup2(errors, STDERR_FILENO) < 0 ||
      dup2(output, STDOUT_FILENO) < 0) {
    _exit(127);
  }
  const rlimit fileSize{fileSizeLimit, fileSizeLimit};
  setrlimit(RLIMIT_FSIZE, &fileSize);
  signal(SIGXFSZ, SIG_DFL);
  execv(argv[0], argv.data());
  _exit(127);
}

// Waits for the child within the time limit, killing it after.
Ended Await(pid_t child, const fs::path& root, const std::string& name) {
  const fs::path errorsPath = root / "logs" / (name + ".err");
  Ended ended;
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ended.errors = ReadFileText(errorsPath);
      return ended;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFEXITED(status)) ended.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
  ended.errors = ReadFileText(errorsPath);
  return ended;
}

std::vector<std::string> Headless(int frames, const std::vector<std::string>& more) {
  std::vector<std::string> words = {"--headless", "--game", "game", "--frames", std::to_string(frames)};
  words.insert(words.end(), more.begin(), more.end());
  return words;
}

class HostileWritesTest : public e2e::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    fs::copy(fs::path(LIRAE_SOURCE_DIR) / "demo", root_ / "game", fs::copy_options::recursive);
    WriteFileText(root_ / "first_line.txt", kToFirstLine);
    WriteFileText(root_ / "past_first_line.txt", kPastFirstLine);
    fs::create_directories(root_ / "logs");
  }

  Ended Run(const std::vector<std::string>& arguments, rlim_t fileSizeLimit = RLIM_INFINITY) {
    return Await(Start(root_, arguments, "run", fileSizeLimit), root_, "run");
  }

  // A run to the first line that leaves the player's folder with its
  // autosave, quick save and seen lines; that folder.
  fs::path PlayedOnce() {
    WriteFileText(root_ / "saved.txt", std::string(kToFirstLine) + "760 key f5\n770 click 300 300\n");
    const Ended run = Run(Headless(kPastFirstLineSteps, {"--input", "saved.txt", "--data-dir", "data"}));
    EXPECT_EQ(run.status, 0) << run.errors;
    for (const fs::directory_entry& entry : fs::directory_iterator(root_ / "data")) {
      if (entry.is_directory()) return entry.path();
    }
    return {};
  }

  // Everything but the player's files and the runs' logs.
  std::map<std::string, std::string> Outside() const {
    return e2e::EntriesBelow(root_, {root_ / "data", root_ / "logs"});
  }
};

enum class Planted { Fifo, Link };

// A FIFO or a link to a file outside at the old temporary names and at
// the player's files themselves: no run waits on one or writes through
// it. A save replaces what is in its way; the seen lines and the settings
// are left as they are.
TEST_F(HostileWritesTest, SpecialFilesInThePlayersFolderAreNeverFollowedNorWaitedOn) {
  const struct {
    const char* name;
    const char* file;  // below the data folder; "*" for the game's folder
    Planted planted;
    const char* reason;  // after "lirae: PATH: "; empty: no line
    bool replaced;       // a regular file by the end, written by the run
  } cases[] = {
      {"FIFO at the quick save's old temporary name", "*/quick.sav.tmp", Planted::Fifo, "", false},
      {"link at the quick save's old temporary name", "*/quick.sav.tmp", Planted::Link, "", false},
      {"FIFO at the autosave's old temporary name", "*/auto.sav.tmp", Planted::Fifo, "", false},
      {"link at the autosave's old temporary name", "*/auto.sav.tmp", Planted::Link, "", false},
      {"FIFO for the quick save", "*/quick.sav", Planted::Fifo, "not a regular file", true},
      {"link for the quick save", "*/quick.sav", Planted::Link, "a symbolic link, never followed", true},
      {"FIFO for the autosave", "*/auto.sav", Planted::Fifo, "not a regular file", true},
      {"link for the autosave", "*/auto.sav", Planted::Link, "a symbolic link, never followed", true},
      {"FIFO for the seen lines", "*/seen.txt", Planted::Fifo,
       "not a regular file; it is left as it is, and the lines read are kept for this run only", false},
      {"link for the seen lines", "*/seen.txt", Planted::Link,
       "a symbolic link, never followed; it is left as it is, and the lines read are kept for this run only", false},
      {"FIFO for the settings", "settings.ini", Planted::Fifo, "not a regular file", false},
      {"link for the settings", "settings.ini", Planted::Link, "a symbolic link, never followed", false},
  };
  // F9 at the title reads every save, F5 saves over the quick save and
  // F9 loads it back; two clicks show its line whole and pass it, so the
  // run ends with an autosave.
  WriteFileText(root_ / "input.txt",
                "2 key escape\n620 key f9\n640 click 550 300\n700 click 300 300\n"
                "760 key f5\n770 click 300 300\n800 key f9\n830 click 300 300\n840 click 300 300\n");
  const fs::path folder = PlayedOnce();
  ASSERT_FALSE(folder.empty());
  fs::copy(root_ / "data", root_ / "logs" / "data", fs::copy_options::recursive);
  for (const auto& c : cases) {
    fs::remove_all(root_ / "data");
    fs::copy(root_ / "logs" / "data", root_ / "data", fs::copy_options::recursive);
    const std::string file = c.file[0] == '*' ? (folder / (c.file + 2)).string() : (root_ / "data" / c.file).string();
    fs::remove(file);
    WriteFileText(root_ / "outside.txt", "the player's own file\n");
    if (c.planted == Planted::Fifo) {
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0) << c.name;
    } else {
      fs::create_symlink(root_ / "outside.txt", file);
    }
    const std::map<std::string, std::string> before = Outside();

    const Ended run = Run(Headless(860, {"--input", "input.txt", "--data-dir", "data"}));
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.errors;
    const std::vector<std::string> said = EngineLines(run.errors);
    if (*c.reason == '\0') {
      EXPECT_TRUE(said.empty()) << c.name << ": " << run.errors;
    } else {
      EXPECT_EQ(said, std::vector<std::string>{"lirae: " + file + ": " + c.reason}) << c.name;
    }
    EXPECT_EQ(Outside(), before) << c.name;
    const fs::file_status after = fs::symlink_status(file);
    if (c.replaced) {
      EXPECT_TRUE(fs::is_regular_file(after)) << c.name;
    } else {
      EXPECT_EQ(after.type(), c.planted == Planted::Fifo ? fs::file_type::fifo : fs::file_type::symlink) << c.name;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name.find(".tmp") == std::string::npos || entry.path() == file) << c.name << ": " << name;
    }
  }
}

// Past `ulimit -f` the run goes on where a save failed, with a line and
// the old file whole, and ends with status 1 where an output was lost:
// never by SIGXFSZ.
TEST_F(HostileWritesTest, AFileSizeLimitFailsTheWriteNotTheRun) {
  constexpr rlim_t kLimit = 16 * 1024;
  const std::string out = (root_ / "out").string();
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    rlim_t limit;
    int status;
    std::string line;  // "*" for the game's folder
  } cases[] = {
      {"the autosave", Headless(kPastFirstLineSteps, {"--input", "past_first_line.txt", "--data-dir", "data"}), kLimit,
       0, "lirae: */auto.sav: cannot be written: File too large"},
      {"--trace", Headless(1000, {"--trace", "out"}), kLimit, 1, "lirae: cannot write '" + out + "': File too large"},
      {"--audio-out", Headless(100, {"--audio-out", "out"}), kLimit, 1,
       "lirae: cannot write '" + out + "': File too large"},
      {"--screenshot", Headless(720, {"--input", "first_line.txt", "--screenshot", "710:out"}), kLimit, 1,
       "lirae: cannot write '" + out + "': File too large"},
      {"the checker's report", {"--check", "--game", "game"}, 512, 1, "lirae: cannot write the report: File too large"},
  };
  const fs::path folder = PlayedOnce();
  ASSERT_FALSE(folder.empty());
  const std::string autosave = ReadFileText(folder / "auto.sav");
  for (const auto& c : cases) {
    const Ended run = Run(c.arguments, c.limit);
    EXPECT_EQ(run.signal, 0) << c.name << ": " << strsignal(run.signal);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.errors;
    std::string line = c.line;
    if (line.find('*') != std::string::npos) line.replace(line.find('*'), 1, folder.string());
    const std::vector<std::string> said = EngineLines(run.errors);
    EXPECT_FALSE(said.empty()) << c.name;
    // The autosave is tried again as the run ends: each try has its line.
    for (const std::string& each : said) EXPECT_EQ(each, line) << c.name;
    fs::remove(out);
  }
  EXPECT_TRUE(ReadFileText(folder / "auto.sav") == autosave) << "the old autosave whole";
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

// One instance quick-saves again and again; a second one, started on the
// same folder, quick-loads what the first wrote as fast as it can, and the
// test reads the files too: every read is a whole save, no save fails.
TEST_F(HostileWritesTest, ASecondInstanceLoadsWholeSavesWhileTheFirstSaves) {
  constexpr int kSaves = 200;
  constexpr int kLoads = 600;
  std::string saving = kToFirstLine;
  for (int i = 0; i < kSaves; ++i) saving += std::to_string(760 + 5 * i) + " key f5\n";
  std::string loading = kToFirstLine;
  for (int i = 0; i < kLoads; ++i) loading += std::to_string(760 + 3 * i) + " key f9\n";
  WriteFileText(root_ / "saving.txt", saving);
  WriteFileText(root_ / "loading.txt", loading);
  const std::map<std::string, std::string> before = Outside();

  const pid_t first =
      Start(root_, Headless(770 + 5 * kSaves, {"--input", "saving.txt", "--data-dir", "data"}), "first", RLIM_INFINITY);
  ASSERT_GT(first, 0);
  // The second starts once the first holds the folder and has saved.
  fs::path quickSave;
  for (auto waited = std::chrono::steady_clock::now(); quickSave.empty();) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(root_ / "data", error)) {
      if (fs::exists(entry.path() / "quick.sav")) quickSave = entry.path() / "quick.sav";
    }
    if (std::chrono::steady_clock::now() - waited > kTimeLimit) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_FALSE(quickSave.empty()) << ReadFileText(root_ / "logs" / "first.err");
  const pid_t second = Start(root_, Headless(770 + 3 * kLoads, {"--input", "loading.txt", "--data-dir", "data"}),
                             "second", RLIM_INFINITY);
  ASSERT_GT(second, 0);
  std::atomic<bool> running = true;
  int reads = 0;
  std::vector<std::string> torn;
  std::thread reader([&] {
    while (running) {
      std::string reason;
      SaveRecord record;
      ++reads;
      if (!DecodeSave(ReadFileText(quickSave), &record, &reason)) torn.push_back(reason);
    }
  });
  const Ended saver = Await(first, root_, "first");
  const Ended loader = Await(second, root_, "second");
  running = false;
  reader.join();

  EXPECT_EQ(saver.status, 0) << saver.errors;
  EXPECT_EQ(loader.status, 0) << loader.errors;
  EXPECT_TRUE(EngineLines(saver.errors).empty()) << "every save written: " << saver.errors;
  EXPECT_EQ(EngineLines(loader.errors),
            std::vector<std::string>{"lirae: " + quickSave.parent_path().string() +
                                     " is in use by another instance of the game: this one plays with saving off "
                                     "(its saves and seen lines last for this run only)"})
      << "every load whole";
  EXPECT_GT(reads, 0);
  EXPECT_TRUE(torn.empty()) << torn.size() << " of " << reads << " reads torn, the first: " << torn.front();
  EXPECT_EQ(Outside(), before);
  for (const fs::directory_entry& entry : fs::directory_iterator(quickSave.parent_path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

// The seen lines of many runs, beyond the 16 MB at which a reader once
// refused the file and the next run wrote it over: a run adds its lines
// after every old one.
TEST_F(HostileWritesTest, SeenLinesBeyondTheOldLimitAreKeptAndAddedTo) {
  const fs::path folder = PlayedOnce();
  ASSERT_FALSE(folder.empty());
  std::string old;
  for (int i = 0; old.size() <= (size_t{16} << 20) + 1000; ++i) old += "scene\\old.txt " + std::to_string(i) + "\n";
  WriteFileText(folder / "seen.txt", old);
  const Ended run = Run(Headless(kFirstLineSteps, {"--input", "first_line.txt", "--data-dir", "data"}));
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(EngineLines(run.errors).empty()) << run.errors;
  const std::string after = ReadFileText(folder / "seen.txt");
  ASSERT_GT(after.size(), old.size()) << "the run's own lines added";
  EXPECT_TRUE(after.compare(0, old.size(), old) == 0) << "every old line as it was";
  EXPECT_EQ(Count(after.substr(old.size()), "scene\\scn001.txt "), Count(after.substr(old.size()), "\n"));
}

}  // namespace
