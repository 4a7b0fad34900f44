/*
 * Loads bitmaps into DirectDraw surfaces and reads the pixels back, covering first loads, reloads
 * after surface loss, stretching, and failures. Scratch bitmaps written by each test are the
 * input, and the device is created when first asked for. A failed first load shows a message box,
 * whereas the reload and restore functions only return an error code. Surfaces are released by the
 * test that loaded them.
 */
#include "render/bitmap_surface.h"
#include "render/graphics_fixture.h"
#include "render/texture.h"

namespace graphics_test {
namespace {

// "BMP 파일 로드 실패"
const std::string kLoadFailedCaption = "BMP \xC6\xC4\xC0\xCF \xB7\xCE\xB5\xE5 \xBD\xC7\xC6\xD0";

// Splits a 10 by 6 picture at x = 5 and y = 3 into four colours, so a flipped or mirrored copy
// shows. Pixel (9, 5) gives index 2 + 1 = 3, yellow.
uint32_t Quadrants(int x, int y) {
  static constexpr uint32_t kColours[4] = {kRed, kGreen, kBlue, kYellow};
  return kColours[(y >= 3 ? 2 : 0) + (x >= 5 ? 1 : 0)];
}

TEST_F(GraphicsTest, LoadedSurfaceHasTheBitmapsSizeAndPixels) {
  WriteBitmap("data/Pic.bmp", 10, 6, Quadrants);
  // The letter case differs from the file written above and the separator is a backslash, so the
  // lookup must allow for both.
  IDirectDrawSurface7* surface = LoadBitmapSurface(Device().ddraw, "data\\pic.BMP");
  ASSERT_NE(surface, nullptr);
  const Image image = ReadSurface(surface);
  ASSERT_EQ(image.width, 10);
  ASSERT_EQ(image.height, 6);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 10; ++x) EXPECT_EQ(image.At(x, y), Quadrants(x, y)) << x << "," << y;
  }
  EXPECT_TRUE(host_.boxes.empty());
  surface->Release();
}

TEST_F(GraphicsTest, MissingBitmapShowsTheBoxWithTheFileName) {
  EXPECT_EQ(LoadBitmapSurface(Device().ddraw, "data\\missing.bmp"), nullptr);
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0], kLoadFailedCaption + ": data\\missing.bmp");
  EXPECT_EQ(host_.boxTypes[0], MB_ICONERROR);
}

TEST_F(GraphicsTest, CorruptBitmapIsAMissingBitmap) {
  std::filesystem::create_directories("data");
  // Begins with the BM signature but ends before a complete header, so a check of the signature
  // alone would not catch it.
  std::ofstream("data/broken.bmp", std::ios::binary) << "BM\x10\x00\x00\x00 not a bitmap";
  EXPECT_EQ(LoadBitmapSurface(Device().ddraw, "data\\broken.bmp"), nullptr);
  EXPECT_EQ(host_.boxes.size(), 1u);
}

TEST_F(GraphicsTest, ReloadCopiesTheBitmapIntoALostSurface) {
  WriteBitmap("data/pic.bmp", 10, 6, Quadrants);
  IDirectDrawSurface7* surface = LoadBitmapSurface(Device().ddraw, "data\\pic.bmp");
  ASSERT_NE(surface, nullptr);
  MarkAllSurfacesLost();
  ASSERT_EQ(surface->IsLost(), DDERR_SURFACELOST);
  // Restoring must bring back the pixels as well as the memory, which is why two opposite corners
  // are read afterwards.
  EXPECT_EQ(RestoreBitmapSurface(surface, "data\\pic.bmp"), 0);
  EXPECT_EQ(surface->IsLost(), DD_OK);
  const Image image = ReadSurface(surface);
  EXPECT_EQ(image.At(0, 0), kRed);
  EXPECT_EQ(image.At(9, 5), kYellow);
  surface->Release();
}

