// The built program in a hostile environment: outputs that cannot be
// written or that name one file, closed standard streams, a removed current
// directory, inputs that are no scripts, a long loop of message boxes, a
// report that cannot be written, a relative XDG_DATA_DIRS, and on the real
// host stop signals while a message box shows and HOME and the XDG folders
// unset or relative. Each run has a time and a memory limit; none may hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/virtual_x_server.h"
#include "support/x_display.h"

namespace {

namespace fs = std::filesystem;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LIRAE_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LIRAE_UNDER_ASAN 1
#endif

#ifdef LIRAE_UNDER_ASAN
constexpr bool kUnderAsan = true;
#else
constexpr bool kUnderAsan = false;
#endif

constexpr auto kTimeLimit = std::chrono::seconds(30);
// Far above what a run needs, far below what a runaway read would take.
// The sanitizers reserve terabytes of address space: no limit there.
constexpr rlim_t kMemoryLimit = rlim_t{1} << 30;
constexpr int kHung = -1000;

enum class Stream { Kept, Closed, Full };

struct Launch {
  std::vector<std::string> arguments;
  std::string workDir;         // relative to the scratch folder; empty: the scratch folder
  bool removeWorkDir = false;  // removed once the program is in it
  bool unprivileged = false;   // run as nobody when the test runs as root, whom no permission stops
  Stream input = Stream::Kept;
  Stream output = Stream::Kept;
  Stream errors = Stream::Kept;
  rlim_t fileSizeLimit = RLIM_INFINITY;
  std::vector<std::string> environment;
  std::vector<std::string> unset;  // variables removed before environment is added
  std::string program;             // empty: the built program
};

Launch With(std::vector<std::string> arguments) {
  Launch launch;
  launch.arguments = std::move(arguments);
  return launch;
}

Launch OutputFull(std::vector<std::string> arguments) {
  Launch launch = With(std::move(arguments));
  launch.output = Stream::Full;
  return launch;
}

Launch FileSizeLimited(std::vector<std::string> arguments) {
  Launch launch = With(std::move(arguments));
  launch.fileSizeLimit = 64 * 1024;
  return launch;
}

// Started in "gone", which is removed before the program runs.
Launch InRemovedDirectory(std::vector<std::string> arguments) {
  Launch launch = With(std::move(arguments));
  launch.workDir = "gone";
  launch.removeWorkDir = true;
  return launch;
}

// Started in "locked", which may be entered but not listed.
Launch InLockedDirectory(std::vector<std::string> arguments) {
  Launch launch = With(std::move(arguments));
  launch.workDir = "locked";
  launch.unprivileged = true;
  return launch;
}

struct Ended {
  int status = kHung;  // exit status; kHung when it had to be killed
  int signal = 0;      // the signal that ended it, if one did
  std::string errors;
  long maxResidentKb = 0;
};

// Points descriptor at path, or closes it; in the child before exec.
void Arrange(int descriptor, Stream stream, const std::string& captured) {
  if (stream == Stream::Closed) {
    close(descriptor);
    return;
  }
  const char* path = stream == Stream::Full ? "/dev/full" : captured.c_str();
  const int flags = descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC;
  const int file = open(stream == Stream::Kept && descriptor == STDIN_FILENO ? "/dev/null" : path, flags, 0644);
  if (file >= 0 && file != descriptor) {
    dup2(file, descriptor);
    close(file);
  }
}

[[noreturn]] void RunChild(const Launch& launch, const fs::path& root, const std::string& errorsPath,
                           const std::string& outputPath) {
  const fs::path dir = root / launch.workDir;
  if (chdir(dir.c_str()) != 0) _exit(127);
  if (launch.removeWorkDir && rmdir(dir.c_str()) != 0) _exit(127);
  if (!kUnderAsan) {
    const rlimit memory{kMemoryLimit, kMemoryLimit};
    setrlimit(RLIMIT_AS, &memory);
  }
  const rlimit fileSize{launch.fileSizeLimit, launch.fileSizeLimit};
  setrlimit(RLIMIT_FSIZE, &fileSize);
  signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  for (const std::string& name : launch.unset) unsetenv(name.c_str());
  for (const std::string& variable : launch.environment) putenv(const_cast<char*>(variable.c_str()));
  Arrange(STDIN_FILENO, launch.input, "");
  Arrange(STDOUT_FILENO, launch.output, outputPath);
  Arrange(STDERR_FILENO, launch.errors, errorsPath);
  constexpr uid_t kNobody = 65534;
  if (launch.unprivileged && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(127);
  std::vector<std::string> words = {launch.program.empty() ? LIRAE_BINARY : launch.program};
  words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

// Waits for the child within the time limit, killing it after; whileRunning
// is called about every 20 ms until it returns false.
Ended Await(pid_t child, const std::string& errorsPath, const std::function<bool(pid_t)>& whileRunning) {
  Ended ended;
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  bool watching = static_cast<bool>(whileRunning);
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = wait4(child, &status, WNOHANG, &usage);
    if (done == child) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      wait4(child, &status, 0, &usage);
      ended.errors = ReadFileText(errorsPath);
      return ended;
    }
    if (watching) watching = whileRunning(child);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status)) ended.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
  ended.maxResidentKb = usage.ru_maxrss;
  ended.errors = ReadFileText(errorsPath);
  return ended;
}

