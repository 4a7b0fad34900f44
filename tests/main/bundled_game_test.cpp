#include "main/bundled_game.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scratch_files.h"

namespace {

namespace fs = std::filesystem;

// A scratch tree with a build tree beside its source's game, an installed
// prefix and two data directories of which only the second has the game.
class BundledGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeScratchDirectory("lirae-bundled");
    ASSERT_FALSE(root_.empty());
    for (const char* dir : {"src/demo", "build", "usr/bin", "usr/games", "usr/share/lirae/demo", "other/bin",
                            "xdg1/lirae", "xdg2/lirae/demo"}) {
      fs::create_directories(root_ / dir);
    }
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Find(const std::string& executable, const std::string& sourceGame, const std::string& xdg) const {
    return FindBundledGame(BundledGamePlaces{Path(executable), Path("build"), Path(sourceGame), "../share", xdg});
  }
  // An empty name stays empty; joined to root_ it would name the scratch directory itself.
  std::string Path(const std::string& relative) const { return relative.empty() ? "" : (root_ / relative).string(); }

  fs::path root_;
};

TEST_F(BundledGameTest, BuildTreeUsesTheSourceGameAndInstalledProgramsTheirOwn) {
  const std::string xdg = Path("xdg1") + "::" + Path("xdg2");
  const struct {
    const char* executable;
    const char* sourceGame;
    std::string xdgDataDirs;
    std::string found;
  } cases[] = {
      {"build/lirae", "src/demo", xdg, Path("src/demo")},
      {"build/lirae", "src/gone", xdg, Path("xdg2/lirae/demo")},  // the source tree moved away
      {"usr/bin/lirae", "src/demo", xdg, Path("usr/share/lirae/demo")},
      {"usr/games/lirae", "src/demo", xdg, Path("usr/share/lirae/demo")},  // the Debian package's place
      {"other/bin/lirae", "src/demo", xdg, Path("xdg2/lirae/demo")},
      {"other/bin/lirae", "src/demo", Path("xdg1"), ""},
      {"", "src/demo", Path("xdg1"), ""},  // /proc/self/exe unreadable
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Find(c.executable, c.sourceGame, c.xdgDataDirs), c.found) << c.executable << " " << c.xdgDataDirs;
  }
}

// A relative entry would find a game planted where the program was
// started: only absolute ones are data directories.
TEST_F(BundledGameTest, RelativeDataDirectoriesAreIgnored) {
  const fs::path started = fs::current_path();
  fs::current_path(root_);
  const struct {
    std::string xdgDataDirs;
    std::string found;
  } cases[] = {
      {"xdg2", ""},
      {"./xdg2:xdg2/", ""},
      {"xdg2:" + Path("xdg2"), Path("xdg2/lirae/demo")},
  };
  for (const auto& c : cases) EXPECT_EQ(Find("other/bin/lirae", "src/demo", c.xdgDataDirs), c.found) << c.xdgDataDirs;
  fs::current_path(started);
}

}  // namespace
