/*
 * Checks that LoadImageA, LoadIconA and the resource table lookup find the right picture, or none.
 * Tests write small bitmaps through the fixture and load them with one helper for files and one
 * for resources; where both could answer, the colour of the first pixel tells which did.
 * FirstPixelAndDelete uses up the handle it is given. Tests that need resource 103 skip when the
 * table lacks it.
 */
#include <gtest/gtest.h>

#include "platform/gdi/gdi_internal.h"
#include "platform/win32/icon_resource.h"
#include "platform/win32/resource_table.h"
#include "support/bmp_builder.h"
#include "support/game_path_fixture.h"

namespace {

using LoadImageTest = GameDirTest;

// Every pixel has the same colour, so the first loaded pixel is that colour whichever row the file
// stores first.
std::vector<uint8_t> TinyBmp(uint32_t colour, int width = 2, int height = 1) {
  BmpLayout layout;
  layout.width = width;
  layout.height = height;
  layout.pixelData =
      PackRows(std::vector<std::vector<uint32_t>>(height, std::vector<uint32_t>(width, colour)), 24, false);
  return BuildBmp(layout);
}

// Zero width and height without LR_DEFAULTSIZE keep the picture's own size.
HBITMAP LoadFile(const char* name) {
  return static_cast<HBITMAP>(LoadImageA(nullptr, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE));
}

// Without LR_LOADFROMFILE the name is looked up among the resources of the given module.
HBITMAP LoadResource(const char* name) {
  return static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

// The first pixel of a loaded bitmap, which it then deletes; ~0 when none.
uint32_t FirstPixelAndDelete(HBITMAP bitmap) {
  BITMAP info{};
  if (bitmap == nullptr || GetObjectA(bitmap, sizeof info, &info) == 0) return ~0u;
  // Read before DeleteObject, which ends the life of the pixels. ~0 cannot be mistaken for a test
  // colour, as those have a zero top byte.
  uint32_t pixel = *static_cast<const uint32_t*>(info.bmBits);
  DeleteObject(bitmap);
  return pixel;
}

TEST_F(LoadImageTest, LoadsFilesByWindowsNames) {
  WriteFile("Data/YR.BMP", TinyBmp(0x804020, 3, 2));
  HBITMAP bitmap = LoadFile("data\\yr.bmp");
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  ASSERT_NE(GetObjectA(bitmap, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmHeight, 2);
  // Comes last, since it deletes the bitmap that the size checks use.
  EXPECT_EQ(FirstPixelAndDelete(bitmap), 0x804020u);
}

TEST_F(LoadImageTest, BadFilesAreMissingBitmaps) {
  std::vector<uint8_t> good = TinyBmp(0xFFFFFF, 8, 8);
  WriteFile("data/half.bmp", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2));
  BmpLayout huge;
  // 100000 x 100000 is 10^10 pixels, more than 32 bits can count, so a wrapped size must not pass
  // for a small one.
  huge.width = huge.height = 100000;
  huge.pixelData = {1, 2, 3, 4};
  WriteFile("data/huge.bmp", BuildBmp(huge));
  WriteFile("data/text.bmp", "not a bitmap");
  // A good bitmap, so the ".." names and the absolute path can fail only for where they point.
  WriteFile("inside.bmp", good);
  for (const char* name : {"data\\half.bmp", "data\\huge.bmp", "data\\text.bmp", "data\\none.bmp", "data",
                           "..\\inside.bmp", "data\\..\\..\\inside.bmp"}) {
    EXPECT_EQ(LoadFile(name), nullptr) << name;
  }
  std::string absolute = (Root() / "inside.bmp").string();
  EXPECT_EQ(LoadFile(absolute.c_str()), nullptr);
  // A number carried in a pointer, not the address of a string, so it must not be read as a file
  // name.
  EXPECT_EQ(LoadFile(MAKEINTRESOURCEA(103)), nullptr);
  EXPECT_EQ(LoadImageA(nullptr, "inside.bmp", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(LoadImageA(nullptr, nullptr, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST_F(LoadImageTest, ResourcesNeverFallBackToFiles) {
  WriteFile("data/only_a_file.bmp", TinyBmp(0xFFFFFF));
  EXPECT_EQ(LoadResource("data\\only_a_file.bmp"), nullptr);
  WriteFile("103.bmp", TinyBmp(0x0000FF));
  // Resources belong to the executable's module only.
  EXPECT_EQ(LoadImageA(nullptr, "103.bmp", IMAGE_BITMAP, 0, 0, 0), nullptr);
  EXPECT_EQ(GetModuleHandleA("other.dll"), nullptr);
}

TEST_F(LoadImageTest, ResourceComesBeforeAFileOfTheSameName) {
  if (FindResourceEntry(g_resourceTable, MAKEINTRESOURCEA(103)) == nullptr) GTEST_SKIP() << "no icon resource";
  // Now both the file and the resource answer to this name, and the colour marks the file.
  WriteFile("103.bmp", TinyBmp(0x0000FE));
  uint32_t fromResource = FirstPixelAndDelete(LoadResource("103.BMP"));
  EXPECT_NE(fromResource, ~0u);
  EXPECT_NE(fromResource, 0x0000FEu);
  EXPECT_EQ(fromResource, FirstPixelAndDelete(LoadResource(MAKEINTRESOURCEA(103))));
  EXPECT_EQ(FirstPixelAndDelete(LoadFile("103.bmp")), 0x0000FEu);
}

TEST(ResourceTableTest, FindsNamesInAnyCaseAndSlashAndNumbers) {
  const unsigned char bytes[] = {1};
  // A null name ends the table; a last field of 0 marks an entry without a number.
  const ResourceEntry table[] = {{"103.bmp", bytes, 1, 103},
                                 {"data/x.bmp", bytes, 1, 0},
                                 {"Data/Sub/Y.bmp", bytes, 1, 0},
                                 {nullptr, nullptr, 0, 0}};
  EXPECT_EQ(FindResourceEntry(table, MAKEINTRESOURCEA(103)), &table[0]);
  EXPECT_EQ(FindResourceEntry(table, "103.BMP"), &table[0]);
  EXPECT_EQ(FindResourceEntry(table, "DATA\\X.BMP"), &table[1]);
  EXPECT_EQ(FindResourceEntry(table, "data/sub\\y.bmp"), &table[2]);
  // A name without its extension is no match.
  EXPECT_EQ(FindResourceEntry(table, "data\\x"), nullptr);
  EXPECT_EQ(FindResourceEntry(table, MAKEINTRESOURCEA(104)), nullptr);
  // MAKEINTRESOURCEA(0) is null as well, and must not match the entries whose number is 0.
  EXPECT_EQ(FindResourceEntry(table, nullptr), nullptr);
}

TEST(LoadIconTest, IconPixelsWithGreenTransparent) {
  if (FindResourceEntry(g_resourceTable, MAKEINTRESOURCEA(103)) == nullptr) GTEST_SKIP() << "no icon resource";
  HINSTANCE module = GetModuleHandleA(nullptr);
  HICON icon = LoadIconA(module, MAKEINTRESOURCEA(103));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCEA(103)), icon);  // shared, like loaded icons
  HBITMAP bitmap = LoadResource(MAKEINTRESOURCEA(103));
  BITMAP info{};
  ASSERT_NE(GetObjectA(bitmap, sizeof info, &info), 0);
  ASSERT_EQ(icon->width, info.bmWidth);
  ASSERT_EQ(icon->height, info.bmHeight);
  const auto* rgb = static_cast<const uint32_t*>(info.bmBits);
  for (size_t i = 0; i < icon->argb.size(); ++i) {
    // Pure green becomes 0, alpha included; any other colour becomes opaque, as 0x102030 turns
    // into 0xFF102030.
    EXPECT_EQ(icon->argb[i], rgb[i] == 0x00FF00 ? 0u : (rgb[i] | 0xFF000000u)) << i;
  }
  DeleteObject(bitmap);
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(103)), nullptr);
  EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCEA(999)), nullptr);
}

}  // namespace
