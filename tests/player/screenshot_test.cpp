/*
 * Checks which folder screenshots go to and how their files are named, working in a scratch
 * directory that each test gets for itself. PicturesFolder takes the environment's values as
 * arguments, so the cases need not touch the real environment. WriteScreenshot returns the new
 * file's name, or an empty string with the reason in error. The time is an argument as well, which
 * lets several shots fall in the same second and compete for one name.
 */
#include "player/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scratch_files.h"

namespace {

namespace fs = std::filesystem;

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeScratchDirectory("lirae-screenshot");
    // Stops the test body from running with an empty root, which would turn the paths built on it
    // into relative ones.
    ASSERT_FALSE(root_.empty());
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_F(ScreenshotTest, ThePicturesFolderIsTheEnvironmentsThenTheUserDirsFileThenHomes) {
  const std::string home = (root_ / "home").string();
  const std::string config = (root_ / "config").string();
  const struct {
    const char* xdg;
    const char* configHome;
    const char* userDirs;  // written to the config folder when given
    std::string expected;
  } cases[] = {
      {"/srv/pictures", nullptr, nullptr, "/srv/pictures"},
      {"relative/pictures", nullptr, nullptr, home + "/Pictures"},
      {nullptr, nullptr, nullptr, home + "/Pictures"},
      {nullptr, config.c_str(), "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       home + "/Bilder"},
      {nullptr, config.c_str(), "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"/data/shots\"\n", "/data/shots"},
      {nullptr, config.c_str(), "XDG_PICTURES_DIR=\"$HOME/\"\n", home + "/Pictures"},  // turned off
      {nullptr, config.c_str(), "XDG_MUSIC_DIR=\"$HOME/Music\"\n", home + "/Pictures"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userDirs != nullptr ? c.userDirs : c.xdg != nullptr ? c.xdg : "none");
    // A user-dirs file left by the case before would otherwise answer for this one.
    fs::remove_all(config);
    if (c.userDirs != nullptr) WriteFileText(fs::path(config) / "user-dirs.dirs", c.userDirs);
    EXPECT_EQ(PicturesFolder(c.xdg, home.c_str(), c.configHome), c.expected);
  }
  EXPECT_EQ(PicturesFolder(nullptr, nullptr, nullptr), "") << "no home, no folder";
}

TEST_F(ScreenshotTest, ShotsAreNamedByGameAndTimeAndNeverOverwriteEachOther) {
  const std::vector<uint8_t> frame(640 * 480 * 3, 0x40);
  // Neither "made" nor "Pictures" exists yet, so the first shot has to create both levels.
  const std::string folder = (root_ / "made" / "Pictures").string();
  const std::time_t now = 1798692012;  // one second, three shots
  std::string error;
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) names.push_back(WriteScreenshot(folder, "demo", now, frame, &error));
  std::tm local{};
  // File names carry local time, so the expected stamp is worked out in the zone of the machine
  // running the test.
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "demo-%Y-%m-%d-%H-%M-%S", &local);
  EXPECT_EQ(names, (std::vector<std::string>{std::string(stamp) + ".png", std::string(stamp) + "-2.png",
                                             std::string(stamp) + "-3.png"}))
      << error;
  for (const std::string& name : names) EXPECT_GT(fs::file_size(fs::path(folder) / name), 0u);
  // A link that leads nowhere takes its name too: nothing is written through it.
  fs::create_symlink(root_ / "outside.png", fs::path(folder) / (std::string(stamp) + "-4.png"));
  // The dangling link's target does not exist, so a check that follows links would call "-4" free.
  // The name itself counts as taken, and the shot moves on to "-5".
  EXPECT_EQ(WriteScreenshot(folder, "demo", now, frame, &error), std::string(stamp) + "-5.png") << error;
  EXPECT_FALSE(fs::exists(root_ / "outside.png"));
  // The slash turns into an underscore and "game" goes in front, so the name neither leaves the
  // folder nor starts with a dot.
  EXPECT_EQ(WriteScreenshot(folder, "../up", now, frame, &error).rfind("game.._up-", 0), 0u)
      << "no folder, no hidden file";
}

// A game folder's name may fill a file name's 255 bytes: the shot's name
// still fits one, its game part cut between characters.
TEST_F(ScreenshotTest, ALongGameNameIsCutToFitAFileName) {
  const std::vector<uint8_t> frame(640 * 480 * 3, 0);
  std::string korean;
  for (int i = 0; i < 83; ++i) korean += "\xEA\xB0\x80";  // 249 bytes of UTF-8
  for (const std::string& game : {std::string(249, 'a'), std::string(255, 'b'), korean}) {
    const std::string folder = (root_ / "Pictures").string();
    std::string error;
    const std::string name = WriteScreenshot(folder, game, 0, frame, &error);
    ASSERT_FALSE(name.empty()) << game.size() << ": " << error;
    EXPECT_LE(name.size() + 5, 255u) << name << ": room for a serial number";
    // The stamp and extension take 24 bytes; sizeof also counts the literal's closing zero, hence
    // the subtraction. With at most 250 bytes in all, 226 remain for the game, or 225 in
    // three-byte characters.
    const size_t cut = name.size() - (sizeof "-YYYY-MM-DD-HH-MM-SS.png" - 1);
    EXPECT_EQ(name.substr(0, cut), game.substr(0, cut)) << name;
    EXPECT_EQ(cut % (game == korean ? 3 : 1), 0u) << "whole characters: " << name;
    EXPECT_TRUE(fs::exists(fs::path(folder) / name));
  }
}

TEST_F(ScreenshotTest, AFolderThatCannotBeMadeIsTheReason) {
  // A plain file stands where a parent folder is needed, which makes creating the folder fail
  // whatever rights the test runs with.
  WriteFileText(root_ / "file", "x");
  const std::vector<uint8_t> frame(640 * 480 * 3, 0);
  std::string error;
  EXPECT_EQ(WriteScreenshot((root_ / "file" / "Pictures").string(), "demo", 0, frame, &error), "");
  EXPECT_NE(error.find("cannot make"), std::string::npos) << error;
  // An empty folder is what PicturesFolder gives without a home, so the reason has to point at
  // HOME.
  EXPECT_EQ(WriteScreenshot("", "demo", 0, frame, &error), "");
  EXPECT_NE(error.find("HOME"), std::string::npos) << error;
}

}  // namespace
