// One colour blended over a whole row takes the widest vectors the
// processor has: every destination value must come out as the exact
// per-channel formula says, in the wide groups and in the row's tail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ddraw/d3d_fixture.h"

namespace {

using ConstantBlendTest = D3DTest;

constexpr int kWidth = 263;  // groups of eight and of four, and a tail

uint32_t Channel(uint32_t pixel, int i) { return (pixel >> (8 * i)) & 0xFF; }
uint32_t Div255(uint32_t x) { return static_cast<uint32_t>(std::lround(x / 255.0)); }

struct BlendCase {
  DWORD destFactor;
  D3DCOLOR colour;
};

TEST_F(ConstantBlendTest, EveryDestinationValueBlendsExactly) {
  const BlendCase cases[] = {{D3DBLEND_INVSRCALPHA, 0x80000000},
                             {D3DBLEND_INVSRCALPHA, 0x5A30C0F0},
                             {D3DBLEND_INVSRCALPHA, 0xFFFFFFFF},
                             {D3DBLEND_ONE, 0x80FFFFFF},
                             {D3DBLEND_ONE, 0x2A103050}};
  std::vector<uint32_t> dest(kWidth);
  for (int x = 0; x < kWidth; ++x) dest[x] = (x & 0xFF) | ((x * 7 & 0xFF) << 8) | ((x * 13 & 0xFF) << 16);
  for (const BlendCase& c : cases) {
    MakeDevice(kWidth, 1, PixelFormatXrgb8888());
    SetBlend(D3DBLEND_SRCALPHA, c.destFactor);
    WriteAll(target_, dest);
    ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.5f, c.colour)), D3D_OK);
    const std::vector<uint32_t> result = ReadAll(target_);
    const uint32_t alpha = c.colour >> 24;
    for (int x = 0; x < kWidth; ++x) {
      uint32_t expected = 0;
      for (int i = 0; i < 3; ++i) {
        const uint32_t share = Div255(Channel(c.colour, i) * alpha);
        const uint32_t kept =
            c.destFactor == D3DBLEND_ONE ? Channel(dest[x], i) : Div255(Channel(dest[x], i) * (255 - alpha));
        expected |= std::min<uint32_t>(255, share + kept) << (8 * i);
      }
      ASSERT_EQ(result[x], expected) << "pixel " << x << ", colour " << std::hex << c.colour;
    }
  }
}

}  // namespace
