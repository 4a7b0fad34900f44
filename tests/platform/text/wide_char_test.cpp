// WideCharToMultiByte, which the music uses to name files: the way back
// from MultiByteToWideChar.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32.h"

namespace {

// Checks the conversion of wide text to CP949 and UTF-8 bytes, its size queries and its refusals.
// Whole strings go through a helper that passes -1 as the length, so the terminator is converted
// and counted, then cut off again; a result of zero or less comes back as "<failed>".
std::string Narrow(const wchar_t* wide, UINT codePage, BOOL* usedDefault = nullptr) {
  char buffer[64] = {};
  const int written = WideCharToMultiByte(codePage, 0, wide, -1, buffer, sizeof buffer, nullptr, usedDefault);
  if (written <= 0) return "<failed>";
  return std::string(buffer, static_cast<size_t>(written - 1));
}

TEST(WideCharToMultiByteTest, ConvertsToTheKoreanCodePageAndToUtf8) {
  // Starts as TRUE so that the check below proves the call itself cleared it.
  BOOL usedDefault = TRUE;
  EXPECT_EQ(Narrow(L"midi\\m_op.mid", CP_ACP, &usedDefault), "midi\\m_op.mid");
  EXPECT_FALSE(usedDefault);
  EXPECT_EQ(Narrow(L"\uC624\uB958.mid", CP_ACP), "\xBF\xC0\xB7\xF9.mid");  // 오류
  EXPECT_EQ(Narrow(L"\uC624\uB958", CP_UTF8), "\xEC\x98\xA4\xEB\xA5\x98");
  EXPECT_EQ(Narrow(L"a\u0E01?", CP_ACP, &usedDefault), "a??");  // no Thai in CP949
  EXPECT_TRUE(usedDefault);
}

TEST(WideCharToMultiByteTest, SizesAndBadArguments) {
  // The syllable takes two bytes, b one and the terminator one, so 4. A length of 1 takes the
  // syllable alone and adds no terminator, so 2.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"\uAC00b", -1, nullptr, 0, nullptr, nullptr), 4);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"\uAC00b", 1, nullptr, 0, nullptr, nullptr), 2);
  char small[3] = {'x', 'x', 'x'};
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"\uAC00b", -1, small, sizeof small, nullptr, nullptr), 0);
  EXPECT_EQ(small[0], 'x');  // nothing written when it does not fit
  EXPECT_EQ(WideCharToMultiByte(1252, 0, L"a", -1, small, sizeof small, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, nullptr, -1, small, sizeof small, nullptr, nullptr), 0);
}

}  // namespace
