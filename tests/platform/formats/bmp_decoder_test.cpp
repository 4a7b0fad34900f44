/*
 * Builds small BMP files in memory from BmpLayout descriptions and checks what the decoder makes
 * of them: exact pixels for accepted files, no image for damaged ones. BuildBmp turns a layout
 * into bytes and Decode hands those to DecodeBmp. Expected pictures are rows from the top down in
 * 0xRRGGBB form, flattened for comparison. The last test feeds the variant and malformed tables
 * again, with many truncated files, to the measuring functions and holds them to the decoder's
 * verdict.
 */
#include "platform/formats/bmp_decoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/bmp_builder.h"
#include "support/scratch_files.h"

namespace {

using Rows = std::vector<std::vector<uint32_t>>;

// A 3x2 picture: width 3 makes every row need padding.
const Rows kColours = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0x804020}};
// Holds kColours in reading order, so sending kIndices through it must give kColours again. The
// largest index is 5, which fits the 4-bit as well as the 8-bit cases.
const std::vector<uint32_t> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x804020};
const Rows kIndices = {{0, 1, 2}, {3, 4, 5}};

std::vector<uint32_t> Flatten(const Rows& rows) {
  std::vector<uint32_t> out;
  for (const auto& row : rows) out.insert(out.end(), row.begin(), row.end());
  return out;
}

std::optional<DecodedImage> Decode(const std::vector<uint8_t>& file) { return DecodeBmp(file.data(), file.size()); }

// The size is fixed at 3x2 whatever values holds, so a caller with other rows must set width and
// height afterwards. topDown goes to both the header and PackRows, because the stored row order
// has to match what the header claims.
BmpLayout Direct(int bitCount, const Rows& values, uint32_t infoSize = 40, bool topDown = false) {
  BmpLayout layout;
  layout.width = 3;
  layout.height = 2;
  layout.bitCount = bitCount;
  layout.infoSize = infoSize;
  layout.topDown = topDown;
  layout.pixelData = PackRows(values, bitCount, topDown);
  return layout;
}

BmpLayout Paletted(int bitCount, uint32_t infoSize = 40) {
  BmpLayout layout = Direct(bitCount, kIndices, infoSize);
  layout.palette = kPalette;
  return layout;
}

// Compression 3 tells the decoder to take the channel positions from the masks, given in the order
// red, green, blue, alpha. A 0 in the last place means no alpha channel.
BmpLayout Bitfields(int bitCount, const Rows& values, std::array<uint32_t, 4> masks, uint32_t infoSize) {
  BmpLayout layout = Direct(bitCount, values, infoSize);
  layout.compression = 3;
  layout.masks = masks;
  return layout;
}

// 5-5-5 and 5-6-5 values of kColours (0x804020 -> 16/8/4 of 31, 16/16/4 of 63).
const Rows k555 = {{0x7C00, 0x03E0, 0x001F}, {0x7FFF, 0x0000, (16 << 10) | (8 << 5) | 4}};
const Rows k565 = {{0xF800, 0x07E0, 0x001F}, {0xFFFF, 0x0000, (16 << 11) | (16 << 5) | 4}};
// Scaling 5 and 6 bits up to 8 gives 132, 130 and 33 for those values.
const Rows k16BitColours = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0x844221}};
// Differs from k16BitColours in one byte, the green of the last pixel: 8 of 31 scales to 66
// (0x42), while 16 of 63 scales to 65 (0x41).
const Rows k565Colours = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0x844121}};
// 32-bit pixels with junk in the alpha byte.
const Rows kWithAlpha = {{0x12FF0000, 0xFF00FF00, 0x800000FF}, {0x01FFFFFF, 0xFF000000, 0x7F804020}};

struct VariantCase {
  const char* name;
  BmpLayout layout;
  Rows expected;
};

