// The player's files end to end: a save outlives edits of the first scene,
// a folder named the old way is renamed once, long game folder names save,
// a second instance on a data folder that another holds plays with saving
// off, and on the real host (under Xvfb) an author's run leaves the
// player's autosave and seen lines as they were and a run without HOME
// writes nothing, least of all into the game folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/virtual_x_server.h"

namespace {

namespace fs = std::filesystem;

// Escape cuts the opening, the title's first item starts the game; its
// first line (command 6) waits for the player from about step 760.
constexpr const char kToFirstLine[] = "2 key escape\n640 click 550 300\n700 click 300 300\n";
constexpr int kFirstLineCounter = 7;
// A quick save at the first line, and the quick load of another run there.
constexpr const char kQuickSave[] = "760 key f5\n";
constexpr const char kQuickLoad[] = "770 click 300 300\n800 key f9\n";

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class PlayerFilesTest : public e2e::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    fs::copy(fs::path(LIRAE_SOURCE_DIR) / "demo", Game(), fs::copy_options::recursive);
  }

  fs::path Game() const { return root_ / "game"; }

  e2e::HeadlessRun PlayHeadless(const std::string& input, int steps, const fs::path& dataDir,
                                const fs::path& game = {}) {
    WriteFileText(root_ / "input.txt", input);
    e2e::HeadlessRun run;
    static_cast<e2e::ProgramRun&>(run) = e2e::RunLirae(
        {"--headless", "--game", (game.empty() ? Game() : game).string(), "--frames", std::to_string(steps), "--input",
         (root_ / "input.txt").string(), "--trace", (root_ / "trace.jsonl").string(), "--data-dir", dataDir.string()});
    run.trace = e2e::ReadTrace(root_ / "trace.jsonl");
    return run;
  }

  // True when the quick save made at the first line loads in a new run.
  bool QuickSaveLoads(const fs::path& dataDir, std::string* errors) {
    const e2e::HeadlessRun run = PlayHeadless(std::string(kToFirstLine) + kQuickLoad, 820, dataDir);
    *errors = run.errors;
    return run.status == 0 && run.trace.size() == 820 && run.trace[797].Int("programCounter", -1) > kFirstLineCounter &&
           run.trace[799].Int("programCounter", -1) == kFirstLineCounter;
  }

  // Where versions before this one kept the game's files: named after the
  // game folder and a hash of its first scene file.
  fs::path OldFolder(const fs::path& dataDir) const {
    uint32_t hash = 2166136261u;
    for (const char byte : ReadFileText(Game() / "scene" / "scn001.txt")) {
      hash = (hash ^ static_cast<uint8_t>(byte)) * 16777619u;
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", hash);
    return dataDir / (std::string("game-") + hex);
  }
};

// Fixing a typo, adding a blank line or changing the line ends of the
// first scene leaves the game's folder, and its saves, where they were.
TEST_F(PlayerFilesTest, ASaveOutlivesEditsOfTheFirstScene) {
  const fs::path scene = Game() / "scene" / "scn001.txt";
  const std::string original = ReadFileText(scene);
  const size_t period = original.find('.', original.find('\n'));
  ASSERT_NE(period, std::string::npos);
  const struct {
    const char* name;
    std::function<std::string(std::string)> edit;
  } cases[] = {
      {"a byte changed", [&](std::string text) { return text.replace(period, 1, "!"); }},
      {"a blank line added", [](std::string text) { return text + "\n"; }},
      {"line ends turned to CR LF",
       [](std::string text) {
         std::string crlf;
         for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return crlf;
       }},
  };
  for (const auto& c : cases) {
    const fs::path data = root_ / "data" / c.name;
    WriteFileText(scene, original);
    ASSERT_EQ(PlayHeadless(std::string(kToFirstLine) + kQuickSave, 780, data).status, 0) << c.name;
    const fs::path folder = e2e::OnlyFolder(data);
    ASSERT_TRUE(fs::exists(folder / "quick.sav")) << c.name;
    WriteFileText(scene, c.edit(original));
    std::string errors;
    EXPECT_TRUE(QuickSaveLoads(data, &errors)) << c.name << ": " << errors;
    EXPECT_EQ(e2e::OnlyFolder(data), folder) << c.name;
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 1) << c.name << ": no new folder";
  }
}

