/*
 * Checks pictures and text labels from the outside: a test writes its own bitmap, loads it, draws
 * over a cleared frame and reads the pixels back, or looks at the fields left behind. The label's
 * schedule is driven by calling Advance with frame numbers and needs no device. Paths are written
 * with a slash for the host and loaded with a backslash.
 */
#include "visual/picture.h"
#include "render/graphics_fixture.h"

namespace graphics_test {
namespace {

// Keyed test picture: full green in the left half, its last column red,
// cyan elsewhere.
uint32_t KeyedPicture(int x, int) { return x == 9 ? kRed : x < 5 ? kGreen : kCyan; }

TEST_F(GraphicsTest, FullScreenPictureLeavesOutItsLastColumn) {
  WriteSolidBitmap("data/bg.bmp", 640, 480, kRed);
  Picture picture;
  ASSERT_EQ(picture.Load(Device(), "data\\bg.bmp"), 0);
  EXPECT_EQ(picture.width, 640);
  EXPECT_EQ(picture.height, 480);
  EXPECT_STREQ(picture.name, "data\\bg.bmp");
  Clear(kBlue);
  EXPECT_EQ(picture.Draw(Device()), 0);
  const Image frame = Frame();
  // The frame was cleared to blue first, so column 639 staying blue shows that drawing stops one
  // column short although width still reports 640.
  EXPECT_EQ(frame.Count(kRed), 639 * 480);
  EXPECT_EQ(frame.At(638, 479), kRed);
  EXPECT_EQ(frame.At(639, 0), kBlue);
}

TEST_F(GraphicsTest, KeyedPictureShowsTheBackgroundExactlyWhereItIsGreen) {
  WriteBitmap("data/keyed.bmp", 10, 4, KeyedPicture);
  Picture picture;
  ASSERT_EQ(picture.Load(Device(), "data\\keyed.bmp"), 0);
  ASSERT_EQ(picture.UseColourKey(), 0);
  Clear(kMagenta);
  EXPECT_EQ(picture.DrawAt(Device(), 20, 30), 0);
  EXPECT_EQ(picture.x, 20);
  EXPECT_EQ(picture.y, 30);
  const Image frame = Frame();
  for (int x = 0; x < 10; ++x) {
    // Columns 0 to 4 are keyed out and column 9 is the last one, which is not drawn, so both show
    // magenta. Cyan is left in columns 5 to 8 over all 4 rows, 16 pixels.
    const uint32_t expected = x < 5 || x == 9 ? kMagenta : kCyan;
    EXPECT_EQ(frame.At(20 + x, 31), expected) << x;
  }
  EXPECT_EQ(frame.Count(kCyan), 4 * 4);
}

TEST_F(GraphicsTest, PictureColourKeyFailsOnPaletteSurfacesAndWithoutSurface) {
  Picture empty;
  EXPECT_EQ(empty.UseColourKey(), E_FAIL);
  // Set before the DirectDraw object is made, so that its surfaces come out with a palette; the
  // load still works there and only the colour key is refused.
  g_driverProfile.desktopBits = 8;
  IDirectDraw7* ddraw = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&ddraw), IID_IDirectDraw7, nullptr), DD_OK);
  WriteSolidBitmap("data/pal.bmp", 4, 4, kCyan);
  RenderDevice device;
  device.ddraw = ddraw;
  Picture picture;
  ASSERT_EQ(picture.Load(device, "data\\pal.bmp"), 0);
  EXPECT_EQ(picture.UseColourKey(), E_FAIL);
  picture.Release();
  // The test owns the reference from DirectDrawCreateEx. The picture gives up its surface first,
  // then the device lets go of the pointer, so neither refers to the object once it is released.
  device.ddraw = nullptr;
  ddraw->Release();
}

TEST_F(GraphicsTest, SecondLoadReplacesTheSurfaceAndReleaseEmptiesThePicture) {
  WriteSolidBitmap("data/a.bmp", 8, 6, kRed);
  WriteSolidBitmap("data/b.bmp", 3, 2, kBlue);
  Picture picture;
  picture.Release();  // nothing to give up
  EXPECT_EQ(picture.surface, nullptr);
  ASSERT_EQ(picture.Load(Device(), "data\\a.bmp"), 0);
  IDirectDrawSurface7* first = picture.surface;
  // The extra reference keeps the first surface valid after the second load. Release then returns
  // what remains: 0 if the picture dropped its own reference, 1 if it leaked.
  first->AddRef();
  ASSERT_EQ(picture.Load(Device(), "data\\b.bmp"), 0);
  EXPECT_EQ(first->Release(), 0u) << "the first surface was given up";
  EXPECT_EQ(picture.width, 3);
  EXPECT_EQ(picture.height, 2);
  picture.x = 7;
  picture.Release();
  EXPECT_EQ(picture.surface, nullptr);
  EXPECT_EQ(picture.width, 0);
  EXPECT_EQ(picture.height, 0);
  // Release clears the surface and size only; position and name stay.
  EXPECT_EQ(picture.x, 7);
  EXPECT_STREQ(picture.name, "data\\b.bmp");
}

TEST_F(GraphicsTest, FailedLoadLeavesNoSurface) {
  WriteSolidBitmap("data/a.bmp", 8, 6, kRed);
  Picture picture;
  ASSERT_EQ(picture.Load(Device(), "data\\a.bmp"), 0);
  EXPECT_EQ(picture.Load(Device(), "data\\nothing.bmp"), E_FAIL);
  // The old surface is gone even though the new file could not be read, so a failed load does not
  // fall back to the previous picture.
  EXPECT_EQ(picture.surface, nullptr);
  EXPECT_EQ(picture.width, 0);
  EXPECT_EQ(host_.boxes.size(), 1u);
}