class HostileEnvironmentTest : public e2e::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    fs::create_directories(root_ / "empty");
    fs::create_directories(root_ / "out");
    WriteFileText(root_ / "input.txt", "2 close\n");
  }

  Ended Run(const Launch& launch, const std::function<bool(pid_t)>& whileRunning = {}) {
    const std::string errorsPath = (root_ / "out" / "stderr.txt").string();
    const std::string outputPath = (root_ / "out" / "stdout.txt").string();
    const pid_t child = fork();
    if (child == 0) RunChild(launch, root_, errorsPath, outputPath);
    if (child < 0) return Ended{};
    return Await(child, errorsPath, whileRunning);
  }

  std::string Path(const std::string& relative) const { return (root_ / relative).string(); }
};

struct Case {
  const char* name;
  Launch launch;
  int status;
  std::string message;  // a line standard error must hold; empty: none needed
};

void ExpectEnded(const Ended& run, const Case& c) {
  EXPECT_EQ(run.status, c.status) << c.name << ": " << run.errors;
  if (!c.message.empty()) {
    EXPECT_NE(run.errors.find(c.message + "\n"), std::string::npos) << c.name << ": " << run.errors;
  }
  EXPECT_EQ(run.errors.find("Sanitizer"), std::string::npos) << c.name << ": " << run.errors;
}

// The data size in a WAV header.
uint32_t DataBytes(const std::string& wav) {
  if (wav.size() < 44) return 0;
  uint32_t value = 0;
  for (int i = 43; i >= 40; --i) value = value << 8 | static_cast<uint8_t>(wav[i]);
  return value;
}

std::vector<std::string> Headless(const std::string& more) {
  std::vector<std::string> words = e2e::Words("--headless --frames 30 " + more);
  return words;
}

TEST_F(HostileEnvironmentTest, LostOutputsEndTheRunWithOneLineAndStatusOne) {
  const std::string missing = Path("no-such-dir/x");
  const Case cases[] = {
      {"trace to a full device", With(Headless("--game empty --trace /dev/full")), 1,
       "lirae: cannot write '/dev/full': No space left on device"},
      {"trace into a missing folder", With(Headless("--game empty --trace " + missing)), 1,
       "lirae: cannot write '" + missing + "': No such file or directory"},
      {"screenshot to a full device", With(Headless("--screenshot 2:/dev/full")), 1,
       "lirae: cannot write '/dev/full': No space left on device"},
      {"screenshot into a missing folder", With(Headless("--screenshot 2:" + missing)), 1,
       "lirae: cannot write '" + missing + "': No such file or directory"},
      {"audio to a full device", With(Headless("--game empty --audio-out /dev/full")), 1,
       "lirae: cannot write '/dev/full': No space left on device"},
      {"audio into a missing folder", With(Headless("--game empty --audio-out " + missing)), 1,
       "lirae: cannot write '" + missing + "': No such file or directory"},
      {"audio past the file size limit",
       FileSizeLimited(Headless("--game empty --frames 100 --audio-out " + Path("out/a.wav"))), 1,
       "lirae: cannot write '" + Path("out/a.wav") + "': File too large"},
      {"report of the checker to a full device", OutputFull(e2e::Words("--check --game empty")), 1,
       "lirae: cannot write the report: No space left on device"},
      {"usage to a full device", OutputFull(e2e::Words("--help")), 1,
       "lirae: cannot write the report: No space left on device"},
  };
  for (const Case& c : cases) {
    const Ended run = Run(c.launch);
    ExpectEnded(run, c);
    EXPECT_EQ(run.errors.find("lirae: cannot write"), run.errors.rfind("lirae: cannot write")) << c.name << ": once";
    EXPECT_EQ(run.errors.find("no frame was presented"), std::string::npos) << c.name << ": " << run.errors;
  }
}

