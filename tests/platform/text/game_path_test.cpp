/*
 * Checks how ResolveGamePath turns a name in Windows spelling into a path inside the game folder,
 * or refuses it. The tests write files under the fixture's root, ask for them by names that differ
 * in case, slashes, dots or encoding, and expect the spelling found on disk, relative to the root
 * and with forward slashes. An empty optional stands both for a name that is refused and for one
 * that is not found.
 */
#include "platform/services.h"

#include "support/game_path_fixture.h"

namespace {

using GamePathTest = GameDirTest;

TEST_F(GamePathTest, FindsExactAndCaseInsensitiveNames) {
  WriteFile("Data/YR.BMP", "x");
  WriteFile("scene/scn001.txt", "x");
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"data\\yr.bmp", "Data/YR.BMP"},
      {"Data\\YR.BMP", "Data/YR.BMP"},
      {"DATA/Yr.Bmp", "Data/YR.BMP"},
      {"scene\\scn001.txt", "scene/scn001.txt"},
      {".\\scene\\\\SCN001.TXT", "scene/scn001.txt"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> path = ResolveGamePath(c.name);
    ASSERT_TRUE(path.has_value()) << c.name;
    EXPECT_EQ(*path, c.expected) << c.name;
  }
}

// The two names differ only in case, so the disk must tell case apart. Asking for both catches a
// search that takes the first match regardless of case.
TEST_F(GamePathTest, PrefersTheExactSpelling) {
  WriteFile("data/a.bmp", "lower");
  WriteFile("data/A.bmp", "upper");
  EXPECT_EQ(ResolveGamePath("data\\A.bmp"), "data/A.bmp");
  EXPECT_EQ(ResolveGamePath("data\\a.bmp"), "data/a.bmp");
}

TEST_F(GamePathTest, RefusesNamesOutsideTheGameDirectory) {
  WriteFile("data/x.bmp", "x");
  // With these two files, a wrong reading of ".." would find something: inner/../../data/x.bmp
  // becomes inner/data/x.bmp if the dots are dropped, and data/x.bmp if they stop at the root.
  WriteFile("inner/data/x.bmp", "x");
  std::string absolute = (Root() / "data" / "x.bmp").string();
  // The explicit length keeps the NUL inside the last name; cut at the NUL, it would name the real
  // data/x.bmp.
  for (std::string name :
       {std::string("..\\x.bmp"), std::string("data\\..\\..\\data\\x.bmp"), std::string("inner/../../data/x.bmp"),
        absolute, std::string("\\data\\x.bmp"), std::string("C:\\data\\x.bmp"), std::string("c:data\\x.bmp"),
        std::string(""), std::string("data\\x.bmp\0..", 14)}) {
    EXPECT_FALSE(ResolveGamePath(name).has_value()) << name;
  }
}

// "." and ".." resolve first, trailing dots and spaces drop as on Windows;
// only a name that ends outside the folder, by ".." or a link, is refused.
TEST_F(GamePathTest, ResolvesDotsAndLinksAsWindowsWouldAndRefusesOnlyWhatLeaves) {
  WriteFile("data/bg1.bmp", "x");
  WriteFile("inner/pics/a.bmp", "x");
  const std::filesystem::path outside = MakeScratchDirectory("lirae-outside");
  WriteFileText(outside / "out.bmp", "x");
  std::filesystem::create_directory_symlink(outside, Root() / "data" / "pics");
  std::filesystem::create_symlink(outside / "out.bmp", Root() / "data" / "out.bmp");
  // This link leads to a folder still under the root, so names through it resolve, and keep the
  // link's own spelling.
  std::filesystem::create_directory_symlink(Root() / "inner" / "pics", Root() / "data" / "inpics");
  // The target is never created: a dangling link that points outside is refused too.
  std::filesystem::create_symlink(outside / "gone.bmp", Root() / "data" / "gone.bmp");
  struct Case {
    const char* name;
    const char* expected;  // nullptr: refused
  } cases[] = {
      {"data\\..\\data\\bg1.bmp", "data/bg1.bmp"},
      {"inner\\pics\\..\\..\\data\\bg1.bmp", "data/bg1.bmp"},
      {"data\\bg1.bmp.", "data/bg1.bmp"},
      {"data. \\bg1.bmp . .", "data/bg1.bmp"},
      {"data\\inpics\\a.bmp", "data/inpics/a.bmp"},
      {"data\\..\\..\\data\\bg1.bmp", nullptr},
      {"data\\pics\\out.bmp", nullptr},
      {"data\\out.bmp", nullptr},
      {"DATA\\OUT.BMP", nullptr},
      {"Data\\Pics\\out.bmp", nullptr},
      {"data\\gone.bmp", nullptr},
      {"data\\GONE.bmp", nullptr},
      {"data\\inpics\\..\\..\\..\\data\\bg1.bmp", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> path = ResolveGamePath(c.name);
    if (c.expected == nullptr) {
      EXPECT_FALSE(path.has_value()) << c.name;
    } else {
      // An empty optional compares unequal to the text, so a name wrongly refused fails here
      // without being dereferenced.
      EXPECT_EQ(path, c.expected) << c.name;
    }
  }
  std::filesystem::remove_all(outside);
}

TEST_F(GamePathTest, MissingFilesAndFilesUsedAsFoldersAreNotFound) {
  WriteFile("data/x.bmp", "x");
  EXPECT_FALSE(ResolveGamePath("data\\y.bmp").has_value());
  EXPECT_FALSE(ResolveGamePath("nodir\\x.bmp").has_value());
  EXPECT_FALSE(ResolveGamePath("data\\x.bmp\\x.bmp").has_value());
}

TEST_F(GamePathTest, KoreanNamesMatchTheirUtf8SpellingOnDisk) {
  WriteFile("data/\xEB\xB0\xB0\xEA\xB2\xBD.bmp", "x");  // 배경.bmp in UTF-8
  // The name asked for is in CP949 bytes with its extension in capitals; the answer is the UTF-8
  // name as written on disk.
  EXPECT_EQ(ResolveGamePath("data\\\xB9\xE8\xB0\xE6.BMP"), "data/\xEB\xB0\xB0\xEA\xB2\xBD.bmp");
}

}  // namespace
