/*
 * Checks how text is fitted into rows of limited width and how the layers' language is chosen and
 * applied.
 */
#include "player/layer_text.h"

#include <gtest/gtest.h>

#include "platform/services.h"

namespace {

// Row widths count CP949 bytes, two for a Hangul syllable, so the UTF-8 of the cases is converted
// on the way in and back out.
std::vector<std::string> Rows(const char* utf8, size_t rowBytes, size_t maxRows) {
  std::vector<std::string> rows;
  for (const std::string& row : FitRows(Utf8ToCp949(utf8), rowBytes, maxRows)) rows.push_back(Cp949ToUtf8(row));
  return rows;
}

TEST(LayerTextTest, RowsBreakAtBlanksSquashPaddingAndEndInAnEllipsis) {
  const struct {
    const char* text;
    size_t rowBytes;
    size_t maxRows;
    std::vector<std::string> rows;
  } cases[] = {
      {"", 10, 2, {}},
      {"들떠 있었어요", 10, 3, {"들떠", "있었어요"}},        // never "들떠 있 / 었어요"
      {"말이      많다", 20, 1, {"말이 많다"}},              // a scene's padding shows as one blank
      {"가나다라마바사", 6, 3, {"가나다", "라마바", "사"}},  // no blank: cut between characters
      {"하나 둘 셋 넷 다섯", 8, 2, {"하나 둘", "셋 넷…"}},
      {"not a save file at all", 10, 1, {"not a sa…"}},
      {"short", 10, 1, {"short"}},
  };
  // In the 8 byte case "하나 둘" takes 4 + 1 + 2 = 7 and the next word would not fit; the last row
  // holds 5 bytes and a 2 byte ellipsis in place of the rest.
  for (const auto& c : cases) EXPECT_EQ(Rows(c.text, c.rowBytes, c.maxRows), c.rows) << c.text;
}

TEST(LayerTextTest, KoreanUnlessTheSettingsOrLangAskForAnother) {
  const struct {
    const char* lang;
    LayerLanguage language;
  } cases[] = {
      {nullptr, LayerLanguage::Korean},       {"", LayerLanguage::Korean},
      {"C", LayerLanguage::Korean},           {"POSIX", LayerLanguage::Korean},
      {"ko_KR.UTF-8", LayerLanguage::Korean}, {"en_GB.UTF-8", LayerLanguage::English},
      {"de_DE", LayerLanguage::English},      {"C.UTF-8", LayerLanguage::Korean},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageFromLang(c.lang), c.language) << (c.lang ? c.lang : "unset");

  constexpr LayerText kSaved{"저장했습니다", "Saved"};
  SetLayerLanguage(LayerLanguage::English);
  EXPECT_EQ(Said(kSaved), "Saved");
  // The language is shared state that outlasts the test, so Korean is set last.
  SetLayerLanguage(LayerLanguage::Korean);
  EXPECT_EQ(Cp949ToUtf8(Said(kSaved)), "저장했습니다");
}

}  // namespace