TEST_F(HostileEnvironmentTest, AWavCutByTheFileSizeLimitIsStillWhole) {
  const Ended run = Run(FileSizeLimited(Headless("--game empty --frames 100 --audio-out out/a.wav")));
  ASSERT_EQ(run.status, 1) << run.errors;
  const std::string wav = ReadFileText(root_ / "out" / "a.wav");
  ASSERT_GE(wav.size(), 44u);
  const uint32_t dataBytes = DataBytes(wav);
  EXPECT_GT(dataBytes, 0u);
  EXPECT_EQ(44 + dataBytes, wav.size()) << "the header claims the samples that were written";
  EXPECT_EQ(dataBytes % 4, 0u) << "whole frames";
}

TEST_F(HostileEnvironmentTest, FilesNamedTwiceAreRefusedBeforeTheRun) {
  const Case cases[] = {
      {"trace and audio", With(Headless("--game empty --trace out/t --audio-out ./out/t")), 2,
       "lirae: --trace and --audio-out name one file './out/t'"},
      {"input and trace", With(Headless("--game empty --input input.txt --trace input.txt")), 2,
       "lirae: --input and --trace name one file 'input.txt'"},
      {"two screenshots", With(Headless("--screenshot 2:out/a.png --screenshot 9:out/a.png")), 2,
       "lirae: --screenshot and --screenshot name one file 'out/a.png'"},
      {"input and audio", With(Headless("--game empty --input input.txt --audio-out " + Path("input.txt"))), 2,
       "lirae: --input and --audio-out name one file '" + Path("input.txt") + "'"},
  };
  for (const Case& c : cases) {
    ExpectEnded(Run(c.launch), c);
    EXPECT_EQ(ReadFileText(root_ / "input.txt"), "2 close\n") << c.name << ": the input is untouched";
    EXPECT_FALSE(fs::exists(root_ / "out" / "t")) << c.name;
  }
}

TEST_F(HostileEnvironmentTest, InputsThatAreNoScriptsAreRefused) {
  fs::create_directories(root_ / "folder");
  const Case cases[] = {
      {"endless device", With(Headless("--game empty --input /dev/zero")), 2,
       "lirae: /dev/zero: larger than 16 MB, more than an input script holds"},
      {"directory", With(Headless("--game empty --input folder")), 2,
       "lirae: folder: is a directory, not an input script"},
  };
  for (const Case& c : cases) ExpectEnded(Run(c.launch), c);
}

// The engine's own lines must not land in a file it opens in the place of
// a closed stream.
TEST_F(HostileEnvironmentTest, ClosedStandardStreamsTakeNoOutputsPlace) {
  const struct {
    const char* name;
    Stream input;
    Stream output;
    Stream errors;
  } cases[] = {
      {"errors closed", Stream::Kept, Stream::Kept, Stream::Closed},
      {"all three closed", Stream::Closed, Stream::Closed, Stream::Closed},
  };
  for (const auto& c : cases) {
    Launch launch =
        With(Headless("--game empty --input input.txt --answer yes --trace out/t.jsonl --audio-out out/a.wav"));
    launch.input = c.input;
    launch.output = c.output;
    launch.errors = c.errors;
    const Ended run = Run(launch);
    EXPECT_EQ(run.status, 0) << c.name;
    const std::vector<e2e::TraceLine> trace = e2e::ReadTrace(root_ / "out" / "t.jsonl");
    EXPECT_EQ(trace.size(), 1u) << c.name << ": the close at step 2 ends the run";
    for (const e2e::TraceLine& line : trace) EXPECT_EQ(line.Text().rfind("{\"step\":", 0), 0u) << line.Text();
    EXPECT_EQ(fs::file_size(root_ / "out" / "a.wav"), 44u + 735 * 4) << c.name;
  }
}

