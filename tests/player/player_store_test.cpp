// Where the player's files go and how they are written: the folders the
// environment and the command line choose, the game's folder's name and the
// renaming of an old one, the lock of a game's folder, writers at once on
// one file and the reason a write fails.
#include "player/player_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/game_path_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// The order matches the constructor's parameters below: index i pairs a name here with its value
// and with saved_[i].
constexpr const char* kUserVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};

// The three variables as a case sets them, each restored afterwards.
class UserEnvironment {
 public:
  // A null pointer removes the variable, while "" sets it to an empty value. The table below needs
  // both, for its "nothing" and "empty home" cases.
  UserEnvironment(const char* home, const char* data, const char* config) {
    const char* values[] = {home, data, config};
    for (int i = 0; i < 3; ++i) {
      const char* was = std::getenv(kUserVariables[i]);
      // The old value is copied into a string at once, since the setenv below may invalidate the
      // pointer getenv returned.
      saved_[i] = was ? std::optional<std::string>(was) : std::nullopt;
      if (values[i] != nullptr) {
        setenv(kUserVariables[i], values[i], 1);
      } else {
        unsetenv(kUserVariables[i]);
      }
    }
  }
  // A variable that was not set before is removed again rather than left empty, so later tests
  // find the environment as it was.
  ~UserEnvironment() {
    for (int i = 0; i < 3; ++i) {
      if (saved_[i]) {
        setenv(kUserVariables[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kUserVariables[i]);
      }
    }
  }

 private:
  // nullopt means the variable was not set, which an empty string could not tell from one set to
  // nothing.
  std::optional<std::string> saved_[3];
};

// rfind from position 0 can match only at the very start, so the rest of the text is not searched.
bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// Each case sets the three variables, resolves the paths of a game called "demo" and compares both
// paths, the read-only flag and the notes. Relative folders count as not set, a --data-dir wins
// over the environment, and an author's run given one may write there.
TEST(ResolvePlayerPathsTest, TheEnvironmentAndTheOptionsChooseTheFolders) {
  const std::string noHome =
      "no HOME, XDG_DATA_HOME or XDG_CONFIG_HOME: the saves, seen lines and settings last for this run only";
  const std::string authorRun =
      "--start: the player's saves and seen lines are read, never written; this run's last for the run only";
  const struct {
    const char* name;
    const char* home;
    const char* data;
    const char* config;
    PlayerFilesAsked asked;
    std::string gameData;  // the game's folder starts so, followed by its hash; empty: in memory
    std::string settings;
    bool readOnly;
    std::vector<std::string> notes;
  } cases[] = {
      {"home", "/h", nullptr, nullptr, {}, "/h/.local/share/lirae/demo-", "/h/.config/lirae/settings.ini", false, {}},
      {"xdg", nullptr, "/d", "/c", {}, "/d/lirae/demo-", "/c/lirae/settings.ini", false, {}},
      {"relative xdg", "/h", "d", "c", {}, "/h/.local/share/lirae/demo-", "/h/.config/lirae/settings.ini", false, {}},
      {"nothing", nullptr, nullptr, nullptr, {}, "", "", false, {noHome}},
      {"empty home", "", nullptr, nullptr, {}, "", "", false, {noHome}},
      {"relative home", ".", nullptr, nullptr, {}, "", "", false, {noHome}},
      {"config only",
       nullptr,
       nullptr,
       "/c",
       {},
       "",
       "/c/lirae/settings.ini",
       false,
       {"no HOME or XDG_DATA_HOME: the saves and seen lines last for this run only"}},
      {"data only",
       nullptr,
       "/d",
       nullptr,
       {},
       "/d/lirae/demo-",
       "",
       false,
       {"no HOME or XDG_CONFIG_HOME: the settings last for this run only"}},
      {"author",
       "/h",
       nullptr,
       nullptr,
       {false, "", "--start"},
       "/h/.local/share/lirae/demo-",
       "/h/.config/lirae/settings.ini",
       true,
       {authorRun}},
      {"author without home", nullptr, nullptr, nullptr, {false, "", "--watch"}, "", "", false, {noHome}},
      {"author with --data-dir",
       "/h",
       nullptr,
       nullptr,
       {false, "/x", "--start"},
       "/x/demo-",
       "/x/settings.ini",
       false,
       {}},
      {"headless", "/h", nullptr, nullptr, {true, "", ""}, "", "", false, {}},
      {"headless with --data-dir",
       nullptr,
       nullptr,
       nullptr,
       {true, "/x", ""},
       "/x/demo-",
       "/x/settings.ini",
       false,
       {}},
  };
  for (const auto& c : cases) {
    // Built inside the loop, so one case's variables are put back before the next case sets its
    // own.
    const UserEnvironment environment(c.home, c.data, c.config);
    std::vector<std::string> notes;
    const PlayerPaths paths = ResolvePlayerPaths(c.asked, GameIdentity{"demo", ""}, &notes);
    if (c.gameData.empty()) {
      EXPECT_EQ(paths.gameDataDir, "") << c.name;
    } else {
      EXPECT_TRUE(StartsWith(paths.gameDataDir, c.gameData)) << c.name << ": " << paths.gameDataDir;
      // The hash adds exactly eight characters: "/d/lirae/demo-" has 14, so that path must have
      // 22.
      EXPECT_EQ(paths.gameDataDir.size(), c.gameData.size() + 8) << c.name << ": " << paths.gameDataDir;
    }
    EXPECT_EQ(paths.settingsPath, c.settings) << c.name;
    EXPECT_EQ(paths.readOnly, c.readOnly) << c.name;
    // The whole list is compared, so a note too many fails a case as much as a missing one.
    EXPECT_EQ(notes, c.notes) << c.name;
  }
}

// Gives each test a game folder and a settings file in separate folders under the scratch root, so
// a test can see which of the two a store touched.
class PlayerStoreTest : public GameDirTest {
 protected:
  // Only names the game's folder. The tests that need it on disk get it from a store or make it
  // themselves.
  void SetUp() override {
    GameDirTest::SetUp();
    dir_ = Root() / "data" / "demo-0";
  }

