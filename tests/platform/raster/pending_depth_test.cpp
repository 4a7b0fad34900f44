// A cleared or evenly drawn z-buffer is kept as one value until its memory
// is needed: what is drawn and what is read back must be as if every
// depth had been written at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/ddraw/d3d_fixture.h"

namespace {

using PendingDepthTest = D3DTest;

constexpr D3DCOLOR kAddGrey = 0xFF404040;
constexpr uint32_t kFar = 0xFFFFFFFF;  // 1.0 in 32 bits
constexpr uint32_t kHalf = 0x80000000;
// z arrives as a float: within its precision of the exact depth.
constexpr double kDepthTolerance = 1e-6 * kFar;

// 8x4 target, 32-bit z cleared to 1.0, ONE/ONE blending of grey: each
// pixel's blue byte counts its draws.
class CountingTest : public PendingDepthTest {
 protected:
  void SetUp() override {
    PendingDepthTest::SetUp();
    MakeDevice(8, 4, PixelFormatXrgb8888(), 32);
    SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
  }
  std::vector<int> Counts() {
    std::vector<int> counts;
    for (uint32_t pixel : ReadAll(target_)) counts.push_back(static_cast<int>(pixel & 0xFF) / 0x40);
    return counts;
  }
};

TEST_F(CountingTest, ClearReadsBackEverywhere) {
  EXPECT_EQ(ReadAll(zBuffer_), std::vector<uint32_t>(32, kFar));
  D3DRECT corner{0, 0, 2, 1};
  ASSERT_EQ(device_->Clear(1, &corner, D3DCLEAR_ZBUFFER, 0, 0.0f, 0), D3D_OK);
  std::vector<uint32_t> expected(32, kFar);
  expected[0] = expected[1] = 0;
  EXPECT_EQ(ReadAll(zBuffer_), expected);
}

TEST_F(CountingTest, WholeScreenQuadsTestAndWriteAsOne) {
  ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.5f, kAddGrey)), D3D_OK);
  ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.7f, kAddGrey)), D3D_OK);  // behind: hidden
  ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.5f, kAddGrey)), D3D_OK);  // equal: drawn
  EXPECT_EQ(Counts(), std::vector<int>(32, 2));
  const std::vector<uint32_t> depths = ReadAll(zBuffer_);
  for (uint32_t depth : depths) EXPECT_NEAR(static_cast<double>(depth), kHalf, kDepthTolerance);
  EXPECT_EQ(depths, std::vector<uint32_t>(32, depths[0]));
}

// The left half is written at 0.5, the rest keeps 1.0: a quad at 0.7 then
// shows only on the right, and the depths read back per pixel.
TEST_F(CountingTest, PartCoverageWritesItsPixelsAlone) {
  ASSERT_EQ(Draw(Quad(-1, -1, 0, 1, 0.5f, kAddGrey)), D3D_OK);
  ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.7f, kAddGrey)), D3D_OK);
  const std::vector<int> counts = Counts();
  const std::vector<uint32_t> depths = ReadAll(zBuffer_);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(counts[y * 8 + x], 1) << x << "," << y;
      EXPECT_NEAR(static_cast<double>(depths[y * 8 + x]), x < 4 ? 0.5 * kFar : 0.7 * kFar, kDepthTolerance)
          << x << "," << y;
    }
  }
}

// Two quads in one call over the same pixels: the second meets the depth
// the first wrote, not the cleared one.
TEST_F(CountingTest, OverlapWithinOneCallMeetsTheNewDepth) {
  device_->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESS);
  const auto quad = Quad(-1, -1, 1, 1, 0.5f, kAddGrey);
  const D3DLVERTEX list[12] = {quad[0], quad[1], quad[2], quad[2], quad[1], quad[3],
                               quad[0], quad[1], quad[2], quad[2], quad[1], quad[3]};
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, const_cast<D3DLVERTEX*>(list), 12, 0), D3D_OK);
  EXPECT_EQ(Counts(), std::vector<int>(32, 1));
}

// The depth drawn lasts from one draw to the next, as a picture and then a
// fade over the whole screen in front of it: the fade passes everywhere,
// and a quad behind the fade is then hidden everywhere.
TEST_F(CountingTest, DepthsLastFromDrawToDraw) {
  ASSERT_EQ(Draw(Quad(-1, -1, 0, 1, 0.5f, kAddGrey)), D3D_OK);
  ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.3f, kAddGrey)), D3D_OK);
  ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.4f, kAddGrey)), D3D_OK);
  const std::vector<int> counts = Counts();
  for (int i = 0; i < 32; ++i) EXPECT_EQ(counts[i], i % 8 < 4 ? 2 : 1) << i;
  for (uint32_t depth : ReadAll(zBuffer_)) EXPECT_NEAR(static_cast<double>(depth), 0.3 * kFar, kDepthTolerance);
}

// More stretches of their own depth in a row than are kept: the memory is
// written out and every column reads back its own depth.
TEST_F(CountingTest, ManyStretchesInARowReadBackColumnByColumn) {
  const int columns[] = {0, 2, 4, 6, 1};  // the fifth joins no neighbour of its depth
  for (int i = 0; i < 5; ++i) {
    const float left = -1.0f + 0.25f * static_cast<float>(columns[i]);
    ASSERT_EQ(Draw(Quad(left, -1, left + 0.25f, 1, 0.1f * static_cast<float>(i + 1), kAddGrey)), D3D_OK);
  }
  const std::vector<uint32_t> depths = ReadAll(zBuffer_);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      double expected = kFar;
      for (int i = 0; i < 5; ++i) expected = columns[i] == x ? 0.1 * (i + 1) * kFar : expected;
      EXPECT_NEAR(static_cast<double>(depths[y * 8 + x]), expected, kDepthTolerance) << x << "," << y;
    }
  }
  const std::vector<int> counts = Counts();
  for (int i = 0; i < 32; ++i) EXPECT_EQ(counts[i], std::count(std::begin(columns), std::end(columns), i % 8)) << i;
}

// A slanted quad needs the memory itself; its depths follow the slope.
TEST_F(CountingTest, VaryingDepthWritesTheClearFirst) {
  auto ramp = Quad(-1, -1, 0, 1, 0.0f, kAddGrey);
  ramp[2].z = ramp[3].z = 0.5f;
  ASSERT_EQ(Draw(ramp), D3D_OK);
  const std::vector<uint32_t> depths = ReadAll(zBuffer_);
  EXPECT_LT(depths[0], depths[3]);
  EXPECT_EQ(depths[4], kFar);
  EXPECT_EQ(depths[31], kFar);
}

}  // namespace
