// The wide bilinear filters of each vector width give the per-channel
// formula's texels exactly: near and far points, columns that wrap or reach
// the row's last texel, odd counts, and rows of alpha 0 and 255.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/raster/wide_blend_kernels.h"
#include "platform/raster/wide_sample_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

namespace {

constexpr uint32_t kGuard = 0xDEADBEEF;

uint32_t Mix(uint32_t a, uint32_t b, uint32_t f) { return (a * (256 - f) + b * f) >> 8; }

// Each point's four texels mixed across, then down; the last texel of a
// row blends into the first.
std::vector<uint32_t> Expected(const RowSampling& r, int count) {
  std::vector<uint32_t> texels;
  uint32_t s = r.s;
  for (int i = 0; i < count; ++i) {
    const uint32_t x0 = s >> 16, x1 = x0 + 1 == static_cast<uint32_t>(r.width) ? 0 : x0 + 1;
    const uint32_t fx = (s >> 8) & 0xFF;
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
      auto channel = [c](uint32_t pixel) { return (pixel >> (8 * c)) & 0xFF; };
      const uint32_t upper = Mix(channel(r.row0[x0]), channel(r.row0[x1]), fx);
      const uint32_t lower = Mix(channel(r.row1[x0]), channel(r.row1[x1]), fx);
      out |= Mix(upper, lower, r.weightY) << (8 * c);
    }
    texels.push_back(out);
    s += r.sStep;
    if (s >= r.sLimit) s -= r.sLimit;
  }
  return texels;
}

struct Case {
  const char* name;
  int width;
  double start;  // texel column of the first point
  double step;   // texels a pixel
  int count;
  uint32_t weightY;
};

// The opening's shrink, enlarging, points too far apart for one window,
// steps that wrap round the row, a start at the row's last texel and near
// its end, odd counts and the clamp's weights.
constexpr Case kCases[] = {
    {"shrunk by 1.7", 512, 3.3, 1.7, 300, 77},      {"shrunk, odd count", 512, 0, 1.7, 37, 0},
    {"enlarged", 256, 10.9, 0.37, 129, 255},        {"far apart", 512, 1.5, 2.9, 64, 128},
    {"wrapping", 64, 50.25, 1.3, 100, 200},         {"from the last texel", 64, 63.5, 0.5, 48, 1},
    {"reaching the end", 512, 470.0, 1.7, 40, 254}, {"narrow texture", 16, 2.0, 0.9, 33, 64},
    {"one texel a pixel", 128, 0.0, 1.0, 128, 99},  {"step near a whole row", 32, 1.0, 31.9, 24, 33},
};

struct Texture {
  std::vector<uint32_t> row0, row1;
};

// Random texels with runs of alpha 0 and 255 and of black and white.
Texture RandomTexture(std::mt19937& random, int width) {
  Texture t;
  for (auto* row : {&t.row0, &t.row1}) {
    for (int x = 0; x < width; ++x) {
      uint32_t texel = static_cast<uint32_t>(random());
      if (x % 7 == 0) texel &= 0x00FFFFFF;
      if (x % 11 == 0) texel |= 0xFF000000;
      if (x % 13 == 0) texel = random() % 2 ? 0xFFFFFFFF : 0;
      row->push_back(texel);
    }
  }
  return t;
}

using Kernel = int (*)(RowSampling&, int, uint32_t*);

TEST(WideSample, EveryWidthGivesTheFormulasTexels) {
  std::mt19937 random(27);
  const struct {
    const char* name;
    bool available;
    Kernel kernel;
    bool wholeGroups;  // whether it leaves the last few points
  } widths[] = {{"256-bit", HasWideVectors(), SampleRowsAvx2, true},
                {"widest", HasWideVectors(), SampleRowsWide, !HasWiderVectors()}};
  for (const Case& c : kCases) {
    const Texture texture = RandomTexture(random, c.width);
    const uint32_t sLimit = static_cast<uint32_t>(c.width) << 16;
    const RowSampling start{texture.row0.data(),
                            texture.row1.data(),
                            c.width,
                            static_cast<uint32_t>(c.start * 65536),
                            static_cast<uint32_t>(c.step * 65536) % sLimit,
                            sLimit,
                            c.weightY};
    const std::vector<uint32_t> expected = Expected(start, c.count);
    for (const auto& width : widths) {
      if (!width.available) continue;
      RowSampling sampling = start;
      std::vector<uint32_t> texel(static_cast<size_t>(c.count) + 1, kGuard);
      const int done = width.kernel(sampling, c.count, texel.data());
      if (width.wholeGroups) {
        EXPECT_EQ(done, c.count / 8 * 8) << c.name << ", " << width.name;
      }
      EXPECT_TRUE(done == c.count || done % 8 == 0) << c.name << ", " << width.name << ": " << done;
      for (int i = 0; i < done; ++i)
        ASSERT_EQ(texel[i], expected[i]) << c.name << ", " << width.name << ", point " << i;
      for (size_t i = static_cast<size_t>(done); i < texel.size(); ++i) EXPECT_EQ(texel[i], kGuard) << c.name;
      // Sampling goes on from the first point not done.
      const RowSampling after = [&] {
        RowSampling next = start;
        for (int i = 0; i < done; ++i) next.s = (next.s + next.sStep) % sLimit;
        return next;
      }();
      EXPECT_EQ(sampling.s, after.s) << c.name << ", " << width.name;
    }
  }
}

// The 512-bit filter takes the near points of a shrink or an enlarging,
// the last few too, up to the row's last texel but one, and stops short of
// a group too far apart or one whose columns wrap.
TEST(WideSample, SixteenAtATimeTakesOnlyNearGroups) {
  if (!HasWiderVectors()) GTEST_SKIP() << "no 512-bit vectors";
  std::mt19937 random(28);
  const struct {
    Case c;
    int done;
  } cases[] = {{{"shrunk by 1.7", 512, 3.3, 1.7, 64, 77}, 64},
               {{"shrunk, odd count", 512, 0, 1.7, 37, 0}, 37},
               {{"enlarged", 256, 10.9, 0.37, 40, 5}, 40},
               {{"to the last texel but one", 512, 480.0, 1.7, 18, 9}, 18},
               {{"a texel short of a row's last", 32, 0.0, 1.0, 31, 200}, 31},
               {{"far apart", 512, 1.5, 2.9, 64, 128}, 0},
               {{"reaching the end", 512, 470.0, 1.7, 40, 254}, 16},
               {{"wrapping", 64, 50.25, 1.3, 48, 200}, 0}};
  for (const auto& [c, done] : cases) {
    const Texture texture = RandomTexture(random, c.width);
    const uint32_t sLimit = static_cast<uint32_t>(c.width) << 16;
    RowSampling sampling{texture.row0.data(),
                         texture.row1.data(),
                         c.width,
                         static_cast<uint32_t>(c.start * 65536),
                         static_cast<uint32_t>(c.step * 65536),
                         sLimit,
                         c.weightY};
    const std::vector<uint32_t> expected = Expected(sampling, c.count);
    std::vector<uint32_t> texel(static_cast<size_t>(c.count), kGuard);
    ASSERT_EQ(SampleNearRowsAvx512(sampling, c.count, texel.data()), done) << c.name;
    for (int i = 0; i < done; ++i) ASSERT_EQ(texel[i], expected[i]) << c.name << ", point " << i;
  }
}

}  // namespace

#endif
