// The blend kernels of each vector width give the per-channel formula's
// pixels exactly, for any factors and pixels, in place or from one row
// into another, in whole groups and in the masked tail, and never touch a
// pixel past the row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/raster/wide_blend_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

namespace {

constexpr uint32_t kGuard = 0xDEADBEEF;
// Empty, tails alone, whole groups of eight and sixteen with tails, a
// frame's row and an odd row.
constexpr int kCounts[] = {0, 1, 7, 8, 9, 15, 16, 17, 31, 263, 640};

uint32_t Channel(uint32_t pixel, int c) { return (pixel >> (8 * c)) & 0xFF; }
uint32_t Div255(uint32_t x) { return (x + 128) * 257 >> 16; }

// The channel's lane: even pixels take lanes 0 to 3, odd ones 4 to 7.
int Lane(int x, int c) { return (x % 2) * 4 + c; }

uint32_t ConstantPixel(const ConstantBlend& b, uint32_t pixel, int x) {
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    const int k = Lane(x, c);
    uint32_t value;
    if (b.add) {
      value = std::min<uint32_t>(255, Channel(pixel | b.alphaFill, c) + b.share[k]);
    } else {
      const uint32_t dest = Channel(pixel | (b.keep >> 24 ? b.alphaFill : 0), c);
      value = std::min<uint32_t>(255, Div255(dest * b.factor[k]) + b.share[k]);
    }
    out |= value << (8 * c);
  }
  return out & b.keep;
}

uint32_t FixedPixel(const FixedBlend& b, uint32_t pixel, uint32_t source, int x) {
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    const int k = Lane(x, c);
    const uint32_t value =
        Div255(Channel(source, c) * b.sourceFactor[k]) + Div255(Channel(pixel | b.alphaFill, c) * b.destFactor[k]);
    out |= std::min<uint32_t>(255, value) << (8 * c);
  }
  return out & b.keep;
}

using ConstantKernel = void (*)(uint32_t*, int, const ConstantBlend&);
using FadeCopyKernel = void (*)(const uint32_t*, uint32_t*, int, const ConstantBlend&);
using FixedKernel = void (*)(uint32_t*, const uint32_t*, int, const FixedBlend&);

struct Width {
  const char* name;
  bool available;
  ConstantKernel constant;
  FixedKernel fixed;
  FadeCopyKernel fadeCopy;
};

std::vector<Width> Widths() {
  return {{"256-bit", HasWideVectors(), BlendConstantAvx2, BlendFixedAvx2, FadeCopyAvx2},
          {"512-bit", HasWiderVectors(), BlendConstantAvx512, BlendFixedAvx512, FadeCopyAvx512}};
}

std::vector<uint32_t> RandomPixels(std::mt19937& random, int count) {
  std::vector<uint32_t> pixels(static_cast<size_t>(count));
  for (uint32_t& pixel : pixels) pixel = static_cast<uint32_t>(random());
  return pixels;
}

// The row with a guard pixel after it.
std::vector<uint32_t> Guarded(const std::vector<uint32_t>& row) {
  std::vector<uint32_t> guarded = row;
  guarded.push_back(kGuard);
  return guarded;
}

// Black at half (the game's fade-in), white at 32 (the opening's), alpha
// 0 and 255, an additive glow, a target that keeps its alpha, and factors
// drawn at random.
std::vector<ConstantBlend> ConstantCases(std::mt19937& random) {
  auto uniform = [](uint16_t share, uint16_t factor, bool add, uint32_t keep) {
    ConstantBlend b{};
    std::fill(std::begin(b.share), std::end(b.share), share);
    std::fill(std::begin(b.factor), std::end(b.factor), factor);
    b.alphaFill = 0xFF000000;
    b.keep = keep;
    b.add = add;
    return b;
  };
  std::vector<ConstantBlend> cases = {uniform(0, 128, false, 0x00FFFFFF),  uniform(32, 223, false, 0x00FFFFFF),
                                      uniform(0, 255, false, 0x00FFFFFF),  uniform(255, 0, false, 0x00FFFFFF),
                                      uniform(200, 255, true, 0x00FFFFFF), uniform(90, 165, false, 0xFFFFFFFF)};
  for (int i = 0; i < 8; ++i) {
    ConstantBlend b{};
    for (int k = 0; k < 8; ++k) {
      b.factor[k] = static_cast<uint16_t>(random() % 256);
      b.share[k] = static_cast<uint16_t>(i == 0 ? 0 : random() % 256);
    }
    b.alphaFill = i % 2 ? 0xFF000000 : 0;
    b.keep = i % 3 ? 0x00FFFFFF : 0xFFFFFFFF;
    b.add = i % 4 == 3;
    cases.push_back(b);
  }
  return cases;
}

TEST(WideBlend, ConstantBlendsGiveTheFormulasPixelsAtEveryWidth) {
  std::mt19937 random(27);
  const std::vector<ConstantBlend> cases = ConstantCases(random);
  for (const Width& width : Widths()) {
    if (!width.available) continue;
    for (size_t c = 0; c < cases.size(); ++c) {
      for (int count : kCounts) {
        const std::vector<uint32_t> row = RandomPixels(random, count);
        std::vector<uint32_t> pixels = Guarded(row);
        width.constant(pixels.data(), count, cases[c]);
        // The same from the row into another.
        std::vector<uint32_t> copied = Guarded(RandomPixels(random, count));
        width.fadeCopy(row.data(), copied.data(), count, cases[c]);
        for (int x = 0; x < count; ++x) {
          ASSERT_EQ(pixels[x], ConstantPixel(cases[c], row[x], x))
              << width.name << ", case " << c << ", " << count << " pixels, pixel " << x;
          ASSERT_EQ(copied[x], pixels[x]) << width.name << ", case " << c << ", " << count << " pixels, pixel " << x;
        }
        EXPECT_EQ(pixels[count], kGuard) << width.name << ", case " << c << ", " << count << " pixels";
        EXPECT_EQ(copied[count], kGuard) << width.name << ", case " << c << ", " << count << " pixels";
      }
    }
  }
}

TEST(WideBlend, FixedBlendsGiveTheFormulasPixelsAtEveryWidth) {
  std::mt19937 random(72);
  for (const Width& width : Widths()) {
    if (!width.available) continue;
    for (int c = 0; c < 8; ++c) {
      FixedBlend b{};
      for (int k = 0; k < 8; ++k) {
        // Alpha 0 and 255 first, then at random.
        const uint16_t alpha = c == 0 ? 0 : c == 1 ? 255 : static_cast<uint16_t>(random() % 256);
        b.sourceFactor[k] = alpha;
        b.destFactor[k] = static_cast<uint16_t>(c < 4 ? 255 - alpha : random() % 256);
      }
      b.alphaFill = c % 2 ? 0xFF000000 : 0;
      b.keep = c % 3 ? 0x00FFFFFF : 0xFFFFFFFF;
      for (int count : kCounts) {
        const std::vector<uint32_t> row = RandomPixels(random, count);
        const std::vector<uint32_t> source = RandomPixels(random, count);
        std::vector<uint32_t> pixels = Guarded(row);
        width.fixed(pixels.data(), source.data(), count, b);
        for (int x = 0; x < count; ++x) {
          ASSERT_EQ(pixels[x], FixedPixel(b, row[x], source[x], x))
              << width.name << ", case " << c << ", " << count << " pixels, pixel " << x;
        }
        EXPECT_EQ(pixels[count], kGuard) << width.name << ", case " << c << ", " << count << " pixels";
      }
    }
  }
}

}  // namespace

#endif
