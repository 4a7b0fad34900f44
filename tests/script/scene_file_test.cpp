/*
 * Writes small text files and checks how SceneLineReader cuts them into pieces. Open has to
 * succeed first; then each Next that returns true makes one piece available through Text and
 * LineNumber, until the file ends. A piece keeps its newline, turns CR LF into LF and holds at
 * most 511 bytes. The line number moves on only after a newline, so all pieces of a long line
 * share one number.
 */
#include "script/scene_file.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "script/story_fixture.h"

namespace {

class SceneLineReaderTest : public story_test::StoryTest {};

// Copies each piece, so the result outlives the reader. A file that does not open gives an empty
// list, which the size checks in the tests catch.
std::vector<std::pair<int, std::string>> ReadAll(const char* name) {
  SceneLineReader reader;
  std::vector<std::pair<int, std::string>> lines;
  if (!reader.Open(name)) return lines;
  while (reader.Next()) lines.emplace_back(reader.LineNumber(), reader.Text());
  return lines;
}

TEST_F(SceneLineReaderTest, ReadsLinesWithLfOrCrLf) {
  Write("scene/scn001.txt", "one\r\ntwo\nthree\r\rfour");
  const auto lines = ReadAll("scene\\scn001.txt");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (std::pair<int, std::string>{1, "one\n"}));
  EXPECT_EQ(lines[1], (std::pair<int, std::string>{2, "two\n"}));
  // A lone CR is an ordinary byte.
  EXPECT_EQ(lines[2], (std::pair<int, std::string>{3, "three\r\rfour"}));
}

TEST_F(SceneLineReaderTest, SplitsLongLinesInto511BytePieces) {
  const std::string longLine(511 * 2 + 5, 'x');
  Write("scene/scn001.txt", std::string(510, 'a') + "\n" + std::string(511, 'b') + "\r\n" + longLine + "\nend");
  const auto lines = ReadAll("scene\\scn001.txt");
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0].second, std::string(510, 'a') + "\n");
  EXPECT_EQ(lines[1].second, std::string(511, 'b'));
  EXPECT_EQ(lines[2], (std::pair<int, std::string>{2, "\n"}));
  EXPECT_EQ(lines[3], (std::pair<int, std::string>{3, std::string(511, 'x')}));
  EXPECT_EQ(lines[4], (std::pair<int, std::string>{3, std::string(511, 'x')}));
  EXPECT_EQ(lines[5], (std::pair<int, std::string>{3, "xxxxx\n"}));
  EXPECT_EQ(lines[6], (std::pair<int, std::string>{4, "end"}));
}

TEST_F(SceneLineReaderTest, FindsFilesByWindowsNameAndRefusesOthers) {
  Write("Scene/SCN001.TXT", "x\n");
  // A folder under a scene's file name, so that finding the name alone is not enough to open it.
  std::filesystem::create_directories("scene2/scn001.txt");
  SceneLineReader reader;
  EXPECT_TRUE(reader.Open("scene\\scn001.txt"));
  EXPECT_FALSE(reader.Open("scene\\scn002.txt"));
  EXPECT_FALSE(reader.Open("..\\scene\\scn001.txt"));
  EXPECT_FALSE(reader.Open("/etc/passwd"));
  EXPECT_FALSE(reader.Open("scene2\\scn001.txt"));  // a folder
}

TEST_F(SceneLineReaderTest, RewindStartsOverWithLineOne) {
  Write("s.txt", "a\nb\n");
  SceneLineReader reader;
  ASSERT_TRUE(reader.Open("s.txt"));
  // Reading to the end first means that Rewind has to undo both the end of the file and the line
  // count.
  while (reader.Next()) {
  }
  reader.Rewind();
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.LineNumber(), 1);
  EXPECT_STREQ(reader.Text(), "a\n");
}

}  // namespace