TEST_F(HostileEnvironmentTest, ARemovedCurrentDirectoryIsSaidWhereItIsNeeded) {
  const std::string game = Path("empty");
  const std::string trace = Path("out/t.jsonl");
  const Case cases[] = {
      {"game looked for in it", InRemovedDirectory(Headless("")), 2,
       "lirae: cannot read the current directory: No such file or directory"},
      {"relative output", InRemovedDirectory(Headless("--game " + game + " --trace t.jsonl")), 2,
       "lirae: cannot read the current directory: No such file or directory"},
      {"nothing relative", InRemovedDirectory(Headless("--game " + game + " --trace " + trace)), 0, ""},
  };
  for (const Case& c : cases) {
    fs::create_directories(root_ / "gone");
    ExpectEnded(Run(c.launch), c);
  }
  EXPECT_EQ(e2e::ReadTrace(trace).size(), 30u);
}

TEST_F(HostileEnvironmentTest, ACurrentDirectoryThatCannotBeListedIsSaid) {
  fs::create_directories(root_ / "locked");
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
  fs::permissions(root_ / "locked", fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_write |
                                        fs::perms::group_exec | fs::perms::others_write | fs::perms::others_exec);
  const Case c{"no --game", InLockedDirectory(Headless("")), 2,
               "lirae: cannot read the current directory: Permission denied"};
  ExpectEnded(Run(c.launch), c);
  fs::permissions(root_ / "locked", fs::perms::owner_all);
}

// A run without a step limit, stopped once its trace has begun: the trace
// ends with a whole line and the WAV's header claims what the file holds.
TEST_F(HostileEnvironmentTest, AStopSignalEndsAHeadlessRunWithItsOutputsWhole) {
  for (const int stop : {SIGTERM, SIGINT}) {
    const fs::path trace = root_ / "out" / "t.jsonl";
    const fs::path wav = root_ / "out" / "a.wav";
    fs::remove(trace);
    const Ended run =
        Run(With(e2e::Words("--headless --game empty --trace out/t.jsonl --audio-out out/a.wav")), [&](pid_t engine) {
          std::error_code error;
          if (fs::file_size(trace, error) < 1000 || error) return true;
          kill(engine, stop);
          return false;
        });
    EXPECT_EQ(run.status, 128 + stop) << strsignal(stop) << ": " << run.errors;
    const std::string lines = ReadFileText(trace);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), '\n');
    const std::string bytes = ReadFileText(wav);
    EXPECT_EQ(44 + DataBytes(bytes), bytes.size()) << strsignal(stop);
    EXPECT_EQ(DataBytes(bytes) % (735 * 4), 0u) << "whole steps";
  }
}

// The quit question answered No at every step: the boxes go to standard
// error, and the memory stays where a short run leaves it.
TEST_F(HostileEnvironmentTest, ALongLoopOfBoxesKeepsItsMemory) {
  const int steps = kUnderAsan ? 20000 : 360000;
  {
    std::ofstream script(root_ / "boxes.txt");
    for (int step = 1; step <= steps; ++step) script << step << " close\n";
  }
  const auto loop = [&](int frames) {
    return Run(
        With(e2e::Words("--headless --game empty --answer no --input boxes.txt --frames " + std::to_string(frames))));
  };
  const Ended brief = loop(1000);
  const Ended run = loop(steps);
  ASSERT_EQ(run.status, 0) << run.errors.substr(0, 500);
  EXPECT_EQ(e2e::MessageBoxes(run.errors).size(), static_cast<size_t>(steps) + 1) << "each box, and the music's";
  // The log grew by about 90 bytes a box, 33 MB for this loop, before it
  // was bounded. The sanitizer keeps freed memory: its peak tells nothing.
  if (kUnderAsan) return;
  EXPECT_LT(run.maxResidentKb - brief.maxResidentKb, 8 * 1024)
      << brief.maxResidentKb << " KB after 1000 steps, " << run.maxResidentKb << " KB after " << steps;
}

