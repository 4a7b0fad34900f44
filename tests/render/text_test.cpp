/*
 * Checks text output by drawing in one colour on a cleared frame, reading the frame back and
 * measuring the box around the pixels of that colour. The limits are loose where the exact shape
 * of the glyphs would matter.
 */
#include <algorithm>

#include "render/graphics_fixture.h"

namespace graphics_test {
namespace {

// The smallest rectangle holding every pixel of the colour; empty when none.
RECT Bounds(const Image& image, uint32_t colour) {
  // Starts inside out, so a colour that is not found leaves left greater than right. Tests rely on
  // this when they assert left < right. Right and bottom are exclusive: a single pixel at (3, 4)
  // gives {3, 4, 4, 5}.
  RECT box{image.width, image.height, 0, 0};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.At(x, y) != colour) continue;
      box.left = std::min<LONG>(box.left, x);
      box.top = std::min<LONG>(box.top, y);
      box.right = std::max<LONG>(box.right, x + 1);
      box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
  }
  return box;
}

TEST_F(GraphicsTest, PrintTextDrawsOneLineAtThePointOverTheBackground) {
  Clear(kWhite);
  ASSERT_EQ(Device().PrintText(100, 200, "Lirae", RGB(255, 0, 0)), 0);
  const Image frame = Frame();
  const RECT box = Bounds(frame, kRed);
  ASSERT_LT(box.left, box.right) << "nothing drawn";
  EXPECT_GE(box.left, 100);
  // Allows five characters of at most 7 pixels each, on a line no taller than 14.
  EXPECT_LE(box.right, 100 + 5 * 7);
  EXPECT_GE(box.top, 200);
  EXPECT_LE(box.bottom, 214);
  // Transparent background: only text-coloured pixels changed.
  EXPECT_EQ(frame.Count(kWhite) + frame.Count(kRed), 640 * 480);
}

// The 200 letters run far past the 640-pixel width. The call must still succeed and draw up to
// near the edge.
TEST_F(GraphicsTest, PrintTextIsCutByTheSurfaceEdge) {
  Clear(kWhite);
  const std::string longLine(200, 'W');
  ASSERT_EQ(Device().PrintText(600, 470, longLine.c_str(), RGB(0, 0, 255)), 0);
  const RECT box = Bounds(Frame(), kBlue);
  EXPECT_GE(box.left, 600);
  EXPECT_GT(box.right, 630);
}

TEST_F(GraphicsTest, CentredTextIsCentredAcrossTheScreenAndClippedToItsBand) {
  Clear(kWhite);
  std::string lines;
  // Ten lines are more than the 100-pixel band starting at row 50 can hold, so the clipping at row
  // 150 is really put to use.
  for (int i = 0; i < 10; ++i) lines += "HHHH\n";
  ASSERT_EQ(Device().PrintTextCentred(50, lines.c_str(), RGB(0, 0, 255)), 0);
  const RECT box = Bounds(Frame(), kBlue);
  ASSERT_LT(box.left, box.right) << "nothing drawn";
  EXPECT_NEAR((box.left + box.right) / 2.0, 320.0, 4.0);
  EXPECT_GE(box.top, 50);
  EXPECT_LE(box.bottom, 150);
  EXPECT_GT(box.bottom, 140) << "the lines should fill the band";
}

TEST_F(GraphicsTest, TextNeedsABackBuffer) {
  // Never created, so it has no back buffer to draw on. The last check uses the fixture's device,
  // where the null text is the reason for the failure.
  RenderDevice device;
  EXPECT_EQ(device.PrintText(0, 0, "x", 0), E_FAIL);
  EXPECT_EQ(device.PrintTextCentred(0, "x", 0), E_FAIL);
  EXPECT_EQ(Device().PrintText(0, 0, nullptr, 0), E_FAIL);
}

}  // namespace
}  // namespace graphics_test
