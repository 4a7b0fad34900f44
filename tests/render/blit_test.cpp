/*
 * Blits generated bitmaps onto the frame and reads the frame back to see which source pixels
 * arrived and where. One group of tests checks how Blit clips: it writes the clipped rectangle
 * back to the caller, and the pixels drawn must agree with it. The other group checks the green
 * colour key at different desktop depths, including a palette surface, where setting it fails. The
 * patterns are chosen so that a pixel's colour tells its origin or whether it was skipped.
 */
#include <climits>

#include "render/bitmap_surface.h"
#include "render/graphics_fixture.h"

namespace graphics_test {
namespace {

// Source pixel (x, y) has red = x and blue = y, so a screen pixel tells
// which source pixel landed on it.
uint32_t Coordinates(int x, int y) { return (static_cast<uint32_t>(x & 0xFF) << 16) | (y & 0xFF); }

// One blit at (x, y) and the rectangle expected back from it. The screen position is only looked
// at when something is left to draw.
struct ClipCase {
  const char* label;
  int x, y;
  RECT source;
  RECT clipped;
  int screenX, screenY;  // where the clipped rectangle's first pixel lands
};

// Found by GoogleTest through the argument's type, so a failure shows the label and not the raw
// bytes of the struct.
void PrintTo(const ClipCase& c, std::ostream* out) { *out << c.label; }

class BlitClipTest : public GraphicsTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(BlitClipTest, ClipsTheCallersRectangleAndDrawsWhatIsLeft) {
  const ClipCase& c = GetParam();
  // At 200 x 100 no coordinate wraps at 256, so each source pixel has a colour of its own. None
  // has any green, so none can be mistaken for the white background.
  WriteBitmap("data/coords.bmp", 200, 100, Coordinates);
  IDirectDrawSurface7* source = LoadBitmapSurface(Device().ddraw, "data\\coords.bmp");
  ASSERT_NE(source, nullptr);
  Clear(kWhite);
  RECT rect = c.source;
  // Succeeds even when nothing is left to draw.
  EXPECT_EQ(Device().Blit(c.x, c.y, source, &rect, DDBLTFAST_NOCOLORKEY), 0);
  EXPECT_EQ(rect.left, c.clipped.left);
  EXPECT_EQ(rect.top, c.clipped.top);
  EXPECT_EQ(rect.right, c.clipped.right);
  EXPECT_EQ(rect.bottom, c.clipped.bottom);