// The saves of a folder named after the first scene, as older versions
// named it, are found and renamed to the new name once; where both are
// there, the new one is used, the old one left as it is and that said.
TEST_F(PlayerFilesTest, AFolderNamedTheOldWayIsRenamedOnce) {
  const struct {
    const char* name;
    bool newKept;  // the new folder stays beside the old one
  } cases[] = {{"the old folder alone", false}, {"both folders", true}};
  for (const auto& c : cases) {
    const fs::path data = root_ / "data" / c.name;
    ASSERT_EQ(PlayHeadless(std::string(kToFirstLine) + kQuickSave, 780, data).status, 0) << c.name;
    const fs::path folder = e2e::OnlyFolder(data);
    const fs::path old = OldFolder(data);
    ASSERT_NE(folder, old);
    if (c.newKept) {
      fs::copy(folder, old);
    } else {
      fs::rename(folder, old);
    }
    const std::map<std::string, std::string> oldFiles = e2e::EntriesBelow(old);
    std::string errors;
    EXPECT_TRUE(QuickSaveLoads(data, &errors)) << c.name << ": " << errors;
    const std::string bothLine = "lirae: " + old.string() +
                                 ": the game's files under their old name, left as they are: " + folder.string() +
                                 " is used\n";
    EXPECT_EQ(Count(errors, bothLine), c.newKept ? 1u : 0u) << c.name << ": " << errors;
    EXPECT_TRUE(fs::exists(folder / "quick.sav")) << c.name;
    EXPECT_EQ(fs::exists(old), c.newKept) << c.name;
    if (c.newKept) {
      EXPECT_EQ(e2e::EntriesBelow(old), oldFiles) << c.name;
    } else {
      EXPECT_TRUE(QuickSaveLoads(data, &errors)) << c.name << ": once renamed, found again";
    }
  }
}

// A game folder's name may fill a file name's 255 bytes: the player's
// folder still fits one, and two long names keep folders of their own.
TEST_F(PlayerFilesTest, LongGameFolderNamesSave) {
  std::string korean;
  for (int i = 0; i < 83; ++i) korean += "\xEA\xB0\x80";  // 249 bytes of UTF-8
  const std::string names[] = {std::string(249, 'a'), std::string(250, 'a'), std::string(255, 'a'),
                               std::string(254, 'a') + "b", korean};
  std::set<std::string> folders;
  fs::path game = Game();
  for (const std::string& name : names) {
    const fs::path renamed = root_ / name;
    fs::rename(game, renamed);
    game = renamed;
    const fs::path data = root_ / "data" / std::to_string(folders.size());
    const e2e::HeadlessRun run = PlayHeadless(std::string(kToFirstLine) + kQuickSave, 780, data, game);
    EXPECT_EQ(run.status, 0) << name.size() << ": " << run.errors;
    EXPECT_EQ(run.errors.find("cannot be written"), std::string::npos) << name.size() << ": " << run.errors;
    const fs::path folder = e2e::OnlyFolder(data);
    EXPECT_LE(folder.filename().string().size(), 255u) << name.size();
    EXPECT_TRUE(fs::exists(folder / "quick.sav")) << name.size() << " bytes: " << folder;
    EXPECT_TRUE(folders.insert(folder.filename().string()).second) << name.size() << ": a folder of its own";
  }
}

TEST_F(PlayerFilesTest, ASecondInstancePlaysWithSavingOffWhileTheFolderIsHeld) {
  const fs::path data = root_ / "data";
  // The first line passed: the player has played, and the autosave is written.
  ASSERT_EQ(PlayHeadless(std::string(kToFirstLine) + "770 click 300 300\n", 800, data).status, 0);
  const fs::path folder = e2e::OnlyFolder(data);
  const std::map<std::string, std::string> before = e2e::EntriesBelow(folder);
  ASSERT_EQ(before.count("auto.sav"), 1u);

  // The first instance's lock, taken here as it takes it.
  const int held = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const std::string quickSaveAndLoad = std::string(kToFirstLine) + "760 key f5\n770 click 300 300\n800 key f9\n";
  const e2e::HeadlessRun second = PlayHeadless(quickSaveAndLoad, 820, data);
  close(held);
  ASSERT_EQ(second.status, 0) << second.errors;
  EXPECT_EQ(Count(second.errors, "lirae: " + folder.string() +
                                     " is in use by another instance of the game: this one plays with saving off"),
            1u)
      << second.errors;
  EXPECT_GT(second.trace.at(798).Int("programCounter", -1), kFirstLineCounter);
  EXPECT_EQ(second.trace.at(800).Int("programCounter", -1), kFirstLineCounter) << "its quick save loads";
  EXPECT_EQ(e2e::EntriesBelow(folder), before) << "nothing written, nothing left behind";

  // The lock gone with its holder, the next run saves again.
  const e2e::HeadlessRun after = PlayHeadless(quickSaveAndLoad, 820, data);
  ASSERT_EQ(after.status, 0) << after.errors;
  EXPECT_EQ(after.errors.find("in use"), std::string::npos) << after.errors;
  EXPECT_TRUE(fs::exists(folder / "quick.sav"));
}

