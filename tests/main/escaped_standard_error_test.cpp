#include "main/escaped_standard_error.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// What the escaping stream passes on for text written in these pieces.
std::string PassedOn(const std::vector<std::string>& pieces) {
  FILE* target = std::tmpfile();
  if (target == nullptr) return "no temporary file";
  FILE* escaping = OpenEscapingStream(target);
  if (escaping == nullptr) return "no escaping stream";
  for (const std::string& piece : pieces) std::fwrite(piece.data(), 1, piece.size(), escaping);
  std::fprintf(escaping, "lirae: %s: %s\n", "data\\bg\x1b]0;x\x07.bmp", "missing");
  std::fclose(escaping);
  std::string passed(static_cast<size_t>(std::ftell(target)), '\0');
  std::rewind(target);
  passed.resize(std::fread(passed.data(), 1, passed.size(), target));
  std::fclose(target);
  return passed;
}

TEST(EscapedStandardErrorTest, EscapesControlBytesAcrossWritesAndKeepsLineEnds) {
  const std::string lastLine = "lirae: data\\bg\\x1b]0;x\\x07.bmp: missing\n";
  const struct {
    std::vector<std::string> pieces;
    std::string passed;
  } cases[] = {
      {{}, lastLine},
      {{"one\n", "two\r\n"}, "one\ntwo\\x0d\n" + lastLine},
      // A C1 control cut between two writes: only its second byte can be shown.
      {{"a\xc2",
        "\x9b"
        "2J\n"},
       "a\xc2\\x9b"
       "2J\n" +
           lastLine},
      // A character of the same lead byte cut so goes out whole.
      {{"\xc2", "\xa9\n"}, "\xc2\xa9\n" + lastLine},
      {{"\xea\xb0", "\x80\x1b\n"}, "\xea\xb0\x80\\x1b\n" + lastLine},
      // Longer than the C library's buffer for one unbuffered write.
      {{std::string(20000, 'a') + "\x1b\n"}, std::string(20000, 'a') + "\\x1b\n" + lastLine},
  };
  for (const auto& c : cases) EXPECT_EQ(PassedOn(c.pieces), c.passed);
}

}  // namespace
