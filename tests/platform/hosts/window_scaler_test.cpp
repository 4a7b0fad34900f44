/*
 * Checks the arithmetic of enlarging an image to a window on small pixel arrays in memory, with no
 * window opened. The filter test builds a striped square with Strokes, scales it, and reads single
 * rows or columns back with Line to compare with worked-out greys. The other tests give literal
 * pixels or sizes to the in-place enlargement, the change detection, the placement and the filter
 * names, so they share no state and run in any order.
 */
#include "platform/hosts/window_scaler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using testing::ElementsAreArray;

// Multiplying by 0x010101 copies the value into all three colour bytes, so 96 becomes 0x606060.
// The value must stay within 0 to 255, or it carries into the next channel.
uint32_t Grey(int value) { return 0x010101u * static_cast<uint32_t>(value); }

// A square image whose every row is row (vertical strokes), or whose
// every column is (horizontal strokes) when turned.
std::vector<uint32_t> Strokes(const std::vector<int>& row, bool turned) {
  const size_t n = row.size();
  std::vector<uint32_t> image(n * n);
  for (size_t y = 0; y < n; ++y) {
    for (size_t x = 0; x < n; ++x) image[y * n + x] = Grey(row[turned ? y : x]);
  }
  return image;
}

// Reads one row, or one column when turned. The low byte is enough because the images compared are
// grey.
std::vector<int> Line(const std::vector<uint32_t>& image, int size, int index, bool turned) {
  std::vector<int> line;
  for (int i = 0; i < size; ++i)
    line.push_back(static_cast<int>(image[turned ? i * size + index : index * size + i] & 0xFF));
  return line;
}

TEST(WindowScalerTest, EnlargesByEachFilterAsTheReferenceSays) {
  // Linear samples at pixel centres: for 5 to 8, pixel 1 lies at 1.5 * 5/8 - 0.5 = 0.4375, giving
  // 112. Nearest takes the source pixel at i * 5/8 rounded down, so pixel 3 reads source 1. In the
  // 3 to 7 linear row, 37 and 145 are what weights rounded to 1/256 give; exact weights would give
  // 36 and 146.
  const struct {
    ScaleFilter filter;
    std::vector<int> source;
    int size;
    std::vector<int> expected;
  } cases[] = {
      // 1.6x: doubled, then brought down linearly: both strokes keep a
      // solid middle and the same weight (383); linear blurs them, nearest
      // makes one wider than the other.
      {ScaleFilter::kSharp, {0, 255, 0, 255, 0}, 8, {0, 96, 255, 32, 32, 255, 96, 0}},
      {ScaleFilter::kLinear, {0, 255, 0, 255, 0}, 8, {0, 112, 239, 80, 80, 239, 112, 0}},
      {ScaleFilter::kNearest, {0, 255, 0, 0, 255}, 8, {0, 0, 255, 255, 0, 0, 0, 255}},
      // 2.33x: tripled first, so the stroke keeps a solid middle.
      {ScaleFilter::kSharp, {0, 255, 0}, 7, {0, 0, 182, 255, 182, 0, 0}},
      {ScaleFilter::kLinear, {0, 255, 0}, 7, {0, 37, 145, 255, 145, 37, 0}},
      // Whole enlargements: sharp is nearest neighbour.
      {ScaleFilter::kSharp, {10, 200}, 6, {10, 10, 10, 200, 200, 200}},
  };
  for (const auto& c : cases) {
    for (bool turned : {false, true}) {
      SCOPED_TRACE(testing::Message() << "filter " << static_cast<int>(c.filter) << " to " << c.size
                                      << (turned ? " turned" : ""));
      const int n = static_cast<int>(c.source.size());
      const std::vector<uint32_t> source = Strokes(c.source, turned);
      // Filled with a nonzero top byte, so the check after scaling proves that byte is written as
      // zero.
      std::vector<uint32_t> target(static_cast<size_t>(c.size * c.size), 0xDEADBEEF);
      ScaleImage(c.filter, ImageView{source.data(), n, n, n}, ImageTarget{target.data(), c.size, c.size, c.size});
      for (int i = 0; i < c.size; ++i) EXPECT_THAT(Line(target, c.size, i, turned), ElementsAreArray(c.expected));
      EXPECT_EQ(target[0] & 0xFF000000u, 0u);
    }
  }
}

// The middle pixel lies halfway between red and blue: each channel is 127.5, rounded up to 0x80.
TEST(WindowScalerTest, ChannelsMixApart) {
  const uint32_t source[] = {0x00FF0000, 0x000000FF};
  uint32_t target[3] = {};
  ScaleImage(ScaleFilter::kLinear, ImageView{source, 2, 1, 2}, ImageTarget{target, 3, 1, 3});
  EXPECT_THAT(target, testing::ElementsAre(0x00FF0000u, 0x00800080u, 0x000000FFu));
}

