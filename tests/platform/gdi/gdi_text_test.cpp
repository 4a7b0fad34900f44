/*
 * Checks TextOutA and DrawTextA by reading back the pixels they leave on small test surfaces. The
 * fixture makes the font, skips its tests when no renderer is found for it, and sets ink and
 * background mode on a surface before text is drawn. Two methods recur: the same text is drawn in
 * two ways and the surfaces compared, or the box around the ink is held against a cell or clip
 * rectangle. Tests outside the fixture cover the search for font files, drawing with a font that
 * has no renderer, and refused arguments.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>

#include "platform/gdi/font_locator.h"
#include "platform/gdi/font_renderer.h"
#include "platform/gdi/gdi_test_surface.h"

namespace {

// Neither black nor the ink, so a pixel cleared to zero fails InkExtent instead of passing for
// background.
constexpr uint32_t kBackground = 0x123456;
// As a COLORREF the same red is 0x0000FF; the surface keeps red in the high byte, so drawing
// without the swap shows as a wrong pixel.
constexpr uint32_t kInk = 0xFF0000;  // RGB(255, 0, 0) in 32 bits
const char* const kGa = "\xB0\xA1";  // 가

// The game's font: 14-pixel bold "GULIMCHE", as the render device makes it.
class GdiTextTest : public ::testing::Test {
 protected:
  // GoogleTest runs TearDown after a skip here too, so the font made before the check is still
  // deleted.
  void SetUp() override {
    // A positive height asks for the height of the whole cell; a negative one would ask for the
    // character height.
    font_ = CreateFontA(14, 0, 0, 0, FW_BOLD, 0, 0, 0, HANGUL_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "GULIMCHE");
    if (FindFontRenderer("GULIMCHE", 14, FW_BOLD) == nullptr) GTEST_SKIP() << "no font on this machine";
  }
  void TearDown() override { DeleteObject(font_); }

  // The device context keeps these settings, so a test that calls TextOutA or DrawTextA itself
  // calls this once first. TRANSPARENT leaves the pixels around the glyphs alone, which the
  // background comparisons rely on.
  void Prepare(const TestSurface& surface) {
    SelectObject(surface.Dc(), font_);
    SetTextColor(surface.Dc(), RGB(255, 0, 0));
    SetBkMode(surface.Dc(), TRANSPARENT);
  }

  // The length passed on is in bytes, not characters. A failed assertion leaves only this helper;
  // the calling test goes on.
  void Print(const TestSurface& surface, int x, int y, const std::string& text) {
    Prepare(surface);
    ASSERT_TRUE(TextOutA(surface.Dc(), x, y, text.data(), static_cast<int>(text.size())));
  }

  // A half-open box: ink at (10, 5) alone gives left 10, top 5, right 11, bottom 6. The starting
  // values lose to the first inked pixel, and right stays -1 when there is none.
  struct Extent {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
  };

  // The box around every pixel that is not background; all of them must be ink.
  static Extent InkExtent(const TestSurface& surface) {
    Extent e;
    for (int y = 0; y < surface.Height(); ++y) {
      for (int x = 0; x < surface.Width(); ++x) {
        uint32_t pixel = surface.At(x, y);
        if (pixel == kBackground) continue;
        // A wrong colour, such as a smoothed edge, is recorded and still widens the box, as the
        // scan goes on.
        EXPECT_EQ(pixel, kInk) << x << "," << y;
        e = {std::min(e.left, x), std::min(e.top, y), std::max(e.right, x + 1), std::max(e.bottom, y + 1)};
      }
    }
    return e;
  }

  HFONT font_ = nullptr;
};

TEST_F(GdiTextTest, FontHasTheFourteenPixelByteGrid) {
  // SetUp has skipped the test if this lookup gives null, so the pointer is used unchecked.
  FontRenderer* renderer = FindFontRenderer("GULIMCHE", 14, FW_BOLD);
  EXPECT_EQ(renderer->CellHeight(), 14);
  EXPECT_EQ(renderer->CellWidth(1), 7);
  EXPECT_EQ(renderer->CellWidth(2), 14);
  EXPECT_EQ(&renderer->GlyphFor(kGa), &renderer->GlyphFor(kGa));  // rendered once, then kept
}

TEST_F(GdiTextTest, CharactersAdvanceSevenAndFourteenPixels) {
  // Each text drawn whole must equal its characters drawn one by one at
  // the grid positions.
  struct Case {
    // Literals are split after "\xB0" where an A follows, since the escape would take the A as
    // another hex digit.
    std::string text;
    // Pixel offset from the start of the text, and the character drawn there. Blanks are left out:
    // in "\xB0 A" the lead byte and the space take 7 pixels each, so A stands at 14.
    std::vector<std::pair<int, std::string>> pieces;
  } cases[] = {
      {std::string("A").append(kGa).append("A"), {{0, "A"}, {7, kGa}, {21, "A"}}},
      {std::string(kGa) + kGa + "1", {{0, kGa}, {14, kGa}, {28, "1"}}},
      // A lead byte and an ASCII trail the code page pairs it with are one
      // character; a lead byte before any other ASCII is a blank one-byte one.
      // clang-format off
      {"\xB0" "AA", {{0, "\xB0" "A"}, {14, "A"}}},
      {"\xB0 A", {{14, "A"}}},
      {"\xC7" "A", {{7, "A"}}},
      // clang-format on
  };
  for (const Case& c : cases) {
    // The widest text is 14 + 14 + 7 = 35 pixels; from x = 2 it ends at 37, so the edge cuts
    // nothing.
    TestSurface whole(48, 20, Format32(), kBackground);
    TestSurface pieces(48, 20, Format32(), kBackground);
    Print(whole, 2, 3, c.text);
    for (const auto& [x, piece] : c.pieces) Print(pieces, 2 + x, 3, piece);
    EXPECT_TRUE(whole.SamePixels(pieces)) << c.text;
    // Two blank surfaces would also compare equal.
    EXPECT_FALSE(InkExtent(whole).Empty());
  }
}

TEST_F(GdiTextTest, GlyphsStayInsideTheirCells) {
  struct Case {
    std::string text;
    int cellWidth;
  } cases[] = {{"W", 7}, {"g", 7}, {"|", 7}, {kGa, 14}, {"\xC6\x52", 14}, {"\x81\x41", 14}};
  for (const Case& c : cases) {
    TestSurface surface(40, 30, Format32(), kBackground);
    // Drawn away from the edges, so ink that leaves the cell lands on the surface and is seen, not
    // clipped.
    Print(surface, 10, 5, c.text);
    Extent e = InkExtent(surface);
    // An empty box would pass the four bounds below, with left and top at 1 << 30 and right and
    // bottom at -1, so it is ruled out first.
    ASSERT_FALSE(e.Empty()) << c.text;
    EXPECT_GE(e.left, 10) << c.text;
    EXPECT_LE(e.right, 10 + c.cellWidth) << c.text;
    EXPECT_GE(e.top, 5) << c.text;
    EXPECT_LE(e.bottom, 5 + 14) << c.text;
  }
}

// 가 from the font itself; 똠 and 햏 from the syllables the code page adds
// with an ASCII trail byte; ―, ∼ and 韓 from a fallback face, as the game's
// font lacks them. Each is one glyph in its own 14-pixel cell, with ink in
// both halves (not a blank half and a letter).
TEST_F(GdiTextTest, EveryKoreanCharacterIsOneGlyphInItsCell) {
  const std::string characters[] = {kGa, "\x8C\x63", "\xC1\x64", "\xA1\xAA", "\xA1\xAD", "\xF9\xDB"};
  std::string line;
  for (const std::string& c : characters) line += c;
  constexpr int kLeft = 3;
  // Six cells of 14 pixels from x = 3 end at 87, within the width of 100.
  TestSurface whole(100, 20, Format32(), kBackground);
  TestSurface pieces(100, 20, Format32(), kBackground);
  Print(whole, kLeft, 2, line);
  for (size_t i = 0; i < std::size(characters); ++i) {
    const int cell = kLeft + 14 * static_cast<int>(i);
    Print(pieces, cell, 2, characters[i]);
    TestSurface alone(100, 20, Format32(), kBackground);
    Print(alone, cell, 2, characters[i]);
    Extent e = InkExtent(alone);
    EXPECT_GE(e.left, cell) << i;
    EXPECT_LE(e.right, cell + 14) << i;
    // The third character, for example, has its cell at 3 + 28 = 31, with halves starting at 31
    // and 38.
    for (int half : {cell, cell + 7}) {
      bool inked = false;
      for (int y = 0; y < 20; ++y) {
        for (int x = half; x < half + 7; ++x) inked |= alone.At(x, y) == kInk;
      }
      EXPECT_TRUE(inked) << "character " << i << " half at " << half;
    }
  }
  EXPECT_TRUE(whole.SamePixels(pieces));
}

TEST(FontLocatorTest, FallsBackToAKoreanFaceThatHasTheCharacter) {
  for (char32_t c : {U'\u2015', U'\u223C', U'\u226A', U'\u02D0', U'\u2299', U'\u97D3'}) {
    std::optional<FontFile> file = FindFallbackFontFile(c, true);
    ASSERT_TRUE(file.has_value()) << static_cast<uint32_t>(c);
    EXPECT_NE(file->path.find("NanumGothicBold"), std::string::npos) << file->path;
  }
}

TEST_F(GdiTextTest, TextIsClippedToTheSurface) {
  TestSurface surface(20, 10, Format32(), kBackground);
  // The cells span x from -5 to 79 and y from -4 to 10, so the left, top and right edges of the
  // surface all cut glyphs.
  Print(surface, -5, -4, std::string(kGa) + kGa + "WWWWWWWW");
  Print(surface, 15, 6, std::string(kGa) + "W");
  Print(surface, 1 << 30, -(1 << 30), "W");
  EXPECT_FALSE(InkExtent(surface).Empty());
}

TEST_F(GdiTextTest, DrawTextCentresEachLineInTheBand) {
  TestSurface centred(64, 60, Format32(), kBackground);
  TestSurface expected(64, 60, Format32(), kBackground);
  Prepare(centred);
  RECT band{0, 4, 64, 104};
  // "\r\n" and "\n" each end one line, giving lines at y = 4, 18 and 32. A carriage return that
  // took up width would push AB off centre.
  std::string text = "AB\r\n" + std::string(kGa) + kGa + kGa + "\nC";
  EXPECT_EQ(DrawTextA(centred.Dc(), text.c_str(), -1, &band, DT_CENTER), 3 * 14);
  Print(expected, 25, 4, "AB");                           // 14 wide: (64 - 14) / 2
  Print(expected, 11, 18, std::string(kGa) + kGa + kGa);  // 42 wide
  Print(expected, 28, 32, "C");                           // 7 wide: 57 / 2 rounded down
  EXPECT_TRUE(centred.SamePixels(expected));
}

TEST_F(GdiTextTest, DrawTextIsClippedToItsRectangle) {
  std::string wide(20, 'W');  // 140 pixels, wider than the band
  TestSurface surface(64, 40, Format32(), kBackground);
  Prepare(surface);
  // The band is 48 wide and 7 high: the centred text overhangs it by 46 pixels on each side, and
  // half of the 14-pixel line is cut.
  RECT band{8, 10, 56, 17};
  DrawTextA(surface.Dc(), wide.c_str(), static_cast<int>(wide.size()), &band, DT_CENTER);
  Extent e = InkExtent(surface);
  ASSERT_FALSE(e.Empty());
  EXPECT_GE(e.left, 8);
  EXPECT_LE(e.right, 56);
  EXPECT_GE(e.top, 10);
  EXPECT_LE(e.bottom, 17);
  EXPECT_EQ(e.bottom, 17);  // the band cut the glyphs, which reach lower
}

TEST_F(GdiTextTest, ExtremePositionsDrawNothingAndDoNotOverflow) {
  TestSurface surface(16, 16, Format32(), kBackground);
  Prepare(surface);
  std::string text = std::string(kGa) + "WW\nWW";
  for (int x : {INT32_MAX, INT32_MAX - 3, INT32_MIN, INT32_MIN + 1}) {
    EXPECT_TRUE(TextOutA(surface.Dc(), x, 0, text.data(), static_cast<int>(text.size())));
    EXPECT_TRUE(TextOutA(surface.Dc(), 0, x, text.data(), static_cast<int>(text.size())));
    // From INT32_MIN the width of this rectangle does not fit in an int. The second line would
    // start at INT32_MAX - 6, and adding its 14 pixels of height passes the range.
    RECT wide{x, INT32_MAX - 20, INT32_MAX, INT32_MAX};
    DrawTextA(surface.Dc(), text.c_str(), -1, &wide, DT_CENTER);
  }
  EXPECT_TRUE(surface.SamePixels(TestSurface(16, 16, Format32(), kBackground)));
}

TEST_F(GdiTextTest, DrawsInTheSurfacesFormat) {
  TestSurface surface(20, 16, Format565(), 0);
  Prepare(surface);
  // Replaces the red from Prepare. Full green in 5-6-5 is 63 << 5 = 0x07E0.
  SetTextColor(surface.Dc(), RGB(0, 255, 0));
  TextOutA(surface.Dc(), 0, 0, kGa, 2);
  int green = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 20; ++x) {
      uint32_t pixel = surface.At(x, y);
      EXPECT_TRUE(pixel == 0 || pixel == 0x07E0) << pixel;
      green += pixel == 0x07E0;
    }
  }
  EXPECT_GT(green, 10);
}

TEST(GdiTextFallbackTest, TextWithoutAFontIsSkipped) {
  TestSurface surface(20, 16, Format32(), kBackground);
  HFONT font = CreateFontA(14, 0, 0, 0, FW_BOLD, 0, 0, 0, HANGUL_CHARSET, 0, 0, 0, 0, "GULIMCHE");
  font->looked = true;  // as if the search had found nothing
  SelectObject(surface.Dc(), font);
  EXPECT_TRUE(TextOutA(surface.Dc(), 0, 0, "abc", 3));
  RECT rect{0, 0, 20, 16};
  // The result still counts two lines of 14 pixels, though nothing is drawn.
  EXPECT_EQ(DrawTextA(surface.Dc(), "a\nb", -1, &rect, DT_CENTER), 28);
  EXPECT_TRUE(surface.SamePixels(TestSurface(20, 16, Format32(), kBackground)));
  DestroySurfaceDC(surface.Dc());  // deselects, so the font can go
  EXPECT_TRUE(DeleteObject(font));
}

TEST(GdiTextFallbackTest, BadArgumentsFail) {
  TestSurface surface(4, 4, Format32());
  EXPECT_FALSE(TextOutA(nullptr, 0, 0, "a", 1));
  EXPECT_FALSE(TextOutA(surface.Dc(), 0, 0, nullptr, 1));
  EXPECT_FALSE(TextOutA(surface.Dc(), 0, 0, "a", -1));
  // Null text is accepted when the count is zero.
  EXPECT_TRUE(TextOutA(surface.Dc(), 0, 0, nullptr, 0));
  EXPECT_EQ(DrawTextA(surface.Dc(), "a", 1, nullptr, DT_CENTER), 0);
  EXPECT_EQ(lstrlenA(nullptr), 0);
  EXPECT_EQ(lstrlenA("\xB0\xA1z"), 3);
}

TEST(FontLocatorTest, PrefersTheNamedFileThenAFixedPitchKoreanFace) {
  ::setenv("LIRAE_FONT", "/nonexistent/font.ttf", 1);
  std::vector<FontFile> files = FindFontFiles("GULIMCHE", true);
  ::unsetenv("LIRAE_FONT");
  ASSERT_GE(files.size(), 2u);
  // The named path comes first although nothing exists there: the search lists it, and only
  // FontRenderer::Open below fails on it.
  EXPECT_EQ(files[0].path, "/nonexistent/font.ttf");
  if (files[1].path.find("NanumGothicCoding") == std::string::npos) GTEST_SKIP() << "fonts-nanum-coding missing";
  EXPECT_NE(files[1].path.find("Bold"), std::string::npos) << files[1].path;
  EXPECT_EQ(FontRenderer::Open(files[0], 14, true), nullptr);
}

}  // namespace