// A FIFO named for an input or an output that nobody opens at its other
// end: the open waits, and the first stop signal ends it and the run.
TEST_F(HostileEnvironmentTest, AStopSignalEndsAWaitToOpenAFifo) {
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  const char* const cases[] = {"--input pipe", "--trace pipe", "--audio-out pipe"};
  for (const char* const option : cases) {
    const auto started = std::chrono::steady_clock::now();
    const Ended run = Run(With(Headless(std::string("--game empty ") + option)), [&](pid_t engine) {
      // Signalled once it waits in the open (where the kernel names the
      // wait), or after a second.
      const std::string wait = ReadFileText("/proc/" + std::to_string(engine) + "/wchan");
      if (wait != "wait_for_partner" && std::chrono::steady_clock::now() - started < std::chrono::seconds(1)) {
        return true;
      }
      kill(engine, SIGTERM);
      return false;
    });
    EXPECT_EQ(run.status, 128 + SIGTERM) << option << ": " << run.errors;
    EXPECT_EQ(run.errors.find("Sanitizer"), std::string::npos) << option << ": " << run.errors;
  }
}

// The installed program, started where a game was planted at
// ./share/lirae/demo, with XDG_DATA_DIRS naming that folder relatively: a
// relative entry is no data directory, so no game is found.
TEST_F(HostileEnvironmentTest, ARelativeDataDirectoryFindsNoBundledGame) {
  // Two levels down, with no share/ beside the program.
  const fs::path program = root_ / "elsewhere" / "bin" / "lirae";
  fs::create_directories(program.parent_path());
  fs::copy_file(LIRAE_BINARY, program);
  WriteFileText(root_ / "share" / "lirae" / "demo" / "scene" / "scn001.txt", "#1\n");
  const std::string noGame =
      "lirae: no game: the current directory has no scene/scn001.txt and no bundled game is installed (try --game "
      "DIR)";
  const auto installed = [&](const std::string& dataDirs) {
    Launch launch = With(Headless(""));
    launch.program = program.string();
    launch.environment = {"XDG_DATA_DIRS=" + dataDirs};
    return launch;
  };
  const Case cases[] = {
      {"relative", installed("share"), 2, noGame},
      {"relative, with a dot and a slash", installed("./share:share/"), 2, noGame},
      {"absolute: the planted game plays", installed(Path("share")), 0, ""},
  };
  for (const Case& c : cases) ExpectEnded(Run(c.launch), c);
}

// ---- The real host under a virtual X server --------------------------------

// The window library's session bus client leaks a kilobyte once when no
// bus is there; the leak checker would turn that into exit status 1.
std::string SessionBusLeakIgnored(const fs::path& dir) {
  const fs::path rules = dir / "session-bus.supp";
  WriteFileText(rules, "leak:libdbus-1.so\n");
  const char* options = std::getenv("LSAN_OPTIONS");
  return "LSAN_OPTIONS=" + (options && *options ? std::string(options) + ":" : std::string()) +
         "suppressions=" + rules.string();
}

class RealHostSignalTest : public OnVirtualXServer<HostileEnvironmentTest> {};