std::vector<VariantCase> Variants() {
  // One bit can only hold index 0 or 1, so this case brings its own values and a two-entry
  // palette.
  BmpLayout onebit = Direct(1, {{0, 1, 1}, {1, 0, 0}});
  onebit.palette = {0x112233, 0xAABBCC};
  return {
      {"1-bit", onebit, {{0x112233, 0xAABBCC, 0xAABBCC}, {0xAABBCC, 0x112233, 0x112233}}},
      {"4-bit", Paletted(4), kColours},
      {"8-bit", Paletted(8), kColours},
      {"8-bit OS/2", Paletted(8, 12), kColours},
      {"16-bit 5-5-5", Direct(16, k555), k16BitColours},
      {"16-bit bitfields 5-6-5", Bitfields(16, k565, {0xF800, 0x07E0, 0x001F, 0}, 40), k565Colours},
      {"16-bit bitfields 5-5-5", Bitfields(16, k555, {0x7C00, 0x03E0, 0x001F, 0}, 40), k16BitColours},
      {"16-bit 5-6-5 in a 56-byte header", Bitfields(16, k565, {0xF800, 0x07E0, 0x001F, 0}, 56), k565Colours},
      {"24-bit", Direct(24, kColours), kColours},
      {"24-bit top-down", Direct(24, kColours, 40, true), kColours},
      {"24-bit OS/2", Direct(24, kColours, 12), kColours},
      {"24-bit 52-byte header", Direct(24, kColours, 52), kColours},
      {"24-bit 108-byte header", Direct(24, kColours, 108), kColours},
      {"24-bit 124-byte header", Direct(24, kColours, 124), kColours},
      {"32-bit drops alpha", Direct(32, kWithAlpha), kColours},
      {"32-bit bitfields", Bitfields(32, kWithAlpha, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 124), kColours},
      {"32-bit swapped bitfields",
       Bitfields(32, {{0xFF, 0xFF00, 0xFF0000}, {0xFFFFFF, 0, 0x204080}}, {0xFF, 0xFF00, 0xFF0000, 0}, 40), kColours},
  };
}

TEST(BmpDecoderTest, DecodesEveryVariantToKnownPixels) {
  for (const VariantCase& c : Variants()) {
    std::optional<DecodedImage> image = Decode(BuildBmp(c.layout));
    ASSERT_TRUE(image.has_value()) << c.name;
    EXPECT_EQ(image->width, static_cast<int>(c.expected[0].size())) << c.name;
    EXPECT_EQ(image->height, static_cast<int>(c.expected.size())) << c.name;
    EXPECT_EQ(image->pixels, Flatten(c.expected)) << c.name;
  }
}

// A 4x3 RLE8 picture: a run, an absolute run with padding, a delta that
// skips pixels (left at colour 0), end of line and end of picture.
BmpLayout Rle8Layout() {
  BmpLayout layout;
  layout.width = 4;
  layout.height = 3;
  layout.bitCount = 8;
  layout.compression = 1;
  // Entry 0 is a dark grey and not black, so a skipped pixel left as plain zero instead of colour
  // 0 would show up in the comparison.
  layout.palette = {0x101010, 0x0000FF, 0x00FF00, 0xFF0000};
  // Rows are stored bottom first, so the stream fills the last row of kRle8Expected, then the
  // middle, then the top. The middle row gets three pixels and keeps colour 0 in its fourth; the
  // top row keeps it in its first, which the delta skips.
  layout.pixelData = {
      4, 1,              // bottom row: four of index 1
      0, 0,              // end of line
      0, 3, 2, 3, 2, 0,  // absolute: 2 3 2, padded
      0, 0,              //
      0, 2, 1, 0,        // delta right 1, same row
      3, 3,              // three of index 3
      0, 1,              // end of picture
  };
  return layout;
}

const Rows kRle8Expected = {
    {0x101010, 0xFF0000, 0xFF0000, 0xFF0000},
    {0x00FF00, 0xFF0000, 0x00FF00, 0x101010},
    {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF},
};

BmpLayout Rle4Layout() {
  BmpLayout layout = Rle8Layout();
  layout.bitCount = 4;
  layout.compression = 2;
  // Each data byte carries two indices, high half first: 0x23, 0x20 gives 2, 3, 2 with the last
  // half byte left over. The picture is the same as the 8-bit one, so both share kRle8Expected.
  layout.pixelData = {
      4, 0x11,              // four of index 1
      0, 0,                 //
      0, 3,    0x23, 0x20,  // absolute: 2 3 2, two bytes (already even)
      0, 0,                 //
      0, 2,    1,    0,     // delta right 1
      3, 0x33,              // three of index 3
      0, 1,
  };
  return layout;
}