  const Image frame = Frame();
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // A blit wholly off the screen leaves an empty or inverted rectangle: OffTheLeft ends with left
  // 150 and right 100, a width of -50.
  if (width <= 0 || height <= 0) {
    EXPECT_EQ(frame.Count(kWhite), 640 * 480);
  } else {
    EXPECT_EQ(frame.At(c.screenX, c.screenY), Coordinates(rect.left, rect.top));
    EXPECT_EQ(frame.At(c.screenX + width - 1, c.screenY + height - 1), Coordinates(rect.right - 1, rect.bottom - 1));
    // Two opposite corners fix the position, and the count of covered pixels shows that nothing
    // was drawn beyond the rectangle.
    EXPECT_EQ(frame.Count(kWhite), 640 * 480 - width * height);
  }
  source->Release();
}

// Clipping moves the source edge by as much as the target sticks out. In TopEdge y is -30, so top
// goes from 10 to 40; in BottomRightCorner 640 - 600 leaves 40 columns and 480 - 450 leaves 30
// rows. FarRight gives 640 - (INT_MAX - 5), a negative right edge. In FarLeft the distance would
// be one more than an int holds, so left stops at INT_MAX.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlitClipTest,
    ::testing::Values(ClipCase{"Inside", 100, 50, {0, 0, 100, 40}, {0, 0, 100, 40}, 100, 50},
                      ClipCase{"LeftEdge", -10, 0, {0, 0, 100, 40}, {10, 0, 100, 40}, 0, 0},
                      ClipCase{"TopEdge", 5, -30, {20, 10, 60, 50}, {20, 40, 60, 50}, 5, 0},
                      ClipCase{"BottomRightCorner", 600, 450, {0, 0, 100, 40}, {0, 0, 40, 30}, 600, 450},
                      ClipCase{"OffTheRight", 640, 0, {0, 0, 100, 40}, {0, 0, 0, 40}, 0, 0},
                      ClipCase{"OffTheBottom", 0, 480, {0, 0, 100, 40}, {0, 0, 100, 0}, 0, 0},
                      ClipCase{"OffTheLeft", -150, 0, {0, 0, 100, 40}, {150, 0, 100, 40}, 0, 0},
                      // A scene file may place a figure anywhere: no overflow.
                      ClipCase{"FarRight", INT_MAX - 5, 0, {0, 0, 100, 40}, {0, 0, 645 - INT_MAX, 40}, 0, 0},
                      ClipCase{"FarLeft", INT_MIN, 0, {0, 0, 100, 40}, {INT_MAX, 0, 100, 40}, 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(GraphicsTest, FullScreenBlitAtTheOriginIsNotClipped) {
  WriteBitmap("data/full.bmp", 640, 480, Coordinates);
  IDirectDrawSurface7* source = LoadBitmapSurface(Device().ddraw, "data\\full.bmp");
  ASSERT_NE(source, nullptr);
  RECT rect{0, 0, 640, 480};
  EXPECT_EQ(Device().Blit(0, 0, source, &rect, DDBLTFAST_NOCOLORKEY), 0);
  EXPECT_EQ(rect.right, 640);
  EXPECT_EQ(rect.bottom, 480);
  const Image frame = Frame();
  EXPECT_EQ(frame.At(0, 0), Coordinates(0, 0));
  EXPECT_EQ(frame.At(639, 479), Coordinates(639, 479));
  source->Release();
}

TEST_F(GraphicsTest, BlitWithoutSourceOrRectangleFails) {
  RECT rect{0, 0, 10, 10};
  EXPECT_LT(Device().Blit(0, 0, nullptr, &rect, 0), 0);
  WriteSolidBitmap("data/a.bmp", 4, 4, kRed);
  IDirectDrawSurface7* source = LoadBitmapSurface(Device().ddraw, "data\\a.bmp");
  EXPECT_LT(Device().Blit(0, 0, source, nullptr, 0), 0);
  source->Release();
}

// Full green is skipped exactly; its near neighbours are drawn.
uint32_t KeyPattern(int x, int) {
  // The second and third colours are a small step from full green, one in red and one in green,
  // yet large enough to survive 16-bit pixels.
  static constexpr uint32_t kColours[4] = {kGreen, 0x08FF00, 0x00F700, kRed};
  return kColours[x % 4];
}

struct KeyCase {
  int desktopBits;
  DWORD greenMask;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.desktopBits << "-bit desktop"; }

class ColourKeyTest : public GraphicsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ColourKeyTest, GreenMaskIsTheKeyAndOnlyFullGreenIsSkipped) {
  // Set before the bitmap is loaded, since the green mask checked below follows the desktop's
  // depth.
  g_driverProfile.desktopBits = GetParam().desktopBits;
  WriteBitmap("data/keyed.bmp", 8, 2, KeyPattern);
  IDirectDrawSurface7* source = LoadBitmapSurface(Device().ddraw, "data\\keyed.bmp");
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(Device().SetGreenColourKey(source), 0);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  ASSERT_EQ(source->GetSurfaceDesc(&desc), DD_OK);
  EXPECT_EQ(desc.ddpfPixelFormat.dwGBitMask, GetParam().greenMask);

  Clear(kBlue);
  RECT rect{0, 0, 8, 2};
  ASSERT_EQ(Device().Blit(10, 10, source, &rect, DDBLTFAST_SRCCOLORKEY), 0);
  const Image frame = Frame();
  // Expected colours come from the source surface as stored, because a 16-bit surface may not hold
  // the bitmap's exact values.
  const Image drawn = ReadSurface(source);
  for (int x = 0; x < 8; ++x) {
    // Columns 0 and 4 hold full green and must show the blue beneath.
    const uint32_t expected = x % 4 == 0 ? kBlue : drawn.At(x, 0);
    EXPECT_EQ(frame.At(10 + x, 11), expected) << "column " << x;
  }
  // Had the depth merged these neighbours with full green, the test could not tell an exact key
  // from a loose one.
  EXPECT_NE(drawn.At(1, 0), kGreen);
  EXPECT_NE(drawn.At(2, 0), kGreen);
  source->Release();
}

INSTANTIATE_TEST_SUITE_P(Formats, ColourKeyTest, ::testing::Values(KeyCase{16, 0x07E0}, KeyCase{32, 0x0000FF00}),
                         [](const auto& info) { return std::to_string(info.param.desktopBits) + "Bit"; });

TEST_F(GraphicsTest, GreenKeyFailsOnPaletteSurfaces) {
  g_driverProfile.desktopBits = 8;
  IDirectDraw7* ddraw = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&ddraw), IID_IDirectDraw7, nullptr), DD_OK);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  // No pixel format is asked for, so the surface takes the desktop's, here 8 bits. Such pixels are
  // palette indexes without a green mask to use as key.
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  desc.dwWidth = 8;
  desc.dwHeight = 8;
  IDirectDrawSurface7* surface = nullptr;
  ASSERT_EQ(ddraw->CreateSurface(&desc, &surface, nullptr), DD_OK);
  RenderDevice device;
  EXPECT_EQ(device.SetGreenColourKey(surface), E_FAIL);
  EXPECT_EQ(device.SetGreenColourKey(nullptr), E_FAIL);
  surface->Release();
  ddraw->Release();
}

}  // namespace
}  // namespace graphics_test
