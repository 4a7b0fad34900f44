/*
 * Copies small bitmaps onto surfaces with BitBlt and StretchBlt and reads the pixels back, then
 * checks the lifetime rules of GDI handles and the text state a context keeps. In the blit tests a
 * MemoryBitmap is usually the source and a TestSurface the destination. Surfaces there are often
 * filled with 0x1, a value the source does not contain, so a pixel that was written can be told
 * from one left alone.
 */
#include <gtest/gtest.h>

#include "platform/gdi/gdi_test_surface.h"

namespace {

// A memory context holding a bitmap, cleaned up in order.
class MemoryBitmap {
 public:
  // The bitmap must exist before it can be selected, and the object it displaces is kept so that
  // the destructor can put it back.
  MemoryBitmap(int width, int height, std::vector<uint32_t> pixels)
      : bitmap_(CreateGdiBitmap(width, height, std::move(pixels))), dc_(CreateCompatibleDC(nullptr)) {
    previous_ = SelectObject(dc_, bitmap_);
  }
  ~MemoryBitmap() {
    // Deselecting first means the bitmap is free of any context when it is deleted. Deleting it
    // while selected would only put off its release.
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  // A copy would hold the same handles and delete them a second time.
  MemoryBitmap(const MemoryBitmap&) = delete;
  MemoryBitmap& operator=(const MemoryBitmap&) = delete;

  HDC Dc() const { return dc_; }
  HBITMAP Bitmap() const { return bitmap_; }

 private:
  HBITMAP bitmap_;
  HDC dc_;
  HGDIOBJ previous_ = nullptr;
};

// Rows run from the top, as 0xRRGGBB. The third colour has three different channels, so swapped
// channels or a wrong shift would show.
const std::vector<uint32_t> kTwoByTwo = {0xFF0000, 0x00FF00, 0x804020, 0xFFFFFF};

TEST(GdiBlitTest, ConvertsColoursIntoEverySurfaceFormat) {
  // Narrow formats keep the top bits of each channel. In 5-6-5, 0x804020 becomes 16, 16 and 4,
  // which is 0x8000 + 0x0200 + 0x0004 = 0x8204. In 5-5-5 green keeps five bits and becomes 8,
  // giving 0x4000 + 0x0100 + 0x0004 = 0x4104.
  struct Case {
    const char* name;
    DDPIXELFORMAT format;
    uint32_t expected[4];
  } cases[] = {
      {"5-6-5", Format565(), {0xF800, 0x07E0, 0x8204, 0xFFFF}},
      {"5-5-5", Format555(), {0x7C00, 0x03E0, 0x4104, 0x7FFF}},
      {"24-bit", Format24(), {0xFF0000, 0x00FF00, 0x804020, 0xFFFFFF}},
      {"32-bit", Format32(), {0xFF0000, 0x00FF00, 0x804020, 0xFFFFFF}},
  };
  MemoryBitmap source(2, 2, kTwoByTwo);
  for (const Case& c : cases) {
    TestSurface surface(4, 4, c.format, 0x1);
    ASSERT_TRUE(BitBlt(surface.Dc(), 1, 2, 2, 2, source.Dc(), 0, 0, SRCCOPY)) << c.name;
    EXPECT_EQ(surface.At(1, 2), c.expected[0]) << c.name;
    EXPECT_EQ(surface.At(2, 2), c.expected[1]) << c.name;
    EXPECT_EQ(surface.At(1, 3), c.expected[2]) << c.name;
    EXPECT_EQ(surface.At(2, 3), c.expected[3]) << c.name;
    // The copy covers columns 1 to 2 and rows 2 to 3, so these three are neighbours to its left,
    // right and top that must keep the fill.
    EXPECT_EQ(surface.At(0, 2), 0x1u) << c.name;
    EXPECT_EQ(surface.At(3, 3), 0x1u) << c.name;
    EXPECT_EQ(surface.At(1, 1), 0x1u) << c.name;
  }
}

TEST(GdiBlitTest, ClipsToBothContexts) {
  MemoryBitmap source(2, 2, kTwoByTwo);
  TestSurface surface(3, 3, Format32(), 0x1);
  // Hanging off the top left: only the bottom-right source pixel lands.
  ASSERT_TRUE(BitBlt(surface.Dc(), -1, -1, 2, 2, source.Dc(), 0, 0, SRCCOPY));
  // Clipping one column and one row off the destination must move the source start by the same
  // amount, so (0, 0) takes source pixel (1, 1).
  EXPECT_EQ(surface.At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(surface.At(1, 0), 0x1u);
  // Off the bottom right, and reading past the source's right edge.
  ASSERT_TRUE(BitBlt(surface.Dc(), 2, 2, 3, 3, source.Dc(), 1, 0, SRCCOPY));
  // Of the 3 by 3 rectangle only its first pixel is on the surface, and it takes source pixel (1,
  // 0), the last column there is.
  EXPECT_EQ(surface.At(2, 2), 0x00FF00u);
  // A source rectangle wholly outside copies nothing.
  TestSurface untouched(3, 3, Format32(), 0x1);
  ASSERT_TRUE(BitBlt(untouched.Dc(), 0, 0, 3, 3, source.Dc(), 5, -7, SRCCOPY));
  EXPECT_TRUE(untouched.SamePixels(TestSurface(3, 3, Format32(), 0x1)));
  // Far-out coordinates neither overflow nor draw.
  ASSERT_TRUE(BitBlt(untouched.Dc(), 0x7FFFFFF0, 0, 100, 3, source.Dc(), 0, 0, SRCCOPY));
  // Adding a width to such coordinates passes the range of a 32-bit int. The call still has to
  // succeed, since a copy clipped to nothing is not an error.
  ASSERT_TRUE(BitBlt(untouched.Dc(), 0, 0, 3, 3, source.Dc(), -0x7FFFFFFF, 0x7FFFFFF0, SRCCOPY));
  EXPECT_TRUE(untouched.SamePixels(TestSurface(3, 3, Format32(), 0x1)));
}

TEST(GdiBlitTest, StretchesByNearestNeighbour) {
  MemoryBitmap source(2, 2, kTwoByTwo);
  TestSurface enlarged(4, 4, Format32());
  ASSERT_TRUE(StretchBlt(enlarged.Dc(), 0, 0, 4, 4, source.Dc(), 0, 0, 2, 2, SRCCOPY));
  for (int y = 0; y < 4; ++y) {
    // At twice the size each source pixel fills a 2 by 2 block, hence the halved coordinates.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(enlarged.At(x, y), kTwoByTwo[(y / 2) * 2 + x / 2]) << x << "," << y;
  }
  std::vector<uint32_t> ramp(16);
  // Each pixel holds its own index, row * 4 + column, so a result names the pixel it was sampled
  // from: 5 is row 1, column 1.
  for (uint32_t i = 0; i < 16; ++i) ramp[i] = i;
  MemoryBitmap big(4, 4, ramp);
  TestSurface reduced(2, 2, Format32());
  ASSERT_TRUE(StretchBlt(reduced.Dc(), 0, 0, 2, 2, big.Dc(), 0, 0, 4, 4, SRCCOPY));
  EXPECT_EQ(reduced.At(0, 0), 5u);  // samples at pixel centres: columns and rows 1 and 3
  EXPECT_EQ(reduced.At(1, 0), 7u);
  EXPECT_EQ(reduced.At(0, 1), 13u);
  EXPECT_EQ(reduced.At(1, 1), 15u);
}

TEST(GdiBlitTest, RefusesWhatItCannotDo) {
  MemoryBitmap source(2, 2, kTwoByTwo);
  TestSurface surface(2, 2, Format32());
  EXPECT_FALSE(BitBlt(surface.Dc(), 0, 0, 2, 2, source.Dc(), 0, 0, 0x00EE0086));  // SRCPAINT
  EXPECT_FALSE(BitBlt(nullptr, 0, 0, 2, 2, source.Dc(), 0, 0, SRCCOPY));
  // The address of an object that is not a context must be refused like a null one, so a handle
  // has to be checked before it is used.
  EXPECT_FALSE(BitBlt(surface.Dc(), 0, 0, 2, 2, reinterpret_cast<HDC>(&surface), 0, 0, SRCCOPY));
  EXPECT_FALSE(StretchBlt(surface.Dc(), 0, 0, -2, 2, source.Dc(), 0, 0, 2, 2, SRCCOPY));
  // A width of zero is an empty copy and succeeds, while the negative width above, which would ask
  // for mirroring, is refused.
  EXPECT_TRUE(StretchBlt(surface.Dc(), 0, 0, 0, 2, source.Dc(), 0, 0, 2, 2, SRCCOPY));
}

TEST(GdiObjectTest, BitmapReportsItsSize) {
  HBITMAP bitmap = CreateGdiBitmap(3, 2, std::vector<uint32_t>(6, 0));
  BITMAP info{};
  ASSERT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmHeight, 2);
  EXPECT_EQ(info.bmBitsPixel, 32);
  EXPECT_NE(info.bmBits, nullptr);
  // A buffer one byte too small yields 0 rather than a partly filled structure.
  EXPECT_EQ(GetObjectA(bitmap, sizeof info - 1, &info), 0);
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_FALSE(DeleteObject(bitmap));  // already gone: refused, not freed twice
  EXPECT_EQ(GetObjectA(bitmap, sizeof info, &info), 0);
}

TEST(GdiObjectTest, SelectionRulesKeepHandlesValid) {
  HBITMAP bitmap = CreateGdiBitmap(1, 1, {0x123456});
  HDC first = CreateCompatibleDC(nullptr);
  HDC second = CreateCompatibleDC(first);
  HGDIOBJ stock = SelectObject(first, bitmap);
  // A new context already has a bitmap selected, so a null result can stand for a refused
  // selection, as it does below.
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(SelectObject(second, bitmap), nullptr);  // one memory context at a time
  TestSurface surface(1, 1, Format32());
  EXPECT_EQ(SelectObject(surface.Dc(), bitmap), nullptr);
  EXPECT_FALSE(DeleteDC(surface.Dc()));  // surfaces give their contexts back themselves
  // Deleted while selected: still usable until deselected, then freed.
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_TRUE(BitBlt(surface.Dc(), 0, 0, 1, 1, first, 0, 0, SRCCOPY));
  EXPECT_EQ(surface.At(0, 0), 0x123456u);
  EXPECT_TRUE(DeleteDC(first));
  EXPECT_TRUE(DeleteDC(second));
  // A deleted context must be recognised as gone, both when deleted again and when offered as the
  // model for a new one.
  EXPECT_FALSE(DeleteDC(first));
  EXPECT_EQ(CreateCompatibleDC(first), nullptr);
}

TEST(GdiObjectTest, TextStateIsKeptPerContext) {
  TestSurface surface(1, 1, Format32());
  // Each setter returns the value it replaces, so the first calls show the defaults, black text
  // and an opaque background. The refused values at the end give 0 for the mode and 0xFFFFFFFF for
  // the colour.
  EXPECT_EQ(SetTextColor(surface.Dc(), RGB(1, 2, 3)), 0u);
  EXPECT_EQ(SetTextColor(surface.Dc(), 0), RGB(1, 2, 3));
  EXPECT_EQ(SetBkMode(surface.Dc(), TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetBkMode(surface.Dc(), OPAQUE), TRANSPARENT);
  EXPECT_EQ(SetBkMode(surface.Dc(), 99), 0);
  EXPECT_EQ(SetTextColor(nullptr, 0), 0xFFFFFFFFu);
}

}  // namespace
