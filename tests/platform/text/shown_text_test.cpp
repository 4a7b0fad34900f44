#include "base/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(ShownTextTest, ShowsEachControlByteAndKeepsEveryOtherText) {
  struct Case {
    std::string text;
    std::string shown;
  } cases[] = {
      // clang-format off
      {"a\x1b]0;title\x07z", "a\\x1b]0;title\\x07z"},       // a terminal's title set
      {"\x1b[2J", "\\x1b[2J"},                              // the screen cleared
      {"line\rover", "line\\x0dover"},                      // a carriage return
      {"one\ntwo\t", "one\\x0atwo\\x09"},                   // a line end and a tab of outside text
      {"a\x7f", "a\\x7f"},                                  // DEL
      {"a\0b"s, "a\\x00b"},                                 // NUL
      {"\xc2\x9b" "2J", "\\xc2\\x9b" "2J"},                 // C1 CSI in UTF-8
      {"\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f"},         // the first and last C1 control
      {"\xc2\xa0\xc2\xa9", "\xc2\xa0\xc2\xa9"},             // U+00A0 and U+00A9 are no controls
      {"\xea\xb0\x80\xeb\x82\x98", "\xea\xb0\x80\xeb\x82\x98"},  // Hangul, with 0x80 inside a character
      {"\xea\xb0\x80\x1b[2J\xeb\x82\x98", "\xea\xb0\x80\\x1b[2J\xeb\x82\x98"},  // Hangul around ESC
      {"\xb0\xa1\x81\x9b", "\xb0\xa1\x81\x9b"},             // CP949 bytes left as they are
      {"a\xc2", "a\xc2"},                                   // a lead byte at the end
      {"\\", "\\"},                                         // a lone backslash stays
      {"data\\x1b.bmp", "data\\x1b.bmp"},                   // so does a name spelling an escape
      {"", ""},
      // clang-format on
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownText(c.text), c.shown) << c.shown;
    EXPECT_EQ(ShownText(c.shown), c.shown) << "shown twice: " << c.shown;
  }
}

TEST(ShownTextTest, KeepsLineEndsOnlyWhenAsked) {
  EXPECT_EQ(ShownText("a\x1b\nb\n", true), "a\\x1b\nb\n");
  EXPECT_EQ(ShownText("a\r\n", true), "a\\x0d\n");
  EXPECT_EQ(ShownText("a\r\n"), "a\\x0d\\x0a");
}

}  // namespace
