/*
 * Checks how textures are made from bitmap files and from a single colour: their size, pixel
 * format, memory placement and failure results. A test sets the abilities in g_driverProfile
 * before it first calls Device(), because the fixture makes the device at that call. The texture
 * is then examined through its surface description or its locked pixels, and released by the test,
 * which owns the returned reference.
 */
#include "render/texture.h"
#include "render/graphics_fixture.h"

namespace graphics_test {
namespace {

// One combination of the two size limits, with the texture size expected for the 300x200 image.
struct SizeCase {
  const char* label;
  bool pow2;
  bool square;
  DWORD width, height;
};

// Googletest finds this by the argument's namespace, so it has to stay beside SizeCase. Without it
// a failing case would be printed as raw bytes.
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.label; }

class TextureSizeTest : public GraphicsTest, public ::testing::WithParamInterface<SizeCase> {};

// Powers of two turn 300x200 into 512x256; the square limit then raises the shorter side to the
// longer, giving 512x512, or 300x300 when powers of two are not asked for.
TEST_P(TextureSizeTest, SizeFollowsTheDeviceCapsAndTheImageSitsTopLeft) {
  g_driverProfile.texturePow2 = GetParam().pow2;
  g_driverProfile.textureSquareOnly = GetParam().square;
  // One red pixel marks the image's last corner. Finding it at (299, 199) again in a larger
  // texture shows that the image was copied unscaled, with the padding to the right and below.
  WriteBitmap("data/tex.bmp", 300, 200, [](int x, int y) { return x == 299 && y == 199 ? kRed : kBlue; });
  IDirectDrawSurface7* texture = LoadTexture(Device().device, "data\\tex.bmp");
  ASSERT_NE(texture, nullptr);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  ASSERT_EQ(texture->GetSurfaceDesc(&desc), DD_OK);
  EXPECT_EQ(desc.dwWidth, GetParam().width);
  EXPECT_EQ(desc.dwHeight, GetParam().height);
  EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 16u);
  EXPECT_EQ(desc.ddpfPixelFormat.dwFlags & DDPF_ALPHAPIXELS, 0u);
  const Image image = ReadSurface(texture);
  EXPECT_EQ(image.At(0, 0), kBlue);
  EXPECT_EQ(image.At(299, 199), kRed);
  texture->Release();
}

// The label becomes part of the test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Caps, TextureSizeTest,
                         ::testing::Values(SizeCase{"NoLimits", false, false, 300, 200},
                                           SizeCase{"PowerOfTwo", true, false, 512, 256},
                                           SizeCase{"PowerOfTwoSquare", true, true, 512, 512},
                                           SizeCase{"Square", false, true, 300, 300}),
                         [](const auto& info) { return std::string(info.param.label); });

// Channels are cut, not rounded: 0x1F2E3D4C keeps the digits 1, 2, 3 and 4, and 0x0F in a channel
// becomes 0.
TEST(SolidTexelTest, KeepsTheTopFourBitsOfEachChannel) {
  EXPECT_EQ(SolidTexel(0x80FFFFFF), 0x8FFF);
  EXPECT_EQ(SolidTexel(0xFF000000), 0xF000);
  EXPECT_EQ(SolidTexel(0x1F2E3D4C), 0x1234);
  EXPECT_EQ(SolidTexel(0x0F0F0F0F), 0x0000);
}

TEST_F(GraphicsTest, SolidTextureIs256SquareOfOneTexel) {
  for (DWORD colour : {0x80FFFFFFu, 0xFF000000u}) {
    IDirectDrawSurface7* texture = CreateSolidTexture(Device().device, colour);
    ASSERT_NE(texture, nullptr);
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(texture->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(desc.dwWidth, 256u);
    EXPECT_EQ(desc.dwHeight, 256u);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBAlphaBitMask, 0xF000u);
    int mismatches = 0;
    for (DWORD y = 0; y < desc.dwHeight; ++y) {
      // Rows are lPitch bytes apart, which may be more than the 512 bytes of 256 texels, so the
      // row's start is counted in bytes before the cast to 16-bit texels.
      const auto* row = reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
      // Mismatches are summed so that a wrong fill gives one failure and not up to 65536.
      for (DWORD x = 0; x < desc.dwWidth; ++x) mismatches += row[x] != SolidTexel(colour);
    }
    EXPECT_EQ(mismatches, 0) << std::hex << colour;
    texture->Unlock(nullptr);
    texture->Release();
  }
}

