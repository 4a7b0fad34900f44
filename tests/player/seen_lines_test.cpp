// The seen lines: read from seen.txt of any size, appended a line at a time
// as places are first read, never written over, and merged with the lines
// another instance appended.
#include "player/seen_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/game_path_fixture.h"
#include "support/scratch_files.h"

namespace {

namespace fs = std::filesystem;

void AppendFileText(const fs::path& path, const std::string& text) { WriteFileText(path, ReadFileText(path) + text); }

class SeenLinesTest : public GameDirTest {
 protected:
  void SetUp() override {
    GameDirTest::SetUp();
    dir_ = Root() / "data" / "demo-0";
    fs::create_directories(dir_);
  }

  PlayerPaths Paths(bool readOnly = false) const {
    return PlayerPaths{dir_.string(), (Root() / "config" / "settings.ini").string(), readOnly};
  }
  fs::path File() const { return dir_ / "seen.txt"; }

  fs::path dir_;
};

TEST_F(SeenLinesTest, PlacesFirstReadAreAppendedAndAnotherInstancesAppendsAreTaken) {
  WriteFileText(File(), "scene\\scn001.txt 3\n");
  PlayerStore store(Paths());
  SeenLines seen(store);
  EXPECT_FALSE(seen.Note("scene\\scn001.txt", 3)) << "read before";
  EXPECT_TRUE(seen.Note("scene\\scn001.txt", 9));
  EXPECT_FALSE(seen.Note("scene\\scn001.txt", 9));
  EXPECT_EQ(ReadFileText(File()), "scene\\scn001.txt 3\nscene\\scn001.txt 9\n") << "appended at once, once";
  AppendFileText(File(), "scene\\scn002.txt 5\nscene\\scn002.txt 6");  // the other's last line is still being written
  seen.TakeOthers();
  EXPECT_FALSE(seen.Note("scene\\scn002.txt", 5));
  AppendFileText(File(), "\n");
  seen.TakeOthers();
  EXPECT_FALSE(seen.Note("scene\\scn002.txt", 6)) << "taken once its line ended";
  EXPECT_EQ(ReadFileText(File()),
            "scene\\scn001.txt 3\nscene\\scn001.txt 9\nscene\\scn002.txt 5\nscene\\scn002.txt 6\n");
}

// What the file holds, line by line, and what is seen of it.
TEST_F(SeenLinesTest, EachWholeLineOfTheFileIsAPlace) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::pair<std::string, int>> seen, unseen;
    std::string afterNewPlace;  // the file once "new 0" was read
  };
  const std::vector<Case> cases = {
      {"a last line cut short counts and is ended before the next",
       "a 1\na 2",
       {{"a", 1}, {"a", 2}},
       {{"a", 0}},
       "a 1\na 2\nnew 0\n"},
      {"names with spaces and far indexes",
       "scene\\my scene.txt 12\nb 2000000000\n",
       {{"scene\\my scene.txt", 12}, {"b", 2000000000}},
       {{"scene\\my", 12}, {"b", 1999999999}},
       "scene\\my scene.txt 12\nb 2000000000\nnew 0\n"},
      {"lines that are not places are passed over and kept",
       "\n 4\nc\nc x\nc -1\nc 7x\nc 8\n",
       {{"c", 8}},
       {{"c", 4}, {"c", 7}},
       "\n 4\nc\nc x\nc -1\nc 7x\nc 8\nnew 0\n"},
      {"a line too long to hold is passed over, whatever pieces it is read in",
       std::string(3 << 20, 'x') + " 3\nc 8\n" + std::string(5000, 'y') + " 4\nc 9\n",
       {{"c", 8}, {"c", 9}},
       {{std::string(3 << 20, 'x'), 3}, {std::string(5000, 'y'), 4}},
       std::string(3 << 20, 'x') + " 3\nc 8\n" + std::string(5000, 'y') + " 4\nc 9\nnew 0\n"},
      {"a last line too long to hold, cut short, is ended before the next",
       "c 8\n" + std::string(5000, 'z') + " 5",
       {{"c", 8}},
       {{std::string(5000, 'z'), 5}},
       "c 8\n" + std::string(5000, 'z') + " 5\nnew 0\n"},
  };
  for (const Case& c : cases) {
    WriteFileText(File(), c.file);
    {
      PlayerStore store(Paths());
      SeenLines seen(store);
      for (const auto& [scene, index] : c.seen) EXPECT_FALSE(seen.Note(scene, index)) << c.name << ": " << scene;
      for (const auto& [scene, index] : c.unseen) EXPECT_TRUE(seen.Note(scene, index)) << c.name << ": " << scene;
    }
    WriteFileText(File(), c.file);
    PlayerStore store(Paths());
    SeenLines seen(store);
    EXPECT_TRUE(seen.Note("new", 0));
    EXPECT_EQ(ReadFileText(File()), c.afterNewPlace) << c.name;
  }
}

// Once refused above 16 MB and then written over with the run's few lines.
TEST_F(SeenLinesTest, AFileOfAnySizeIsReadWholeAndOnlyEverAppendedTo) {
  std::string file;
  for (int i = 0; i < 800000; ++i) file += "scene\\scn" + std::to_string(i % 100) + ".txt " + std::to_string(i) + "\n";
  ASSERT_GT(file.size(), size_t{16} << 20);
  WriteFileText(File(), file);
  PlayerStore store(Paths());
  SeenLines seen(store);
  EXPECT_FALSE(seen.Note("scene\\scn0.txt", 0));
  EXPECT_FALSE(seen.Note("scene\\scn99.txt", 799999)) << "the last line";
  EXPECT_TRUE(seen.Note("scene\\scn99.txt", 800099));
  const std::string after = ReadFileText(File());
  EXPECT_TRUE(after == file + "scene\\scn99.txt 800099\n") << "the old lines are as they were";
}

// Indexes far past a scene's others are kept one by one until the
// scene's bits reach them; each place is seen once whatever the order.
TEST(SeenPlacesTest, PlacesFarApartAreEachSeenOnceInAnyOrder) {
  std::vector<int> indexes = {3000, 2000000000, 0, 5, 2990, 2999, 3001, 64, 63};
  for (int i = 6; i < 40; ++i) indexes.push_back(i);
  for (int round = 0; round < 3; ++round) {
    SeenPlaces places;
    for (const int index : indexes) EXPECT_TRUE(places.Insert("e", index)) << index << " round " << round;
    for (const int index : indexes) EXPECT_FALSE(places.Insert("e", index)) << index << " round " << round;
    EXPECT_TRUE(places.Insert("e", 2998));
    std::reverse(indexes.begin(), indexes.end());
    if (round == 1) std::rotate(indexes.begin(), indexes.begin() + 7, indexes.end());
  }
}

// An author's run and a run without a folder keep what they read in memory.
TEST_F(SeenLinesTest, AStoreThatWritesNothingLeavesTheFileAsItWas) {
  WriteFileText(File(), "a 1\n");
  {
    PlayerStore store(Paths(true));
    SeenLines seen(store);
    EXPECT_FALSE(seen.Note("a", 1));
    EXPECT_TRUE(seen.Note("a", 2));
    EXPECT_FALSE(seen.Note("a", 2));
  }
  EXPECT_EQ(ReadFileText(File()), "a 1\n");
  PlayerStore memory(PlayerPaths{});
  SeenLines seen(memory);
  EXPECT_TRUE(seen.Note("a", 1));
  EXPECT_FALSE(seen.Note("a", 1));
}

}  // namespace
