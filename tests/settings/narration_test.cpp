#include "settings/narration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "base/cp949_rule.h"
#include "platform/services.h"

namespace {

// The opening shows each line in a caption window timed for its length.
constexpr size_t kExpectedBytes[10] = {10, 56, 21, 25, 53, 17, 20, 41, 17, 25};

class NarrationLine : public testing::TestWithParam<int> {};

TEST_P(NarrationLine, HasItsByteLengthAndIsCleanCp949) {
  const int index = GetParam();
  const std::string_view line = kNarrationLines[index];
  EXPECT_EQ(line.size(), kExpectedBytes[index]);
  EXPECT_TRUE(IsValidCp949(line));
  // Every Korean character is a full two-byte pair, so no reveal or centring
  // step can split one.
  for (size_t pos = 0; pos < line.size(); pos += Cp949CharLength(line, pos)) {
    const auto byte = static_cast<unsigned char>(line[pos]);
    if (byte >= 0x80) {
      ASSERT_EQ(Cp949CharLength(line, pos), 2u) << "at byte " << pos;
    } else {
      EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << "control byte at " << pos;
    }
  }
}

TEST_P(NarrationLine, OnlyTheLastTwoAreQuotedSpeech) {
  const int index = GetParam();
  const std::string_view line = kNarrationLines[index];
  const bool quoted = line.front() == '"' && line.back() == '"';
  EXPECT_EQ(quoted, index >= 8);
  // A quote only at one end would read as a typo on screen.
  EXPECT_EQ(line.front() == '"', line.back() == '"');
}

INSTANTIATE_TEST_SUITE_P(AllTen, NarrationLine, testing::Range(0, 10));

}  // namespace