// The area is in source pixels: column 1 lands doubled in target columns 2 and 3, while columns 0
// and 1 keep their zeros.
TEST(WindowScalerTest, EnlargesOneAreaInPlace) {
  const uint32_t source[] = {1, 2, 3, 4};  // 2x2
  std::vector<uint32_t> target(16, 0);
  EnlargeArea(ImageView{source, 2, 2, 2}, PixelArea{1, 0, 1, 2}, 2, ImageTarget{target.data(), 4, 4, 4});
  EXPECT_THAT(target, ElementsAreArray<uint32_t>({0, 0, 2, 2, 0, 0, 2, 2, 0, 0, 4, 4, 0, 0, 4, 4}));
}

TEST(WindowScalerTest, ChangedAreasAreBandsOfRowsWithTheirChangedColumns) {
  std::vector<uint32_t> before(16, 7);
  std::vector<uint32_t> after = before;
  const ImageView a{before.data(), 4, 4, 4};
  // The view points into the vector's memory, so the writes below show through it.
  const ImageView b{after.data(), 4, 4, 4};
  EXPECT_TRUE(ChangedAreas(a, b).empty());
  after[0 * 4 + 1] = 1;
  after[0 * 4 + 3] = 1;
  after[2 * 4 + 2] = 1;
  after[3 * 4 + 0] = 1;
  // Row 0 changes at columns 1 and 3, so its band spans the unchanged column 2 as well. Unchanged
  // row 1 ends that band; rows 2 and 3 touch and merge, covering columns 0 to 2.
  const std::vector<PixelArea> areas = ChangedAreas(a, b);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(std::vector<int>({areas[0].x, areas[0].y, areas[0].width, areas[0].height}),
            std::vector<int>({1, 0, 3, 1}));
  EXPECT_EQ(std::vector<int>({areas[1].x, areas[1].y, areas[1].width, areas[1].height}),
            std::vector<int>({0, 2, 3, 2}));
}

// The smaller of the two ratios decides: 1920x1080 allows 3 and 2.25, so the client is 1440x1080
// with 240 pixels left at each side. Factor 0 means plain pixel repetition won't do, which holds
// for linear even at exactly twice the size.
TEST(WindowScalerTest, PlacesTheClientCentredAndSaysWhetherItsEnlargementIsWhole) {
  const struct {
    int width, height;
    ScaleFilter filter;
    std::vector<int> expected;  // x, y, width, height, factor
  } cases[] = {
      {640, 480, ScaleFilter::kSharp, {0, 0, 640, 480, 1}},
      {1280, 960, ScaleFilter::kSharp, {0, 0, 1280, 960, 2}},
      {1280, 960, ScaleFilter::kLinear, {0, 0, 1280, 960, 0}},
      {1280, 1024, ScaleFilter::kNearest, {0, 32, 1280, 960, 2}},
      {1024, 768, ScaleFilter::kSharp, {0, 0, 1024, 768, 0}},
      {1920, 1080, ScaleFilter::kSharp, {240, 0, 1440, 1080, 0}},
  };
  for (const auto& c : cases) {
    const WindowPlacement placed = PlaceClient(640, 480, c.width, c.height, c.filter);
    EXPECT_EQ(std::vector<int>({placed.area.x, placed.area.y, placed.area.width, placed.area.height, placed.factor}),
              c.expected)
        << c.width << "x" << c.height;
  }
}

TEST(WindowScalerTest, TheLargestFittingScaleIsAtLeastOne) {
  EXPECT_EQ(LargestFittingScale(640, 480, 1024, 768), 1);
  EXPECT_EQ(LargestFittingScale(640, 480, 1920, 1040), 2);
  EXPECT_EQ(LargestFittingScale(640, 480, 3840, 2160), 4);
  // Too small even for the unscaled client, yet the answer stays 1 and not 0.
  EXPECT_EQ(LargestFittingScale(640, 480, 600, 400), 1);
}

TEST(WindowScalerTest, FilterNames) {
  ScaleFilter filter = ScaleFilter::kSharp;
  EXPECT_TRUE(ParseScaleFilter("nearest", &filter));
  EXPECT_EQ(filter, ScaleFilter::kNearest);
  EXPECT_TRUE(ParseScaleFilter("linear", &filter));
  EXPECT_EQ(filter, ScaleFilter::kLinear);
  // Names match by case, and a refused name leaves the earlier filter in place.
  EXPECT_FALSE(ParseScaleFilter("Sharp", &filter));
  EXPECT_EQ(filter, ScaleFilter::kLinear);
}

}  // namespace