  // Reads dir_ at the time of the call, so a test can point dir_ at another folder and then open a
  // store on it.
  PlayerPaths Paths(bool readOnly = false) const {
    return PlayerPaths{dir_.string(), (Root() / "config" / "settings.ini").string(), readOnly};
  }

  // Turns a failed read into "(none)", so a missing file shows as something other than an empty
  // one.
  static std::string Read(const PlayerStore& store, const std::string& name) {
    std::string bytes;
    return store.Read(name, &bytes) ? bytes : "(none)";
  }

  // Lists folders as well as files, without going into them. The names are sorted because
  // directory_iterator gives them in no set order.
  std::vector<std::string> FilesIn(const fs::path& dir) const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// While one store (or another process) holds the folder, a second one
// loads what is there and keeps its own saves in memory.
TEST_F(PlayerStoreTest, ASecondStoreOnAHeldFolderReadsItAndWritesNothingThere) {
  std::string error;
  // Held by pointer so that the test can end this store, and with it the lock, at a chosen point
  // by reset().
  auto first = std::make_unique<PlayerStore>(Paths());
  ASSERT_TRUE(first->Write("quick.sav", "first", &error)) << error;
  // Capturing starts before the second store is built and ends after it is gone. The comparison
  // below is with the whole output, so the message must come exactly once.
  CaptureStderr();
  {
    PlayerStore second(Paths());
    EXPECT_FALSE(second.OnDisk());
    EXPECT_EQ(Read(second, "quick.sav"), "first");
    // The write reports success though nothing reaches the disk; the read after it gets the new
    // bytes from memory, and the file is checked further down.
    EXPECT_TRUE(second.Write("quick.sav", "second", &error));
    EXPECT_EQ(Read(second, "quick.sav"), "second");
    EXPECT_TRUE(second.WriteSettings("text_speed = 200\n", &error)) << "the settings are no game's: still written";
  }
  EXPECT_EQ(GetCapturedStderr(), "lirae: " + dir_.string() +
                                     " is in use by another instance of the game: this one plays with saving off "
                                     "(its saves and seen lines last for this run only)\n");
  EXPECT_EQ(ReadFileText(dir_ / "quick.sav"), "first");
  EXPECT_EQ(ReadFileText(Root() / "config" / "settings.ini"), "text_speed = 200\n");

  // The lock must be given up before the next store is built, or that one would be kept off the
  // disk too.
  first.reset();
  PlayerStore after(Paths());
  EXPECT_TRUE(after.OnDisk()) << "the lock ends with the store that held it";

  // A lock taken by another process: here the test's own flock.
  const int held = open(Root().c_str(), O_RDONLY | O_DIRECTORY);
  // flock locks belong to the open file description, so one taken through this separate open
  // conflicts with the store's even within a single process.
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  // Paths() now names the scratch root itself, the folder just locked.
  dir_ = Root();
  CaptureStderr();
  EXPECT_FALSE(PlayerStore(Paths()).OnDisk());
  EXPECT_NE(GetCapturedStderr().find(" is in use by another instance"), std::string::npos);
  // Closing the only descriptor of that open also drops the lock.
  close(held);
}

TEST_F(PlayerStoreTest, AnAuthorsStoreReadsThePlayersFilesTakesNoLockAndWritesNone) {
  std::string error;
  // The store is a temporary that ends with this statement, so its lock is gone before the next
  // two stores are built.
  ASSERT_TRUE(PlayerStore(Paths()).Write("auto.sav", "player", &error)) << error;
  CaptureStderr();
  PlayerStore author(Paths(true));
  // Built while the author's store is still alive: it can be on disk without a message only if
  // that one holds no lock.
  PlayerStore player(Paths());
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_TRUE(player.OnDisk());
  EXPECT_FALSE(author.OnDisk());
  EXPECT_EQ(Read(author, "auto.sav"), "player");
  EXPECT_TRUE(author.Write("auto.sav", "author", &error));
  EXPECT_EQ(Read(author, "auto.sav"), "author");
  EXPECT_EQ(ReadFileText(dir_ / "auto.sav"), "player");
}

// Each writer has its own temporary name: none fails, none is left over,
// and the file is one writer's whole text. Another's temporary file (or a
// folder in the way of the old shared name) is left alone.
TEST_F(PlayerStoreTest, WritersAtOnceEachWriteTheFileWhole) {
  constexpr int kWriters = 4;
  constexpr int kWrites = 30;
  const fs::path config = Root() / "config";
  fs::create_directories(config / "settings.ini.tmp");
  WriteFileText(config / "settings.ini.other1.tmp", "another writer's");
  std::vector<pid_t> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t child = fork();
    if (child == 0) {
      // With no game folder given, the children share nothing but the settings file.
      PlayerStore store(PlayerPaths{"", (config / "settings.ini").string()});
      // Each writer repeats a letter of its own, 'a' to 'd', so a file mixed from two writers
      // would hold two different letters.
      const std::string text(40000, static_cast<char>('a' + writer));
      std::string error;
      bool all = true;
      // The write stands before && so that it still runs after an earlier one failed; the other
      // way round, the first failure would stop the rest.
      for (int i = 0; i < kWrites; ++i) all = store.WriteSettings(text, &error) && all;
      // _exit leaves at once, without running the exit handlers and static destructors the child
      // copied from the test program.
      _exit(all ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    writers.push_back(child);
  }
  // Every child must have ended before the file and the folder are looked at, or a temporary file
  // still in use could be listed.
  for (const pid_t writer : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    // A child killed by a signal has no exit status of its own, so WIFEXITED is checked first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
  }
  const std::string text = ReadFileText(config / "settings.ini");
  ASSERT_EQ(text.size(), 40000u);
  // Which writer came last is not fixed, so the first byte picks the letter the rest must match.
  // The size check before it makes sure there is a first byte.
  EXPECT_EQ(text, std::string(40000, text[0]));
  EXPECT_EQ(FilesIn(config), (std::vector<std::string>{"settings.ini", "settings.ini.other1.tmp", "settings.ini.tmp"}));
  EXPECT_EQ(ReadFileText(config / "settings.ini.other1.tmp"), "another writer's");
}

TEST_F(PlayerStoreTest, AWriteThatFailsSaysWhy) {
  // A plain file in the place of a parent folder: "file/demo-0" cannot be created beneath it.
  WriteFile("file", "not a folder");
  const struct {
    const char* name;
    std::string folder;
    const char* obstacle;  // a folder in the way of the file, or nothing
    std::string reason;
  } cases[] = {
      {"a folder where the save goes", (Root() / "data" / "demo-0").string(), "quick.sav", "Is a directory"},
      {"a file where the folder goes", (Root() / "file" / "demo-0").string(), nullptr, "Not a directory"},
  };
  for (const auto& c : cases) {
    // Creates the whole chain demo-0/quick.sav/inside, so the name of the save is taken by a
    // folder that is not empty.
    if (c.obstacle != nullptr) fs::create_directories(fs::path(c.folder) / c.obstacle / "inside");
    PlayerStore store(PlayerPaths{c.folder, ""});
    std::string error;
    EXPECT_FALSE(store.Write("quick.sav", "bytes", &error)) << c.name;
    EXPECT_EQ(error, c.folder + "/quick.sav: cannot be written: " + c.reason) << c.name;
  }
  // dir_ is the folder of the first case, and the one name left in it is the obstacle itself.
  EXPECT_EQ(FilesIn(dir_), std::vector<std::string>{"quick.sav"}) << "no temporary file is left";
}

// Past the file size limit (SIGXFSZ ignored, as the program does) a save
// fails and leaves the old one, and an append leaves no part of its line.
TEST_F(PlayerStoreTest, WritesPastTheFileSizeLimitLeaveTheFilesAsTheyWere) {
  // Ten bytes short of the 1000-byte limit set below. The 20-byte line appended later would end at
  // 1010, so its first ten bytes would still fit, and a part of the line could be left behind.
  const std::string seen(990, 's');
  const std::string save(500, 'q');
  std::string error;
  ASSERT_TRUE(PlayerStore(Paths()).Write("quick.sav", save, &error)) << error;
  WriteFileText(dir_ / "seen.txt", seen);
  // The limit is set in a child because it holds for a whole process, and an unprivileged one
  // cannot raise a hard limit again once it is lowered.
  const pid_t child = fork();
  if (child == 0) {
    const rlimit limit{1000, 1000};
    // By default this signal ends the process; ignored, it lets the write fail with EFBIG, the
    // "File too large" expected below.
    signal(SIGXFSZ, SIG_IGN);
    // Exit code 2 tells a limit that could not be set from a failed check, which gives 1.
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    PlayerStore store(Paths());
    std::string saveError;
    std::string appendError;
    const bool saved = store.Write("quick.sav", std::string(2000, 'n'), &saveError);
    const bool appended = store.Append("seen.txt", "scene\\scn001.txt 12\n", &appendError);
    // Compared in the child, since its strings are not seen by the parent: only the exit code
    // carries the result back.
    const bool said = saveError == (dir_ / "quick.sav").string() + ": cannot be written: File too large" &&
                      appendError == (dir_ / "seen.txt").string() + ": cannot be appended to: File too large";
    _exit(!saved && !appended && said ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "both fail, each with its reason";
  EXPECT_TRUE(ReadFileText(dir_ / "quick.sav") == save);
  EXPECT_TRUE(ReadFileText(dir_ / "seen.txt") == seen);
  EXPECT_EQ(FilesIn(dir_), (std::vector<std::string>{"quick.sav", "seen.txt"})) << "no temporary file is left";
}

// The game's folder under a --data-dir, from the game directory (the
// scratch folder) with its first scene.
class PlayerFolderTest : public GameDirTest {
 protected:
  // The first scene must hold exactly the bytes of kScene, because OldFolder() works out the old
  // name from them.
  void SetUp() override {
    GameDirTest::SetUp();
    WriteFile("scene/scn001.txt", kScene);
  }

  // Where both --data-dir and XDG_DATA_HOME=Root() put the games' folders.
  fs::path Data() const { return Root() / "lirae"; }

  // Asks as a headless run with a --data-dir, which keeps files on disk and does not depend on the
  // environment.
  PlayerPaths Resolve(const GameIdentity& game, std::vector<std::string>* notes) const {
    return ResolvePlayerPaths(PlayerFilesAsked{true, Data().string(), ""}, game, notes);
  }

  // The name versions before this one gave the folder of "demo".
  fs::path OldFolder() const {
    // Works out the old name separately from the code under test. Each byte is mixed in by xor and
    // then a multiplication, wrapping at 32 bits; the cast to uint8_t keeps bytes above 0x7F from
    // being sign-extended.
    uint32_t hash = 2166136261u;
    for (const char byte : std::string(kScene)) hash = (hash ^ static_cast<uint8_t>(byte)) * 16777619u;
    // Eight hex digits and the closing zero. The %08x keeps leading zeros, so the length stays the
    // same for any hash.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", hash);
    return Data() / (std::string("demo-") + hex);
  }

  static constexpr const char* kScene = "#1\n";
};

TEST_F(PlayerFolderTest, TheNameFollowsTheFolderAndTheTitleAndFitsAFileName) {
  std::vector<std::string> notes;
  // Gives only the last part of the path, the name under test, without the folder it lies in.
  const auto folderOf = [&](const std::string& dirName, const std::string& title) {
    return fs::path(Resolve(GameIdentity{dirName, title}, &notes).gameDataDir).filename().string();
  };
  const std::string plain = folderOf("demo", "");
  // Changes the scene file on disk between two calls with the same identity; the old naming, which
  // hashed the scene, would have given another name.
  WriteFile("scene/scn001.txt", "#1\n\n");
  EXPECT_EQ(folderOf("demo", ""), plain) << "an edit of the first scene changes nothing";
  EXPECT_EQ(plain.rfind("demo-", 0), 0u) << plain;
  EXPECT_NE(folderOf("demo", "\xB0\xD4\xC0\xD3"), plain) << "the title names it too";
  EXPECT_NE(folderOf("demo2", ""), plain);
  // Even 249 bytes plus the hyphen and eight digits make 258, over the usual 255-byte limit of a
  // file name, so all three lengths need cutting.
  for (const size_t bytes : {249u, 250u, 255u}) {
    const std::string name = folderOf(std::string(bytes, 'a'), "");
    EXPECT_LE(name.size(), 255u) << bytes;
    EXPECT_EQ(name.rfind(std::string(200, 'a'), 0), 0u) << bytes;
    // The two names differ only in their last byte, which lies past what fits beside the hash, so
    // the hash alone can tell them apart.
    EXPECT_NE(folderOf(std::string(bytes - 1, 'a') + "b", ""), name) << bytes << ": the hash keeps them apart";
  }
  std::string korean;
  for (int i = 0; i < 83; ++i) korean += "\xEA\xB0\x80";  // 249 bytes of UTF-8
  const std::string koreanFolder = folderOf(korean, "");
  EXPECT_LE(koreanFolder.size(), 255u);
  // What is left of the Korean name may hold no byte above 0x7F: only underscores, the hyphen and
  // hex digits are allowed.
  EXPECT_EQ(koreanFolder.find_first_not_of("_-0123456789abcdef"), std::string::npos) << koreanFolder;
  EXPECT_TRUE(notes.empty());
}

// A folder of the old name is renamed once; beside a new one it is left
// as it is and said; an author's run reads it where it is.
TEST_F(PlayerFolderTest, TheOldFolderIsFoundAndRenamedOnce) {
  const GameIdentity game{"demo", ""};
  std::vector<std::string> notes;
  // Asked before an old folder exists, so this is the new name, which the cases below compare
  // with.
  const fs::path folder = Resolve(game, &notes).gameDataDir;
  const std::string bothNote = OldFolder().string() +
                               ": the game's files under their old name, left as they are: " + folder.string() +
                               " is used";
  const struct {
    const char* name;
    bool newThere;
    bool author;
    std::string used;
    bool oldStays;
    std::vector<std::string> notes;
  } cases[] = {
      {"old only", false, false, folder.string(), false, {}},
      {"both", true, false, folder.string(), true, {bothNote}},
      {"old only, an author's run", false, true, OldFolder().string(), true, {}},
  };
  for (const auto& c : cases) {
    // Both folders go before each case, since an earlier one may have renamed or created them.
    fs::remove_all(Data());
    WriteFileText(OldFolder() / "quick.sav", "old");
    if (c.newThere) WriteFileText(folder / "quick.sav", "new");
    // The author's case passes no --data-dir, as one would make its run writable. XDG_DATA_HOME
    // leads it to the same Data() folder instead.
    const UserEnvironment environment(nullptr, Root().c_str(), "/c");
    notes.clear();
    const PlayerPaths paths =
        c.author ? ResolvePlayerPaths(PlayerFilesAsked{false, "", "--start"}, game, &notes) : Resolve(game, &notes);
    if (c.author) notes.erase(notes.begin());  // the author's run's own line
    EXPECT_EQ(paths.gameDataDir, c.used) << c.name;
    EXPECT_EQ(notes, c.notes) << c.name;
    EXPECT_EQ(fs::exists(OldFolder()), c.oldStays) << c.name;
    // The contents show that the save moved along with the renamed folder, and that beside a new
    // folder the new save is the one used.
    EXPECT_EQ(ReadFileText(fs::path(c.used) / "quick.sav"), c.newThere ? "new" : "old") << c.name;
  }
  // The author's case came last and left the old folder in place, so a player's run after it must
  // still arrive at the new name.
  const PlayerPaths again = Resolve(game, &notes);
  EXPECT_EQ(again.gameDataDir, folder.string());
}

}  // namespace