// The game without its song shows a box at once, a window of the game's
// own process that takes the keyboard.
TEST_F(RealHostSignalTest, ASignalWhileABoxShowsEndsTheRunAndTheBox) {
  XDisplay x(server_.Display());
  ASSERT_TRUE(x.Ready()) << "no X test extension";
  const struct {
    int signal;
    int status;  // exit status, or -1 when the signal itself ends it
  } cases[] = {{SIGTERM, 128 + SIGTERM}, {SIGINT, 128 + SIGINT}, {SIGKILL, -1}};
  for (const auto& c : cases) {
    Launch launch = With(e2e::Words("--game empty --trace out/t.jsonl"));
    launch.environment = {"DISPLAY=" + server_.Display(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11",
                          SessionBusLeakIgnored(root_)};
    bool shown = false;
    const Ended run = Run(launch, [&](pid_t engine) {
      const unsigned long box = x.FindWindow("DirectMusic");
      shown = box != 0 && x.Focused() == box;
      if (!shown) return true;
      kill(engine, c.signal);
      return false;
    });
    ASSERT_TRUE(shown) << strsignal(c.signal) << ": the box was shown: " << run.errors;
    if (c.status >= 0) {
      EXPECT_EQ(run.status, c.status) << strsignal(c.signal) << ": " << run.errors;
    } else {
      EXPECT_EQ(run.signal, c.signal);
    }
    bool boxEnded = false;
    for (int i = 0; i < 100 && !boxEnded; ++i) {
      boxEnded = x.FindWindow("DirectMusic") == 0;
      if (!boxEnded) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(boxEnded) << strsignal(c.signal) << ": the box's window outlived the engine";
    EXPECT_EQ(run.errors.find("cannot be shown"), std::string::npos) << run.errors;
  }
}

// Every path below dir, folders too, relative to it; none when it is gone.
std::vector<std::string> PathsBelow(const fs::path& dir) {
  std::vector<std::string> paths;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir, error)) {
    paths.push_back(entry.path().lexically_relative(dir).string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The trace's last whole line; empty before the first.
std::string LastTraceLine(const fs::path& trace) {
  const std::string text = ReadFileText(trace);
  const size_t end = text.rfind('\n');
  if (end == std::string::npos) return "";
  const size_t start = text.rfind('\n', end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

class RealHostPlayerFilesTest : public OnVirtualXServer<HostileEnvironmentTest> {
 protected:
  void SetUp() override {
    OnVirtualXServer::SetUp();
    if (IsSkipped()) return;
    fs::copy(fs::path(LIRAE_SOURCE_DIR) / "demo", root_ / "game", fs::copy_options::recursive);
    fs::create_directories(root_ / "here");
  }

  // Started in "here" on the game with the environment: the opening cut
  // short, at the title the settings are opened and closed again (which
  // writes them), then the run is stopped. The game's folder of saves is
  // made at the start.
  Ended OpenAndCloseTheSettings(const std::vector<std::string>& environment) {
    XDisplay x(server_.Display());
    Launch launch = With(e2e::Words("--fps 1000 --game " + Path("game") + " --trace " + Path("out/t.jsonl")));
    launch.workDir = "here";
    launch.unset = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR"};
    launch.environment = environment;
    launch.environment.insert(launch.environment.end(), {"DISPLAY=" + server_.Display(), "SDL_AUDIODRIVER=dummy",
                                                         "SDL_VIDEODRIVER=x11", SessionBusLeakIgnored(root_)});
    constexpr unsigned long kXkF1 = 0xFFBE;
    fs::remove(root_ / "out" / "t.jsonl");  // the last run's
    int stage = 0;
    int polls = 0;  // since the stage's key was typed
    return Run(launch, [&](pid_t engine) {
      const std::string line = LastTraceLine(root_ / "out" / "t.jsonl");
      const auto holds = [&](const char* field) { return line.find(field) != std::string::npos; };
      // A key typed while a loaded machine was still mapping the window
      // may be lost: typed again after half a second without its effect.
      const bool again = ++polls % 25 == 0;
      if (stage == 1 && again && !holds("\"layer\":\"settings\"")) x.Type(kXkF1);
      if (stage == 2 && again && !holds("\"layer\":\"none\"")) x.Type(kXkEscape);
      if (stage == 0 && holds("\"state\":11")) {
        // Escape cuts the opening short, typed again until it is taken.
        const std::vector<XNamedWindow> windows = x.Windows();
        XScreenRect place;
        if (!windows.empty() && x.Place(windows.front().id, &place)) {
          x.MovePointer(place.x + place.width / 2, place.y + place.height / 2);
        }
        x.Type(kXkEscape);
      } else if (stage == 0 && holds("\"state\":21")) {
        x.Type(kXkF1);
        ++stage;
        polls = 0;
      } else if (stage == 1 && holds("\"layer\":\"settings\"")) {
        x.Type(kXkEscape);
        ++stage;
        polls = 0;
      } else if (stage == 2 && holds("\"layer\":\"none\"")) {
        kill(engine, SIGTERM);
        return false;
      }
      return true;
    });
  }
};

// Only an absolute HOME, XDG_DATA_HOME or XDG_CONFIG_HOME names a folder
// for the player's files (a relative one is ignored, as the XDG rule says):
// without one, that part lasts for the run, one line says so, and nothing
// lands in the current directory or the game folder, where a relative one
// would lead.
TEST_F(RealHostPlayerFilesTest, OnlyAbsoluteFoldersKeepThePlayersFiles) {
  const std::string noHome =
      "lirae: no HOME, XDG_DATA_HOME or XDG_CONFIG_HOME: the saves, seen lines and settings last for this run only";
  const std::string home = Path("home");
  const struct {
    const char* name;
    std::vector<std::string> environment;
    std::string line;      // said once; empty: no such line
    std::string data;      // where the game's folder is made; empty: nowhere
    std::string settings;  // where settings.ini is written; empty: nowhere
  } cases[] = {
      {"no HOME", {}, noHome, "", ""},
      {"an empty HOME", {"HOME="}, noHome, "", ""},
      {"a relative HOME", {"HOME=home"}, noHome, "", ""},
      {"relative XDG folders, no HOME", {"XDG_DATA_HOME=data", "XDG_CONFIG_HOME=config"}, noHome, "", ""},
      {"relative XDG folders and HOME", {"HOME=.", "XDG_DATA_HOME=.", "XDG_CONFIG_HOME=."}, noHome, "", ""},
      {"relative XDG folders, an absolute HOME",
       {"HOME=" + home, "XDG_DATA_HOME=data", "XDG_CONFIG_HOME=config"},
       "",
       home + "/.local/share/lirae",
       home + "/.config/lirae/settings.ini"},
      {"an absolute XDG_DATA_HOME, a relative HOME",
       {"HOME=home", "XDG_DATA_HOME=" + Path("data")},
       "lirae: no HOME or XDG_CONFIG_HOME: the settings last for this run only",
       Path("data/lirae"),
       ""},
      {"an absolute XDG_CONFIG_HOME, a relative XDG_DATA_HOME",
       {"XDG_DATA_HOME=data", "XDG_CONFIG_HOME=" + Path("config")},
       "lirae: no HOME or XDG_DATA_HOME: the saves and seen lines last for this run only",
       "",
       Path("config/lirae/settings.ini")},
  };
  const std::vector<std::string> game = PathsBelow(root_ / "game");
  for (const auto& c : cases) {
    for (const char* dir : {"home", "data", "config"}) {
      fs::remove_all(root_ / dir);
      fs::create_directories(root_ / dir);
    }
    const Ended run = OpenAndCloseTheSettings(c.environment);
    EXPECT_EQ(run.status, 128 + SIGTERM) << c.name << ": " << run.errors;
    EXPECT_EQ(run.errors.find("Sanitizer"), std::string::npos) << c.name << ": " << run.errors;
    const size_t said = run.errors.find(c.line + "\n");
    if (c.line.empty()) {
      EXPECT_EQ(run.errors.find("last for this run only"), std::string::npos) << c.name << ": " << run.errors;
    } else {
      EXPECT_NE(said, std::string::npos) << c.name << ": " << run.errors;
      EXPECT_EQ(said, run.errors.rfind(c.line + "\n")) << c.name << ": once";
    }
    EXPECT_EQ(PathsBelow(root_ / "here"), std::vector<std::string>{}) << c.name;
    EXPECT_EQ(PathsBelow(root_ / "game"), game) << c.name;
    if (!c.data.empty()) {
      EXPECT_EQ(PathsBelow(c.data).size(), 1u) << c.name << ": the game's folder";
    }
    if (!c.settings.empty()) {
      EXPECT_TRUE(fs::exists(c.settings)) << c.name;
    }
    for (const char* dir : {"home", "data", "config"}) {
      const bool used = c.data.rfind(Path(dir), 0) == 0 || c.settings.rfind(Path(dir), 0) == 0;
      if (!used) {
        EXPECT_EQ(PathsBelow(root_ / dir), std::vector<std::string>{}) << c.name << ": " << dir;
      }
    }
  }
}

}  // namespace
