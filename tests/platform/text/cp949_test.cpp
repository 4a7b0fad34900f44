#include "platform/text/cp949.h"

#include <gtest/gtest.h>

#include <string>

#include "base/cp949_rule.h"
#include "platform/win32.h"

namespace {

using namespace std::string_literals;

TEST(Cp949Test, DecodesUnifiedHangulCode) {
  struct Case {
    std::string bytes;
    std::u32string codePoints;
  } cases[] = {
      // clang-format off
      {"\xB0\xA1", U"\uAC00"},                 // KS X 1001 syllable
      {"\x81\x41", U"\uAC02"},                 // extended syllable, trail below 0x80
      {"\xC6\x52", U"\uD7A3"},                 // last syllable
      {"A\xB0\xA1z", U"A\uAC00z"},             // mixed widths
      {"\xB0", U"\uFFFD"},                     // lead byte cut off at the end
      {"\xB0\xA1\xB0", U"\uAC00\uFFFD"},       // cut after a whole character
      {"\xFF" "a", U"\uFFFD" "a"},             // byte that starts nothing
      {std::string("a\0b", 3), U"a\0b"s},      // NUL passes through
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(Cp949ToCodePoints(c.bytes), c.codePoints);
}

TEST(Cp949Test, ConvertsToAndFromUtf8) {
  EXPECT_EQ(Cp949ToUtf8("\xBF\xC0\xB7\xF9"), "\xEC\x98\xA4\xEB\xA5\x98");  // 오류
  EXPECT_EQ(Cp949ToUtf8("ok\xB0"), "ok\xEF\xBF\xBD");
  EXPECT_EQ(Utf8ToCp949("\xEC\x98\xA4\xEB\xA5\x98"), "\xBF\xC0\xB7\xF9");
  // clang-format off
  EXPECT_EQ(Utf8ToCp949("a\xF0\x9F\x98\x80" "b"), "a?b");  // an emoji has no code
  EXPECT_EQ(Utf8ToCp949("a\xC3"), "a?");                    // cut UTF-8
  // clang-format on
}

TEST(Cp949Test, ValidatesWholeText) {
  EXPECT_TRUE(IsValidCp949("scene\\scn001.txt"));
  EXPECT_TRUE(IsValidCp949("\xB0\xA1\x81\x41"));
  EXPECT_FALSE(IsValidCp949("\xB0\xA1\xB0"));
  EXPECT_FALSE(IsValidCp949("\x80"));
}

TEST(Cp949Test, CharacterLengthFollowsTheByteRule) {
  // clang-format off
  std::string_view text = "a\xB0\xA1\xB0" "b\xB0";
  // clang-format on
  EXPECT_EQ(Cp949CharLength(text, 0), 1u);
  EXPECT_EQ(Cp949CharLength(text, 1), 2u);
  EXPECT_EQ(Cp949CharLength(text, 3), 1u);  // lead byte before ASCII
  EXPECT_EQ(Cp949CharLength(text, 5), 1u);  // lead byte at the end
  EXPECT_EQ(Cp949CharLength(text, 6), 0u);
}

// Drawing pairs a lead byte with an ASCII trail byte where the code page
// does; the byte rule above does not, and stays for cutting.
TEST(Cp949Test, DrawnLengthReadsTheCodePage) {
  struct Case {
    std::string text;
    size_t pos;
    size_t bytes;
  } cases[] = {
      // clang-format off
      {"\x8C\x63", 0, 2},      // 똠, an added syllable
      {"\xC1\x64", 0, 2},      // 햏
      {"\xC6\x52", 0, 2},      // the last added syllable
      {"\xC6\x53", 0, 1},      // past it
      {"\xB0\x5B", 0, 1},      // between the trail ranges
      {"\xC7" "A", 0, 1},       // a lead byte with standard trails only
      {"\xB0 ", 0, 1},
      {"\xB0\xA1", 0, 2},      // the byte rule's pair
      {"\xC9\xA1", 0, 2},      // a high pair the code page leaves out is still one cell
      {"a\x8C\x63", 1, 2},
      {"a\x8C", 1, 1},          // lead byte at the end
      {"a", 0, 1},
      {"a", 1, 0},
      // clang-format on
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp949DrawnLength(c.text, c.pos), c.bytes) << testing::PrintToString(c.text);
  }
  EXPECT_EQ(Cp949CharLength("\x8C\x63", 0), 1u);
}

TEST(MultiByteToWideCharTest, ConvertsTheAnsiCodePage) {
  const char* text = "\xB0\xA1!";
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, -1, nullptr, 0), 3);  // with the NUL
  wchar_t wide[8] = {};
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, -1, wide, 8), 3);
  EXPECT_EQ(wide[0], static_cast<wchar_t>(0xAC00));
  EXPECT_EQ(wide[1], L'!');
  EXPECT_EQ(wide[2], L'\0');
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, 2, wide, 8), 1);
}

TEST(MultiByteToWideCharTest, FailsOnBadArgumentsAndShortBuffers) {
  wchar_t wide[2] = {};
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 2), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, wide, 2), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 0, wide, 2), 0);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, nullptr, 0), 0);
}

}  // namespace
