/*
 * Checks how colours are packed into and read out of the DirectDraw pixel formats, which formats
 * are accepted, and how single pixels and whole rows are written. A table of formats drives the
 * packing test with worked values, while the smaller tests cover alpha, refused masks, bounds and
 * row conversion. The calls need no surface or DirectDraw object, as they work on a format
 * description and plain memory.
 */
#include <gtest/gtest.h>

#include "platform/ddraw/driver_profile.h"
#include "platform/pixels/pixel_buffer.h"

namespace {

struct FormatCase {
  const char* name;
  DDPIXELFORMAT format;
  int bytes;
  uint32_t red, green, blue;  // full-intensity primaries
  uint32_t grey;              // (0x12, 0x34, 0x56)
  uint32_t greyBack;          // what the grey reads back as, 0x00RRGGBB
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

class PixelFormatTest : public ::testing::TestWithParam<FormatCase> {};

// Narrow channels must widen to the full range: 565 green at its maximum, 63, has to read back as
// 255, not as the 252 a bare shift would give. The grey shows what precision is lost on the way.
TEST_P(PixelFormatTest, PacksPrimariesAndReadsThemBackAtFullIntensity) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(BytesPerPixel(c.format), c.bytes);
  EXPECT_TRUE(IsSupportedPixelFormat(c.format));
  EXPECT_EQ(PackRgb(c.format, 255, 0, 0), c.red);
  EXPECT_EQ(PackRgb(c.format, 0, 255, 0), c.green);
  EXPECT_EQ(PackRgb(c.format, 0, 0, 255), c.blue);
  uint8_t r, g, b;
  UnpackRgb(c.format, c.green, &r, &g, &b);
  EXPECT_EQ((r << 16) | (g << 8) | b, 0x00FF00);
  const uint32_t grey = PackRgb(c.format, 0x12, 0x34, 0x56);
  EXPECT_EQ(grey, c.grey);
  UnpackRgb(c.format, grey, &r, &g, &b);
  EXPECT_EQ(static_cast<uint32_t>((r << 16) | (g << 8) | b), c.greyBack);
  // Alpha is masked off because it depends on the format: PackRgb leaves alpha bits at zero, while
  // a format without alpha reads as opaque.
  EXPECT_EQ(PixelCodec(c.format).ToArgb(grey) & 0xFFFFFF, c.greyBack);
}

// For 565 the grey becomes 0x12 >> 3 = 2, 0x34 >> 2 = 13 and 0x56 >> 3 = 10, packed as 0x1000 |
// 0x01A0 | 0x000A = 0x11AA. Widened again, these are 0x10, 0x34 and 0x52.
INSTANTIATE_TEST_SUITE_P(
    Formats, PixelFormatTest,
    ::testing::Values(
        // 3-3-2 palette: 0x12 -> 0, 0x34 -> 1, 0x56 -> 1; widened 0, 0x24, 0x55.
        FormatCase{"Palette8", PixelFormatPalette8(), 1, 0xE0, 0x1C, 0x03, 0x05, 0x002455},
        FormatCase{"Rgb565", PixelFormatRgb565(), 2, 0xF800, 0x07E0, 0x001F, 0x11AA, 0x103452},
        FormatCase{"Rgb555", PixelFormatRgb555(), 2, 0x7C00, 0x03E0, 0x001F, 0x08CA, 0x103152},
        FormatCase{"Argb1555", PixelFormatArgb1555(), 2, 0x7C00, 0x03E0, 0x001F, 0x08CA, 0x103152},
        FormatCase{"Argb4444", PixelFormatArgb4444(), 2, 0x0F00, 0x00F0, 0x000F, 0x0135, 0x113355},
        FormatCase{"Rgb888", PixelFormatRgb888(), 3, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0x123456},
        FormatCase{"Xrgb8888", PixelFormatXrgb8888(), 4, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0x123456},
        FormatCase{"Argb8888", PixelFormatArgb8888(), 4, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0x123456}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PixelCodecTest, AlphaFollowsTheFormat) {
  const PixelCodec argb4444(PixelFormatArgb4444());
  // Alpha 0x80 keeps its top four bits, 8; reading 0xF back widens it to 0xFF.
  EXPECT_EQ(argb4444.FromArgb(0x80FFFFFF), 0x8FFFu);
  EXPECT_EQ(argb4444.ToArgb(0xF000), 0xFF000000u);
  EXPECT_EQ(PixelCodec(PixelFormatArgb1555()).FromArgb(0x80000000), 0x8000u);
  // Formats without alpha read as opaque and never store it.
  const PixelCodec xrgb(PixelFormatXrgb8888());
  EXPECT_EQ(xrgb.ToArgb(0x00123456), 0xFF123456u);
  EXPECT_EQ(xrgb.FromArgb(0x80123456), 0x00123456u);
  EXPECT_EQ(xrgb.ColourBits(), 0x00FFFFFFu);
}

TEST(PixelFormatSupportTest, RefusesFormatsThatCannotBeStored) {
  // Green 0x0FE0 shares bit 0x0800 with red 0xF800. Red 0xD800 has a hole at 0x2000. Red 0x1F800
  // reaches bit 16, which a 16-bit pixel does not have. The FourCC case keeps valid masks and
  // fails for its flag alone.
  DDPIXELFORMAT overlapping = PixelFormatRgb565();
  overlapping.dwGBitMask = 0x0FE0;
  DDPIXELFORMAT gappy = PixelFormatRgb565();
  gappy.dwRBitMask = 0xD800;
  DDPIXELFORMAT oddBits = PixelFormatRgb565();
  oddBits.dwRGBBitCount = 12;
  DDPIXELFORMAT tooWide = PixelFormatRgb565();
  tooWide.dwRBitMask = 0x1F800;
  DDPIXELFORMAT fourCc = PixelFormatRgb565();
  fourCc.dwFlags |= DDPF_FOURCC;
  for (const DDPIXELFORMAT& format : {overlapping, gappy, oddBits, tooWide, fourCc, DDPIXELFORMAT{}}) {
    EXPECT_FALSE(IsSupportedPixelFormat(format));
  }
  EXPECT_TRUE(IsSupportedPixelFormat(PixelFormatZBuffer(24)));
}

TEST(PixelBufferTest, ReadsAndWritesEachWidthWithinBounds) {
  // Two rows of 8 bytes, which a row of two 32-bit pixels fills exactly.
  uint8_t memory[2 * 8] = {};
  for (const DDPIXELFORMAT& format :
       {PixelFormatPalette8(), PixelFormatRgb565(), PixelFormatRgb888(), PixelFormatXrgb8888()}) {
    const PixelBuffer buffer{memory, 2, 2, 8, format};
    // Cuts the value to the pixel's width, giving 0xB2C3D4 for three bytes. The shift is done in
    // 64 bits because shifting a 32-bit 1 by 32 is undefined.
    const uint32_t value = 0xA1B2C3D4u & ((uint64_t{1} << (8 * BytesPerPixel(format))) - 1);
    WritePixel(buffer, 1, 1, value);
    EXPECT_EQ(ReadPixel(buffer, 1, 1), value);
    WritePixel(buffer, 2, 0, 0xFFFFFFFF);  // outside: ignored
    WritePixel(buffer, -1, 0, 0xFFFFFFFF);
    EXPECT_EQ(ReadPixel(buffer, 0, 5), 0u);
  }
  // Valid writes touched row 1 alone, so row 0 must still be zero after all formats. A 24-bit
  // write at (2, 0) would cover bytes 6 to 8 and change memory[7].
  EXPECT_EQ(memory[0], 0);
  EXPECT_EQ(memory[7], 0);
}

TEST(ConvertRowTest, ConvertsBetweenFormats) {
  const uint16_t source[3] = {0xF800, 0x07E0, 0xFFFF};
  uint32_t dest[3] = {};
  ConvertRow(PixelFormatRgb565(), reinterpret_cast<const uint8_t*>(source), PixelFormatXrgb8888(),
             reinterpret_cast<uint8_t*>(dest), 3);
  EXPECT_EQ(dest[0], 0x00FF0000u);
  EXPECT_EQ(dest[1], 0x0000FF00u);
  EXPECT_EQ(dest[2], 0x00FFFFFFu);
  uint8_t packed[9] = {};
  ConvertRow(PixelFormatXrgb8888(), reinterpret_cast<const uint8_t*>(dest), PixelFormatRgb888(), packed, 3);
  // Rgb888 is stored blue, green, red: byte 2 is the red of pixel 0, byte 4 the green of pixel 1,
  // and bytes 6 to 8 are the white pixel.
  EXPECT_EQ(packed[2], 0xFF);
  EXPECT_EQ(packed[4], 0xFF);
  EXPECT_EQ(packed[6] & packed[7] & packed[8], 0xFF);
}

}  // namespace