TEST_F(GraphicsTest, ReloadAndCopyReportFailures) {
  WriteBitmap("data/pic.bmp", 10, 6, Quadrants);
  IDirectDrawSurface7* surface = LoadBitmapSurface(Device().ddraw, "data\\pic.bmp");
  ASSERT_NE(surface, nullptr);
  ::testing::internal::CaptureStderr();
  // The first call has a surface but no bitmap, the second a bitmap but no surface. Both failures
  // go to stderr and not to a message box.
  EXPECT_EQ(ReloadBitmapSurface(surface, "data\\gone.bmp"), E_FAIL);
  EXPECT_EQ(ReloadBitmapSurface(nullptr, "data\\pic.bmp"), E_FAIL);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "handle is null\nddcopybitmap failed\n");
  EXPECT_EQ(CopyBitmapToSurface(surface, nullptr), E_FAIL);
  EXPECT_EQ(CopyBitmapToSurface(nullptr, nullptr), E_FAIL);
  // A surface that is not lost is left alone.
  EXPECT_EQ(RestoreBitmapSurface(surface, "data\\gone.bmp"), 0);
  // A null surface counts as nothing to restore, so this succeeds too.
  EXPECT_EQ(RestoreBitmapSurface(nullptr, "data\\gone.bmp"), 0);
  // Lost, with its bitmap gone: the restore fails.
  MarkAllSurfacesLost();
  // The same call succeeded above; only the loss of the surface makes it look for the file.
  EXPECT_EQ(RestoreBitmapSurface(surface, "data\\gone.bmp"), E_FAIL);
  EXPECT_TRUE(host_.boxes.empty());
  surface->Release();
}

TEST_F(GraphicsTest, CopyStretchesABitmapOverTheWholeSurface) {
  // The left column is red and the right one blue. Stretched from 2 to 8 pixels wide, each covers
  // four columns, so the colour changes between x = 3 and x = 4.
  WriteBitmap("data/small.bmp", 2, 2, [](int x, int) { return x == 0 ? kRed : kBlue; });
  WriteSolidBitmap("data/big.bmp", 8, 4, kWhite);
  IDirectDrawSurface7* surface = LoadBitmapSurface(Device().ddraw, "data\\big.bmp");
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(ReloadBitmapSurface(surface, "data\\small.bmp"), 0);
  const Image image = ReadSurface(surface);
  EXPECT_EQ(image.At(0, 0), kRed);
  EXPECT_EQ(image.At(3, 3), kRed);
  EXPECT_EQ(image.At(4, 0), kBlue);
  EXPECT_EQ(image.At(7, 3), kBlue);
  surface->Release();
}

// The width in the header of the bitmap the executable carries as "103.bmp".
int EmbeddedIconWidth() {
  std::ifstream file(std::string(LIRAE_SOURCE_DIR) + "/resources/103.bmp", std::ios::binary);
  unsigned char header[22] = {};
  file.read(reinterpret_cast<char*>(header), sizeof header);
  // The width is a little-endian number at offset 18, after the 14-byte file header and the 4-byte
  // size field; bytes 32, 0, 0, 0 give 32. If the file cannot be read the header stays zero and
  // the caller's width check fails.
  return header[18] | header[19] << 8 | header[20] << 16 | header[21] << 24;
}

TEST_F(GraphicsTest, ResourceIsTakenBeforeAFileOfTheSameName) {
  const int width = EmbeddedIconWidth();
  // The file on disk is made 3 pixels wide, so the two sources can be told apart only if the
  // resource is wider.
  ASSERT_GT(width, 3);
  WriteSolidBitmap("103.bmp", 3, 3, kRed);
  IDirectDrawSurface7* surface = LoadBitmapSurface(Device().ddraw, "103.bmp");
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(ReadSurface(surface).width, width);
  surface->Release();
  IDirectDrawSurface7* texture = LoadTexture(Device().device, "103.bmp");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(ReadSurface(texture).width, width);
  texture->Release();
}

}  // namespace
}  // namespace graphics_test