// Runs on the real host over an Xvfb of the suite's own.
class RealHostFilesTest : public OnVirtualXServer<PlayerFilesTest> {
 protected:
  void SetUp() override {
    OnVirtualXServer::SetUp();
    if (IsSkipped()) return;
    fs::create_directories(Home());
  }

  fs::path Home() const { return root_ / "home"; }
  // Where the real host keeps the games' folders with this HOME.
  fs::path DataRoot() const { return Home() / ".local" / "share" / "lirae"; }

  // The program from workDir with HOME set to home (unset when empty) and
  // no XDG folders; standard error is returned.
  e2e::ProgramRun PlayReal(const std::vector<std::string>& arguments, const fs::path& workDir,
                           const std::string& home) {
    const fs::path errors = root_ / "errors.txt";
    std::vector<std::string> words = {LIRAE_BINARY, "--fps", "0", "--frames", "200"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) unsetenv(name);
      if (!home.empty()) setenv("HOME", home.c_str(), 1);
      setenv("DISPLAY", server_.Display().c_str(), 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      // The window library's session bus client leaks once when no bus is there.
      const std::string rules = (root_ / "session-bus.supp").string();
      WriteFileText(rules, "leak:libdbus-1.so\n");
      const char* lsan = std::getenv("LSAN_OPTIONS");
      setenv("LSAN_OPTIONS", ((lsan && *lsan ? std::string(lsan) + ":" : "") + "suppressions=" + rules).c_str(), 1);
      const int out = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || dup2(out, STDERR_FILENO) < 0 || chdir(workDir.c_str()) != 0) _exit(127);
      execv(argv[0], argv.data());
      _exit(127);
    }
    e2e::ProgramRun run;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.errors = ReadFileText(errors);
    return run;
  }
};

// The player's autosave and seen lines, made by a headless run into the
// folder the real host uses, stay byte for byte as they were after runs
// that start at a scene; with --data-dir the same run does save (its seen
// lines: it plays nothing, so it writes no autosave).
TEST_F(RealHostFilesTest, AnAuthorsRunLeavesThePlayersFilesAsTheyWere) {
  ASSERT_EQ(PlayHeadless(std::string(kToFirstLine) + "760 key f5\n770 click 300 300\n", 800, DataRoot()).status, 0);
  const fs::path folder = e2e::OnlyFolder(DataRoot());
  const std::map<std::string, std::string> before = e2e::EntriesBelow(folder);
  ASSERT_EQ(before.count("auto.sav"), 1u);
  ASSERT_EQ(before.count("seen.txt"), 1u);
  for (const char* start : {"1", "2"}) {
    const e2e::ProgramRun run = PlayReal({"--game", Game().string(), "--start", start}, root_, Home().string());
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(Count(run.errors, "lirae: --start: the player's saves and seen lines are read, never written"), 1u)
        << run.errors;
    EXPECT_EQ(e2e::EntriesBelow(folder), before) << "--start " << start;
  }
  const e2e::ProgramRun kept =
      PlayReal({"--game", Game().string(), "--start", "2", "--data-dir", DataRoot().string()}, root_, "");
  ASSERT_EQ(kept.status, 0) << kept.errors;
  const std::map<std::string, std::string> after = e2e::EntriesBelow(folder);
  EXPECT_NE(after.at("seen.txt"), before.at("seen.txt")) << "the run saves where it is told to";
  EXPECT_EQ(after.at("auto.sav"), before.at("auto.sav")) << "nothing played from the start: no autosave";
}

// Started in the game folder with no HOME: the game is played, its folder
// stays as it was, and one line says the files last for the run.
TEST_F(RealHostFilesTest, WithoutHomeNothingIsWrittenAndThatIsSaidOnce) {
  const std::map<std::string, std::string> before = e2e::EntriesBelow(Game());
  const e2e::ProgramRun run = PlayReal({"--start", "1"}, Game(), "");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(Count(run.errors,
                  "lirae: no HOME, XDG_DATA_HOME or XDG_CONFIG_HOME: the saves, seen lines and settings "
                  "last for this run only\n"),
            1u)
      << run.errors;
  EXPECT_EQ(run.errors.find("never written"), std::string::npos) << "nothing more to say: " << run.errors;
  EXPECT_EQ(e2e::EntriesBelow(Game()), before);
  EXPECT_TRUE(fs::is_empty(Home()));
}

}  // namespace