TEST(BmpDecoderTest, DecodesRunLengthStreams) {
  for (const BmpLayout& layout : {Rle8Layout(), Rle4Layout()}) {
    std::optional<DecodedImage> image = Decode(BuildBmp(layout));
    ASSERT_TRUE(image.has_value()) << layout.bitCount;
    EXPECT_EQ(image->pixels, Flatten(kRle8Expected)) << layout.bitCount;
  }
}

TEST(BmpDecoderTest, RunsPastTheImageAreClipped) {
  BmpLayout layout = Rle8Layout();
  // A run of 255 meets a row of 4: four pixels are drawn and the rest must not spill into the row
  // above. The delta then jumps 255 right and 255 up, so the later runs of indices 2 and 3 land
  // outside the picture.
  layout.pixelData = {255, 1, 0, 2, 255, 255, 255, 2, 0, 0, 255, 3, 0, 0, 255, 3, 0, 0, 255, 3, 0, 1};
  std::optional<DecodedImage> image = Decode(BuildBmp(layout));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->pixels[8], 0x0000FFu);  // bottom row filled by the long run
  EXPECT_EQ(image->pixels[0], 0x101010u);  // delta jumped off the picture
}

TEST(BmpDecoderTest, PaletteIndicesPastTheTableAreBlack) {
  BmpLayout layout = Paletted(8);
  // Only indices 0 and 1 still have an entry; 2 to 5 must give 0 rather than read beyond the table
  // or refuse the file.
  layout.palette.resize(2);
  std::optional<DecodedImage> image = Decode(BuildBmp(layout));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->pixels, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0, 0, 0, 0}));
}

TEST(BmpDecoderTest, TruncatedFilesAreRefused) {
  for (const BmpLayout& layout : {Direct(24, kColours), Paletted(8), Rle8Layout(), Rle4Layout()}) {
    std::vector<uint8_t> file = BuildBmp(layout);
    // A missing final row padding is tolerated; anything shorter is not.
    size_t tolerated = layout.compression == 0 ? file.size() - (layout.bitCount == 24 ? 3 : 1) : file.size();
    // Three 24-bit pixels take 9 bytes and are padded to 12, three 8-bit pixels take 3 and are
    // padded to 4, hence the 3 and 1 taken off above. Run-length files get no such allowance:
    // losing even the last byte must refuse them.
    for (size_t size = 0; size < tolerated; ++size) {
      std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
      EXPECT_FALSE(Decode(cut).has_value()) << layout.bitCount << "-bit cut to " << size;
    }
  }
}

struct MalformedCase {
  const char* name;
  BmpLayout layout;
};

std::vector<MalformedCase> MalformedLayouts() {
  auto with = [](BmpLayout layout, auto change) {
    change(layout);
    return layout;
  };
  // Unchanged, this layout decodes as the 24-bit variant. pixelData keeps its two padded rows, 24
  // bytes, when width or height grows: the 4096 x 4096 case would need 4096 * 12288 bytes, about
  // 50 million, and must be refused for want of them.
  BmpLayout base = Direct(24, kColours);
  return {
      {"100000 x 100000", with(base, [](BmpLayout& s) { s.width = s.height = 100000; })},
      {"wider than the cap", with(base, [](BmpLayout& s) { s.width = 16385; })},
      {"4096 x 4097 pixels", with(base, [](BmpLayout& s) { s.width = 4096, s.height = 4097; })},
      {"zero width", with(base, [](BmpLayout& s) { s.width = 0; })},
      {"zero height", with(base, [](BmpLayout& s) { s.height = 0; })},
      {"negative width", with(base, [](BmpLayout& s) { s.width = -3; })},
      {"unknown header size", with(base, [](BmpLayout& s) { s.infoSize = 20; })},
      {"oversized header", with(base, [](BmpLayout& s) { s.infoSize = 200; })},
      {"JPEG compression", with(base, [](BmpLayout& s) { s.compression = 4; })},
      {"bit fields at 24 bits", with(base, [](BmpLayout& s) { s.compression = 3; })},
      {"RLE8 at 4 bits", with(Rle4Layout(), [](BmpLayout& s) { s.compression = 1; })},
      {"2 bits per pixel", with(base, [](BmpLayout& s) { s.bitCount = 2; })},
      {"RLE size past the file", with(Rle8Layout(), [](BmpLayout& s) { s.imageSize = 1000; })},
      {"big but empty", with(base, [](BmpLayout& s) { s.width = s.height = 4096; })},
  };
}