// LoadTexture wants 16 bits without alpha, CreateSolidTexture 16 bits with four of alpha. The
// first list serves neither: 1555 has alpha, the other two are too wide.
TEST_F(GraphicsTest, NoSuitableFormatGivesNoTexture) {
  WriteSolidBitmap("data/tex.bmp", 4, 4, kBlue);
  g_driverProfile.textureFormats = {PixelFormatArgb1555(), PixelFormatArgb8888(), PixelFormatRgb888()};
  EXPECT_EQ(LoadTexture(Device().device, "data\\tex.bmp"), nullptr);
  EXPECT_EQ(CreateSolidTexture(Device().device, 0xFF000000), nullptr);
  // The device already exists, so this works because formats are asked for at each texture and not
  // remembered from creation.
  g_driverProfile.textureFormats = {PixelFormatRgb555()};
  IDirectDrawSurface7* texture = LoadTexture(Device().device, "data\\tex.bmp");
  ASSERT_NE(texture, nullptr) << "5-5-5 is a 16-bit format without alpha";
  texture->Release();
  EXPECT_EQ(CreateSolidTexture(Device().device, 0xFF000000), nullptr);
}

// A missing file, a null device and a null bitmap give null with no message box; the caller has to
// check the pointer.
TEST_F(GraphicsTest, TextureFailuresGiveNullQuietly) {
  EXPECT_EQ(LoadTexture(Device().device, "data\\none.bmp"), nullptr);
  EXPECT_EQ(LoadTexture(nullptr, "data\\none.bmp"), nullptr);
  EXPECT_EQ(CreateSolidTexture(nullptr, 0), nullptr);
  EXPECT_EQ(CreateTextureFromBitmap(Device().device, nullptr), nullptr);
  EXPECT_TRUE(host_.boxes.empty());
}

// The caps fields hold just the bits left by the masks in the test, not a surface's full caps.
struct PlacementCase {
  const char* label;
  bool hardware;
  DWORD caps, caps2;
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.label; }

class TexturePlacementTest : public GraphicsTest, public ::testing::WithParamInterface<PlacementCase> {};

// Without both HAL kinds the device falls back to RGB. Other caps bits are masked out, as they
// don't matter here. A managed texture must not name system memory as well, since the manager
// chooses the place.
TEST_P(TexturePlacementTest, HardwareManagesTexturesAndSoftwareKeepsThemInSystemMemory) {
  g_driverProfile.tnlHalAvailable = GetParam().hardware;
  g_driverProfile.halAvailable = GetParam().hardware;
  IDirectDrawSurface7* texture = CreateSolidTexture(Device().device, 0xFFFFFFFF);
  ASSERT_NE(texture, nullptr);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  ASSERT_EQ(texture->GetSurfaceDesc(&desc), DD_OK);
  EXPECT_EQ(desc.ddsCaps.dwCaps & (DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY), GetParam().caps);
  EXPECT_EQ(desc.ddsCaps.dwCaps2 & DDSCAPS2_TEXTUREMANAGE, GetParam().caps2);
  texture->Release();
}

INSTANTIATE_TEST_SUITE_P(Devices, TexturePlacementTest,
                         ::testing::Values(PlacementCase{"Hal", true, DDSCAPS_TEXTURE, DDSCAPS2_TEXTUREMANAGE},
                                           PlacementCase{"Rgb", false, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace graphics_test