TEST_F(GraphicsTest, PictureRestoreRefillsALostSurface) {
  WriteSolidBitmap("data/a.bmp", 8, 6, kRed);
  Picture picture;
  ASSERT_EQ(picture.Load(Device(), "data\\a.bmp"), 0);
  // A surface that is not lost makes Restore succeed as well.
  EXPECT_EQ(picture.Restore(Device()), 0);
  MarkAllSurfacesLost();
  EXPECT_EQ(picture.Restore(Device()), 0);
  EXPECT_EQ(ReadSurface(picture.surface).Count(kRed), 48);
  MarkAllSurfacesLost();
  // With the file gone the pixels cannot be read again, so Restore fails, yet the surface pointer
  // stays set.
  std::filesystem::remove("data/a.bmp");
  EXPECT_EQ(picture.Restore(Device()), E_FAIL);
  EXPECT_NE(picture.surface, nullptr) << "the picture keeps its surface";
}

TEST(TextLabelTest, ScheduleRisesAndRunsThroughItsColours) {
  TextLabel label;
  EXPECT_EQ(label.visible, 0);
  EXPECT_EQ(label.textColour, 0x00D6FFFFu);
  label.startFrame = 300;
  label.endFrame = 1300;
  // The start frame itself lies outside the window, as does the end frame 1300 below.
  EXPECT_EQ(label.Advance(300), 0);
  EXPECT_EQ(label.activeFrames, 0);

  struct Step {
    int n, y;
    COLORREF colour;
  };
  // The row is 80 - n / 20 in whole numbers: n = 214 gives 80 - 10 = 70. Red and green fall from
  // 255 by one a call, blue from 214, each stopping at 0. From n = 746 they climb again, red and
  // green as n - 745 and blue as n - 786, so n = 787 gives 42, 42, 1 and all reach their full
  // value at n = 1000.
  const Step steps[] = {{1, 80, RGB(254, 254, 213)},   {20, 79, RGB(235, 235, 194)},  {214, 70, RGB(41, 41, 0)},
                        {255, 68, RGB(0, 0, 0)},       {400, 60, RGB(0, 0, 0)},       {601, 50, RGB(0, 0, 0)},
                        {745, 43, RGB(0, 0, 0)},       {746, 43, RGB(1, 1, 0)},       {787, 41, RGB(42, 42, 1)},
                        {999, 31, RGB(254, 254, 213)}, {1000, 30, RGB(255, 255, 214)}};
  int n = 0;
  for (const Step& step : steps) {
    while (n < step.n) {
      // Frames run from 301 to 1298 and then start over, which keeps them inside the window while
      // n reaches 1000. It works because the label counts active calls, not the distance from
      // startFrame.
      ASSERT_EQ(label.Advance(301 + n % 998), 1);
      ++n;
    }
    EXPECT_EQ(label.activeFrames, step.n);
    EXPECT_EQ(label.y, step.y) << step.n;
    EXPECT_EQ(label.textColour, step.colour) << step.n;
    EXPECT_EQ(label.visible, 1);
  }
  EXPECT_EQ(label.Advance(1300), 0);
  EXPECT_EQ(label.visible, 0);
  EXPECT_EQ(label.activeFrames, 1000);
  EXPECT_EQ(label.y, 30);
}

TEST(TextLabelTest, ColourStaysLightPastTheSchedule) {
  TextLabel label;
  label.endFrame = 5000;
  // Runs past 1000 calls to show that the colour holds at its light value instead of climbing
  // beyond a byte.
  for (int frame = 1; frame <= 1200; ++frame) label.Advance(frame);
  EXPECT_EQ(label.textColour, RGB(255, 255, 214));
}

TEST_F(GraphicsTest, TextLabelDrawsItsTextCentredAtItsRow) {
  TextLabel label;
  label.SetText("HHHH");
  EXPECT_EQ(label.surface, nullptr);
  label.textColour = RGB(0, 0, 255);
  Clear(kWhite);
  EXPECT_EQ(label.DrawAt(Device(), 5, 200), 0);
  EXPECT_EQ(label.y, 200);
  EXPECT_EQ(label.x, 5);
  const Image frame = Frame();
  // Starting with left beyond right makes the later comparison fail when no pixel matches. Only
  // pure blue pixels count, and right is one past the last of them.
  int left = 640, right = 0, top = 480;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (frame.At(x, y) != kBlue) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
    }
  }
  ASSERT_LT(left, right) << "nothing drawn";
  EXPECT_GE(top, 200);
  EXPECT_LT(top, 214);
  // The text is centred on the 640-pixel frame; the x of 5 is stored but does not move it.
  EXPECT_NEAR((left + right) / 2.0, 320.0, 4.0);
}

TEST(TextFieldTest, LongTextsAreCutAtACharacterBoundary) {
  // 258 ASCII bytes, then 가 (B0 A1): it would end at byte 260, one too many.
  std::string text(258, 'a');
  text += "\xB0\xA1";
  TextLabel label;
  label.SetText(text.c_str());
  EXPECT_EQ(std::string(label.name), std::string(258, 'a'));

  // Here the two-byte character ends at byte 259, the last that fits, so it stays whole and only
  // the b is cut.
  text = std::string(257, 'a') + "\xB0\xA1" + "b";
  label.SetText(text.c_str());
  EXPECT_EQ(std::string(label.name), std::string(257, 'a') + "\xB0\xA1");

  label.SetText(nullptr);
  EXPECT_STREQ(label.name, "");
}

}  // namespace
}  // namespace graphics_test