TEST(BmpDecoderTest, RefusesMalformedHeaders) {
  BmpLayout base = Direct(24, kColours);
  for (const MalformedCase& c : MalformedLayouts()) EXPECT_FALSE(Decode(BuildBmp(c.layout)).has_value()) << c.name;

  std::vector<uint8_t> badMagic = BuildBmp(base);
  badMagic[0] = 'X';
  EXPECT_FALSE(Decode(badMagic).has_value());
  std::vector<uint8_t> offsetPastEnd = BuildBmp(base);
  // Bytes 10 to 13 hold the offset of the pixel data, low byte first. Setting the lower two to
  // 0xFF makes it at least 65535, far beyond this small file.
  offsetPastEnd[10] = 0xFF;
  offsetPastEnd[11] = 0xFF;
  EXPECT_FALSE(Decode(offsetPastEnd).has_value());
  EXPECT_FALSE(DecodeBmp(nullptr, 0).has_value());
}

TEST(BmpDecoderTest, MissingFileIsRefused) {
  std::string reason;
  EXPECT_FALSE(LoadBmpFile("/nonexistent/x.bmp", &reason).has_value());
  EXPECT_EQ(reason, "No such file or directory");
}

// The checker measures pictures from their headers: it must refuse exactly
// the files the decoder refuses, and give the size the decoder gives, also
// when the palette or the pixels lie past the bytes it reads.
TEST(BmpDecoderTest, MeasuringAgreesWithDecoding) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (const VariantCase& c : Variants()) files.emplace_back(c.name, BuildBmp(c.layout));
  for (const MalformedCase& c : MalformedLayouts()) files.emplace_back(c.name, BuildBmp(c.layout));
  // Direct sets 3x2, so the real size has to follow. The 256-entry palette pushes the pixels of
  // wide far from the header, while tall has many pixel bytes and no palette.
  BmpLayout wide = Direct(8, Rows(10, std::vector<uint32_t>(300, 7)));
  wide.width = 300;
  wide.height = 10;
  wide.palette.assign(256, 0x123456);
  BmpLayout tall = Direct(24, Rows(40, std::vector<uint32_t>(40, 0x00FF00)));
  tall.width = tall.height = 40;
  BmpLayout endless = Rle8Layout();
  endless.pixelData = {2, 1, 0};  // a stream that stops inside an escape
  files.emplace_back("RLE stream cut in an escape", BuildBmp(endless));
  for (const BmpLayout& layout : {Direct(24, kColours), Paletted(8), Rle8Layout(), Rle4Layout(), wide, tall}) {
    const std::vector<uint8_t> whole = BuildBmp(layout);
    // Cuts go byte by byte while fewer than 80 bytes are kept or fewer than 80 are missing, and in
    // strides of 97 between, since every cut is written to disk and measured again below. The <=
    // lets in the uncut file.
    for (size_t size = 0; size <= whole.size(); size += size < 80 || whole.size() - size < 80 ? 1 : 97) {
      files.emplace_back(std::to_string(layout.bitCount) + "-bit " + std::to_string(layout.width) + " wide cut to " +
                             std::to_string(size),
                         std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
    }
  }
  const std::filesystem::path dir = MakeScratchDirectory("lirae-measure");
  ASSERT_FALSE(dir.empty());
  for (const auto& [name, bytes] : files) {
    const std::optional<DecodedImage> decoded = Decode(bytes);
    const std::optional<BmpSize> measured = MeasureBmp(bytes.data(), bytes.size());
    WriteFileBytes(dir / "picture.bmp", bytes);
    std::string reason;
    const std::optional<BmpSize> measuredFile = MeasureBmpFile((dir / "picture.bmp").string(), &reason);
    // These come before any dereference: once both measurements agree with the decoder on
    // acceptance, testing decoded alone tells whether the measured sizes exist.
    ASSERT_EQ(measured.has_value(), decoded.has_value()) << name;
    ASSERT_EQ(measuredFile.has_value(), decoded.has_value()) << name;
    if (!decoded) {
      EXPECT_EQ(reason, "not a BMP picture this engine can show, or its pixels are not in the file") << name;
      continue;
    }
    EXPECT_EQ(measured->width, decoded->width) << name;
    EXPECT_EQ(measured->height, decoded->height) << name;
    EXPECT_EQ(measuredFile->width, decoded->width) << name;
    EXPECT_EQ(measuredFile->height, decoded->height) << name;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
