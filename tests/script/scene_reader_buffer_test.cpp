// The scene reader copies plain stretches of a line in blocks: its lines
// must still be those of the byte-at-a-time rule, wherever the line ends,
// CR LF pairs and the 511-byte cuts fall against its 64 KB read buffer.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "script/scene_file.h"
#include "script/story_fixture.h"

namespace {

using Lines = std::vector<std::pair<int, std::string>>;

// The rule, one byte at a time: lines of at most 511 bytes, CR LF read as
// LF, a line number counted for each LF.
Lines ReferenceLines(const std::string& bytes) {
  Lines lines;
  int number = 1;
  size_t pos = 0;
  while (pos < bytes.size()) {
    std::string line;
    while (line.size() < 511 && pos < bytes.size()) {
      char c = bytes[pos++];
      if (c == '\r' && pos < bytes.size() && bytes[pos] == '\n') c = bytes[pos++];
      line += c;
      if (c == '\n') break;
    }
    // The reader's text ends at a NUL byte.
    lines.emplace_back(number, line.substr(0, line.find('\0')));
    if (line.back() == '\n') ++number;
  }
  return lines;
}

class SceneReaderBufferTest : public story_test::StoryTest {};

TEST_F(SceneReaderBufferTest, ReadsWhatTheByteRuleReadsAcrossBufferEdges) {
  std::mt19937 random(7);
  // Mostly plain bytes, with line ends, lone CRs, NULs and long lines.
  const char alphabet[] = {'a', 'b', '\xB0', '\xA1', ' ', '\n', '\r', '\0'};
  const int weights[] = {40, 40, 10, 10, 10, 4, 3, 1};
  std::discrete_distribution<int> pick(std::begin(weights), std::end(weights));
  std::string bytes;
  while (bytes.size() < 3 * 65536 + 100) bytes += alphabet[pick(random)];
  // A CR LF pair split by the first buffer edge, and a 511-byte cut on the
  // second one.
  bytes.replace(65535, 2, "\r\n");
  bytes.replace(2 * 65536 - 300, 600, std::string(600, 'x'));
  Write("scene/scn001.txt", bytes);

  SceneLineReader reader;
  ASSERT_TRUE(reader.Open("scene\\scn001.txt"));
  Lines read;
  while (reader.Next()) read.emplace_back(reader.LineNumber(), reader.Text());
  const Lines expected = ReferenceLines(bytes);
  ASSERT_EQ(read.size(), expected.size());
  for (size_t i = 0; i < read.size(); ++i) ASSERT_EQ(read[i], expected[i]) << "line " << i;
}

}  // namespace
