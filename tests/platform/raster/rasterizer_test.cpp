#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/ddraw/d3d_fixture.h"

namespace {

using RasterTest = D3DTest;

constexpr D3DCOLOR kGrey = 0xFF404040;

// Each pixel's count of draws, read back from ONE/ONE additive drawing of
// 0x40 grey onto black.
std::vector<int> DrawCounts(const std::vector<uint32_t>& pixels) {
  std::vector<int> counts;
  for (uint32_t pixel : pixels) counts.push_back(static_cast<int>(pixel & 0xFF) / 0x40);
  return counts;
}

TEST_F(RasterTest, FullViewportQuadCoversEveryPixelOnce) {
  for (auto [width, height] : {std::pair{16, 16}, std::pair{13, 7}, std::pair{1, 1}}) {
    MakeDevice(width, height, PixelFormatXrgb8888());
    SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
    ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.5f, kGrey)), D3D_OK);
    EXPECT_EQ(DrawCounts(ReadAll(target_)), std::vector<int>(width * height, 1)) << width << "x" << height;
  }
}

TEST_F(RasterTest, TrianglesSharingEdgesNeverDrawAPixelTwice) {
  MakeDevice(16, 16, PixelFormatXrgb8888(), 0);
  SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
  device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  // A fan around an inner point, once off the pixel grid and once exactly
  // on pixel centres (x = -1 + 2 * 5 / 16 is the centre of column 5).
  for (auto [cx, cy] : {std::pair{0.1234f, -0.3141f}, std::pair{-1 + 2 * 5 / 16.0f, 1 - 2 * 9 / 16.0f}}) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    const float ring[][2] = {{-0.9f, -0.8f}, {-0.95f, 0.7f}, {0.2f, 0.93f}, {0.85f, 0.6f}, {0.9f, -0.9f}};
    std::vector<D3DLVERTEX> list;
    for (int i = 0; i < 5; ++i) {
      const auto& a = ring[i];
      const auto& b = ring[(i + 1) % 5];
      list.push_back(Vertex(cx, cy, 0.5f, kGrey));
      list.push_back(Vertex(a[0], a[1], 0.5f, kGrey));
      list.push_back(Vertex(b[0], b[1], 0.5f, kGrey));
    }
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, list.data(), 15, 0), D3D_OK);
    const std::vector<int> counts = DrawCounts(ReadAll(target_));
    int covered = 0;
    for (int count : counts) {
      EXPECT_LE(count, 1);
      covered += count;
    }
    EXPECT_GT(covered, 150);           // the ring covers most of the 256 pixels
    EXPECT_EQ(counts[9 * 16 + 5], 1);  // the shared centre itself
  }
}

TEST_F(RasterTest, PixelCentresOnEdgesFollowTheTopLeftRule) {
  MakeDevice(8, 8, PixelFormatXrgb8888(), 0);
  // Columns 2..5 and rows 1..3: left and top edges through pixel centres
  // take them, right and bottom edges do not.
  const float left = -1 + 2 * 2 / 8.0f, right = -1 + 2 * 6 / 8.0f;
  const float top = 1 - 2 * 1 / 8.0f, bottom = 1 - 2 * 4 / 8.0f;
  ASSERT_EQ(Draw(Quad(left, bottom, right, top, 0.5f, 0xFFFFFFFF)), D3D_OK);
  const std::vector<uint32_t> pixels = ReadAll(target_);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
      EXPECT_EQ(pixels[y * 8 + x], inside ? 0xFFFFFFu : 0u) << x << "," << y;
    }
  }
}

TEST_F(RasterTest, CountsAgreeWithAnEdgeFunctionReference) {
  // Random triangles against a direct evaluation of the fill rule.
  MakeDevice(16, 16, PixelFormatXrgb8888(), 0);
  device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  std::srand(7);
  auto coordinate = [] { return std::round((std::rand() % 2000 / 1000.0f - 1) * 128) / 128; };
  for (int round = 0; round < 40; ++round) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    D3DLVERTEX v[3];
    double px[3], py[3];
    for (int i = 0; i < 3; ++i) {
      v[i] = Vertex(coordinate(), coordinate(), 0.5f, 0xFFFFFFFF);
      px[i] = (1 + v[i].x) * 8;
      py[i] = (1 - v[i].y) * 8;
    }
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, v, 3, 0), D3D_OK);
    const double area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
    const std::vector<uint32_t> pixels = ReadAll(target_);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        bool inside = area != 0;
        for (int e = 0; e < 3 && inside; ++e) {
          const int a = e, b = (e + 1) % 3;
          double w = (px[b] - px[a]) * (y - py[a]) - (py[b] - py[a]) * (x - px[a]);
          if (area < 0) w = -w;
          const double ex = (px[b] - px[a]) * (area < 0 ? -1 : 1), ey = (py[b] - py[a]) * (area < 0 ? -1 : 1);
          const bool topLeft = (ey == 0 && ex > 0) || ey < 0;  // a top edge or a left edge in y-down space
          inside = w > 0 || (w == 0 && topLeft);
        }
        ASSERT_EQ(pixels[y * 16 + x] != 0, inside) << "round " << round << " pixel " << x << "," << y;
      }
    }
  }
}

int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

void ExpectRgbNear(uint32_t pixel, int r, int g, int b, const char* where) {
  EXPECT_NEAR(Channel(pixel, 16), r, 1) << where;
  EXPECT_NEAR(Channel(pixel, 8), g, 1) << where;
  EXPECT_NEAR(Channel(pixel, 0), b, 1) << where;
}

TEST_F(RasterTest, GouraudColourMatchesTheCornersAndBlendsBetween) {
  MakeDevice(9, 9, PixelFormatXrgb8888());
  // A quad from pixel centre 0 to pixel centre 8: corners red (top left),
  // blue (bottom left), green (top right), black (bottom right).
  const float edge = 1 - 2 / 9.0f;
  ASSERT_EQ(Draw(Quad(-1, -edge, edge, 1, 0.5f, {0xFF0000FF, 0xFFFF0000, 0xFF000000, 0xFF00FF00})), D3D_OK);
  const std::vector<uint32_t> pixels = ReadAll(target_);
  EXPECT_EQ(pixels[0], 0xFF0000u);
  ExpectRgbNear(pixels[4 * 9 + 0], 128, 0, 128, "halfway down the left edge");
  ExpectRgbNear(pixels[0 * 9 + 4], 128, 128, 0, "halfway along the top edge");
  ExpectRgbNear(pixels[7 * 9 + 7], 32, 0, 0, "on the diagonal near black");
  EXPECT_EQ(pixels[8 * 9 + 0], 0u);  // the bottom edge's row is left out
}

TEST_F(RasterTest, AlphaTestDropsPixelsBelowTheReference) {
  MakeDevice(4, 4, PixelFormatXrgb8888());
  device_->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, TRUE);
  device_->SetRenderState(D3DRENDERSTATE_ALPHAREF, 8);
  device_->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.5f, 0x07FFFFFF)), D3D_OK);
  for (uint32_t pixel : ReadAll(target_)) ASSERT_EQ(pixel, 0u);
  // Nothing drawn means nothing written to the z-buffer either.
  ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.9f, 0x08FFFFFF)), D3D_OK);
  for (uint32_t pixel : ReadAll(target_)) ASSERT_EQ(pixel, 0x080808u);

  // The same reference against textured alpha that varies per pixel.
  SetTexture(2, 1, {0x07FFFFFF, 0x08FFFFFF});
  device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
  device_->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.5f, 0xFFFFFFFF)), D3D_OK);
  const std::vector<uint32_t> pixels = ReadAll(target_);
  // Texel centres at u = 0.25 and 0.75: pixel 1 samples texel 0 alone and
  // pixel 3 texel 1 alone.
  EXPECT_EQ(pixels[1], 0u);
  EXPECT_EQ(pixels[3], 0xFFFFFFu);
}

struct BlendCase {
  const char* name;
  DWORD source;
  DWORD dest;
  uint32_t onRgb;   // onto 0x4080FF without alpha (its alpha counts as 1.0)
  uint32_t onArgb;  // onto 0x404080FF
};

void PrintTo(const BlendCase& c, std::ostream* out) { *out << c.name; }

// Source colour 0x80FF8000 (alpha 0x80) in every case.
const BlendCase kBlendCases[] = {
    {"SrcZero", D3DBLEND_ZERO, D3DBLEND_ZERO, 0x000000, 0x00000000},
    {"SrcOne", D3DBLEND_ONE, D3DBLEND_ZERO, 0xFF8000, 0x80FF8000},
    {"SrcSrcColor", D3DBLEND_SRCCOLOR, D3DBLEND_ZERO, 0xFF4000, 0x40FF4000},
    {"SrcInvSrcColor", D3DBLEND_INVSRCCOLOR, D3DBLEND_ZERO, 0x004000, 0x40004000},
    {"SrcSrcAlpha", D3DBLEND_SRCALPHA, D3DBLEND_ZERO, 0x804000, 0x40804000},
    {"SrcInvSrcAlpha", D3DBLEND_INVSRCALPHA, D3DBLEND_ZERO, 0x7F4000, 0x407F4000},
    {"SrcDestAlpha", D3DBLEND_DESTALPHA, D3DBLEND_ZERO, 0xFF8000, 0x20402000},
    {"SrcInvDestAlpha", D3DBLEND_INVDESTALPHA, D3DBLEND_ZERO, 0x000000, 0x60BF6000},
    {"SrcDestColor", D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, 0x404000, 0x20404000},
    {"SrcInvDestColor", D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO, 0xBF4000, 0x60BF4000},
    {"DestOne", D3DBLEND_ZERO, D3DBLEND_ONE, 0x4080FF, 0x404080FF},
    {"DestSrcColor", D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 0x404000, 0x20404000},
    {"DestInvSrcColor", D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 0x0040FF, 0x200040FF},
    {"DestSrcAlpha", D3DBLEND_ZERO, D3DBLEND_SRCALPHA, 0x204080, 0x20204080},
    {"DestInvSrcAlpha", D3DBLEND_ZERO, D3DBLEND_INVSRCALPHA, 0x20407F, 0x2020407F},
    {"DestDestAlpha", D3DBLEND_ZERO, D3DBLEND_DESTALPHA, 0x4080FF, 0x10102040},
    {"DestInvDestAlpha", D3DBLEND_ZERO, D3DBLEND_INVDESTALPHA, 0x000000, 0x303060BF},
    {"DestDestColor", D3DBLEND_ZERO, D3DBLEND_DESTCOLOR, 0x1040FF, 0x101040FF},
    {"DestInvDestColor", D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR, 0x304000, 0x30304000},
    {"Translucent", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xA0807F, 0x60A0807F},
    {"AdditiveSaturates", D3DBLEND_ONE, D3DBLEND_ONE, 0xFFFFFF, 0xC0FFFFFF},
    {"DestAlphaInvDestAlpha", D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, 0xFF8000, 0x507080BF},
};

// How the source colour 0x80FF8000 reaches the pixel: one colour, a colour
// interpolated between corners, or white with alpha 0x80 times the texel of
// an opaque texture that is not one colour.
enum class Source { Uniform, Interpolated, Textured };
constexpr Source kSources[] = {Source::Uniform, Source::Interpolated, Source::Textured};

class BlendFactorTest : public D3DTest, public ::testing::WithParamInterface<BlendCase> {
 protected:
  // One pixel at the quad's top-left corner, whose colour it takes exactly.
  uint32_t DrawOnto(const DDPIXELFORMAT& format, uint32_t dest, Source source) {
    MakeDevice(1, 1, format, 0);
    WriteAll(target_, {dest});
    SetBlend(GetParam().source, GetParam().dest);
    if (source == Source::Textured) {
      // The pixel falls half way between the last texel and the first.
      SetTexture(3, 1, {0xFFFF8000, 0xFF123456, 0xFFFF8000});
      EXPECT_EQ(Draw(Quad(-1, -1, 1, 1, 0.5f, 0x80FFFFFF)), D3D_OK);
      return ReadAll(target_)[0];
    }
    const D3DCOLOR other = source == Source::Uniform ? 0x80FF8000 : 0xFF123456;
    EXPECT_EQ(Draw(Quad(-1, -1, 1, 1, 0.5f, {other, 0x80FF8000, other, other})), D3D_OK);
    return ReadAll(target_)[0];
  }
};

TEST_P(BlendFactorTest, OntoTargetWithoutAlpha) {
  for (Source source : kSources) {
    EXPECT_EQ(DrawOnto(PixelFormatXrgb8888(), 0x4080FF, source), GetParam().onRgb) << static_cast<int>(source);
  }
}

TEST_P(BlendFactorTest, OntoTargetWithAlpha) {
  for (Source source : kSources) {
    EXPECT_EQ(DrawOnto(PixelFormatArgb8888(), 0x404080FF, source), GetParam().onArgb) << static_cast<int>(source);
  }
}

INSTANTIATE_TEST_SUITE_P(Factors, BlendFactorTest, ::testing::ValuesIn(kBlendCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RasterTest, BlendsIntoSixteenBitTargets) {
  MakeDevice(2, 2, PixelFormatRgb565(), 16);
  Fill(target_, 0x001F);  // blue
  SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.5f, 0x80FF0000)), D3D_OK);
  for (uint32_t pixel : ReadAll(target_)) {
    uint8_t r, g, b;
    UnpackRgb(PixelFormatRgb565(), pixel, &r, &g, &b);
    EXPECT_NEAR(r, 128, 8);
    EXPECT_EQ(g, 0);
    EXPECT_NEAR(b, 127, 8);
  }
}

TEST_F(RasterTest, DepthTestKeepsTheNearerAndEqualAndWritesDepth) {
  MakeDevice(2, 1, PixelFormatXrgb8888(), 16);
  ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.5f, 0xFF0000FF)), D3D_OK);
  EXPECT_EQ(ReadAll(zBuffer_), (std::vector<uint32_t>{0x8000, 0x8000}));
  ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.7f, 0xFFFF0000)), D3D_OK);  // behind: hidden
  EXPECT_EQ(ReadAll(target_), (std::vector<uint32_t>{0x0000FF, 0x0000FF}));
  ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.5f, 0xFF00FF00)), D3D_OK);  // equal: drawn
  EXPECT_EQ(ReadAll(target_), (std::vector<uint32_t>{0x00FF00, 0x00FF00}));
  ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.25f, 0xFFFFFFFF)), D3D_OK);  // nearer: drawn, depth follows
  EXPECT_EQ(ReadAll(zBuffer_), (std::vector<uint32_t>{0x4000, 0x4000}));
  device_->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
  ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.9f, 0xFF000000)), D3D_OK);  // no test, no write
  EXPECT_EQ(ReadAll(target_), (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(ReadAll(zBuffer_), (std::vector<uint32_t>{0x4000, 0x4000}));
}

TEST_F(RasterTest, DepthFollowsTheSlopeAcrossTheTriangle) {
  MakeDevice(4, 1, PixelFormatXrgb8888(), 24);
  // z from 0 on the left to 1 on the right edge; an upright wall at 0.5
  // drawn first hides the right half.
  ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.5f, 0xFF0000FF)), D3D_OK);
  auto ramp = Quad(-1, -1, 1, 1, 0.0f, 0xFFFF0000);
  ramp[2].z = ramp[3].z = 1.0f;
  ASSERT_EQ(Draw(ramp), D3D_OK);
  EXPECT_EQ(ReadAll(target_), (std::vector<uint32_t>{0xFF0000, 0xFF0000, 0xFF0000, 0x0000FF}));
}

TEST_F(RasterTest, BilinearFilteringBetweenTexelsWithWrap) {
  MakeDevice(4, 4, PixelFormatXrgb8888(), 0);
  SetTexture(2, 2,
             {0xFF000000, 0xFFFFFFFF,    //
              0xFF0000FF, 0xFFFF0000});  // black white / blue red
  ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.5f, 0xFFFFFFFF)), D3D_OK);
  const std::vector<uint32_t> p = ReadAll(target_);
  // Pixel centre x samples texel coordinate x / 2 - 0.5: columns 1 and 3
  // hit texel centres, columns 0 and 2 fall halfway (column 0 wraps round
  // to the last texel). Rows likewise.
  EXPECT_EQ(p[1 * 4 + 1], 0x000000u);
  EXPECT_EQ(p[1 * 4 + 3], 0xFFFFFFu);
  EXPECT_EQ(p[3 * 4 + 1], 0x0000FFu);
  EXPECT_EQ(p[3 * 4 + 3], 0xFF0000u);
  ExpectRgbNear(p[1 * 4 + 2], 128, 128, 128, "between black and white");
  ExpectRgbNear(p[1 * 4 + 0], 128, 128, 128, "wrapped between white and black");
  ExpectRgbNear(p[2 * 4 + 1], 0, 0, 128, "between black and blue");
  ExpectRgbNear(p[2 * 4 + 2], 128, 64, 128, "between all four");
}

// A texture of varied opaque texels.
std::vector<uint32_t> VariedTexels(int count) {
  std::vector<uint32_t> texels;
  for (uint32_t i = 0; i < static_cast<uint32_t>(count); ++i) texels.push_back(0xFF000000u | ((i * 0x9E3779B1u) >> 8));
  return texels;
}

// The filter's exact rounding at pixel (x, y) of a full-viewport quad
// width pixels wide and 4 high over a texture 2 high: across each texel
// row (a * (256 - f) + b * f) >> 8, then down alike; alpha 255.
uint32_t ExactFilter(const std::vector<uint32_t>& texels, int texWidth, int width, int x, int y) {
  constexpr int kTexHeight = 2;
  auto mix = [](uint32_t a, uint32_t b, uint32_t f, int shift) {
    return (((a >> shift) & 0xFF) * (256 - f) + ((b >> shift) & 0xFF) * f) >> 8;
  };
  // Texel coordinate x * texWidth / width - 0.5 (pixel centres on whole
  // coordinates) in eighths, and likewise down.
  const int s8 = 8 * x * texWidth / width - 4, t8 = 4 * y - 4;
  const int x0 = ((s8 >> 3) % texWidth + texWidth) % texWidth, y0 = ((t8 >> 3) + kTexHeight) % kTexHeight;
  const uint32_t fx = static_cast<uint32_t>(s8 & 7) * 32, fy = static_cast<uint32_t>(t8 & 7) * 32;
  const uint32_t* row0 = &texels[static_cast<size_t>(y0) * texWidth];
  const uint32_t* row1 = &texels[static_cast<size_t>((y0 + 1) % kTexHeight) * texWidth];
  const int x1 = (x0 + 1) % texWidth;
  uint32_t filtered = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    filtered |= mix(mix(row0[x0], row0[x1], fx, shift), mix(row1[x0], row1[x1], fx, shift), fy, 0) << shift;
  }
  return filtered;
}

// Every pixel of rows long enough for the eight-at-a-time sampler and a
// tail beyond it, with wrap round both edges, holds the filter's exact
// rounding. The sizes put every sample point exactly on a 16.16 step and
// cover a picture shrunk (as the opening's), enlarged and a narrow one
// that wraps within a few points.
TEST_F(RasterTest, BilinearFilteringIsExactAlongWholeRows) {
  struct Sizes {
    int width, texWidth;
  };
  constexpr int kHeight = 4, kTexHeight = 2;
  for (const Sizes sizes : {Sizes{36, 54}, Sizes{64, 40}, Sizes{36, 9}}) {
    const int width = sizes.width, texWidth = sizes.texWidth;
    MakeDevice(width, kHeight, PixelFormatXrgb8888(), 0);
    const std::vector<uint32_t> texels = VariedTexels(texWidth * kTexHeight);
    SetTexture(texWidth, kTexHeight, texels);
    ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.5f, 0xFFFFFFFF)), D3D_OK);
    const std::vector<uint32_t> p = ReadAll(target_);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < width; ++x) {
        EXPECT_EQ(p[static_cast<size_t>(y) * width + x], ExactFilter(texels, texWidth, width, x, y) & 0xFFFFFFu)
            << width << " from " << texWidth << ": " << x << "," << y;
      }
    }
  }
}

// A filtered picture blended as it is drawn, as the opening's fading
// pictures are: each pixel the exact filter's texel, its alpha the
// diffuse one, blended channel by channel (x * f / 255 rounded, the sum
// saturated) over a target with alpha and one without (whose alpha counts
// as 255 and is not kept).
TEST_F(RasterTest, FilteredPicturesBlendExactlyAsTheyAreDrawn) {
  struct Case {
    D3DCOLOR diffuse;
    DWORD source, dest;
  };
  constexpr int kWidth = 36, kTexWidth = 54, kHeight = 4;
  const std::vector<uint32_t> texels = VariedTexels(kTexWidth * 2);
  std::vector<uint32_t> ground;
  for (uint32_t i = 0; i < kWidth * kHeight; ++i) ground.push_back(i * 0x6F4A3B29u);
  auto div255 = [](uint32_t x) { return (x + 128) * 257 >> 16; };
  for (const Case c :
       {Case{0x8EFFFFFF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, Case{0xFFFFFFFF, D3DBLEND_ONE, D3DBLEND_ONE}}) {
    for (const bool withAlpha : {true, false}) {
      MakeDevice(kWidth, kHeight, withAlpha ? PixelFormatArgb8888() : PixelFormatXrgb8888(), 0);
      WriteAll(target_, ground);
      SetTexture(kTexWidth, 2, texels);
      SetBlend(c.source, c.dest);
      ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.5f, c.diffuse)), D3D_OK);
      const std::vector<uint32_t> p = ReadAll(target_);
      const uint32_t alpha = c.diffuse >> 24;
      auto factor = [&](DWORD blend) {
        return blend == D3DBLEND_ONE ? 255 : blend == D3DBLEND_SRCALPHA ? alpha : 255 - alpha;
      };
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const size_t at = static_cast<size_t>(y) * kWidth + x;
          const uint32_t source = (ExactFilter(texels, kTexWidth, kWidth, x, y) & 0xFFFFFFu) | alpha << 24;
          const uint32_t dest = withAlpha ? ground[at] : ground[at] | 0xFF000000u;
          uint32_t expected = 0;
          for (int shift = 0; shift < (withAlpha ? 32 : 24); shift += 8) {
            const uint32_t sum = div255(((source >> shift) & 0xFF) * factor(c.source)) +
                                 div255(((dest >> shift) & 0xFF) * factor(c.dest));
            expected |= std::min(sum, 255u) << shift;
          }
          EXPECT_EQ(p[at], expected) << std::hex << c.diffuse << " alpha " << withAlpha << ": " << std::dec << x << ","
                                     << y;
        }
      }
    }
  }
}

TEST_F(RasterTest, TextureIsModulatedByDiffuseInColourAndAlpha) {
  MakeDevice(2, 2, PixelFormatArgb8888(), 0);
  SetTexture(1, 1, {0xFF80C0FF});
  ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.5f, 0x80FF8040)), D3D_OK);
  for (uint32_t pixel : ReadAll(target_)) EXPECT_EQ(pixel, 0x80806040u);
  // Without a texture the diffuse colour is drawn alone.
  ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
  ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.5f, 0x80FF8040)), D3D_OK);
  for (uint32_t pixel : ReadAll(target_)) EXPECT_EQ(pixel, 0x80FF8040u);
}

TEST_F(RasterTest, PerspectiveDivideAndViewportMapping) {
  MakeDevice(8, 8, PixelFormatXrgb8888(), 0);
  // w = 2 halves the square; a viewport on the right half squeezes it.
  D3DMATRIX halve = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2};
  ASSERT_EQ(device_->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &halve), D3D_OK);
  ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.5f, 0xFFFFFFFF)), D3D_OK);
  D3DVIEWPORT7 right{4, 0, 4, 8, 0, 1};
  ASSERT_EQ(device_->SetViewport(&right), D3D_OK);
  ASSERT_EQ(Draw(Quad(-1, -1, 1, 1, 0.5f, 0xFF0000FF)), D3D_OK);
  const std::vector<uint32_t> p = ReadAll(target_);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      uint32_t expected = 0;
      if (x >= 2 && x < 6 && y >= 2 && y < 6) expected = 0xFFFFFF;
      if (x >= 5 && x < 7 && y >= 2 && y < 6) expected = 0x0000FF;
      EXPECT_EQ(p[y * 8 + x], expected) << x << "," << y;
    }
  }
}

TEST_F(RasterTest, CounterClockwiseTrianglesAreCulledByDefault) {
  MakeDevice(4, 4, PixelFormatXrgb8888(), 0);
  auto mirrored = Quad(1, -1, -1, 1, 0.5f, 0xFFFFFFFF);  // left and right swapped
  ASSERT_EQ(Draw(mirrored), D3D_OK);
  for (uint32_t pixel : ReadAll(target_)) ASSERT_EQ(pixel, 0u);
  device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  ASSERT_EQ(Draw(mirrored), D3D_OK);
  for (uint32_t pixel : ReadAll(target_)) ASSERT_EQ(pixel, 0xFFFFFFu);
}

TEST_F(RasterTest, ClipsAtTheNearPlaneAndFarOffScreen) {
  MakeDevice(8, 8, PixelFormatXrgb8888(), 0);
  SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
  // Left half in front of the near plane (z < 0) is cut away.
  auto crossing = Quad(-1, -1, 1, 1, 0.5f, kGrey);
  crossing[0].z = crossing[1].z = -0.5f;
  crossing[2].z = crossing[3].z = 1.5f;  // and beyond the far plane on the right
  ASSERT_EQ(Draw(crossing), D3D_OK);
  std::vector<int> counts = DrawCounts(ReadAll(target_));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(counts[y * 8 + x], (x >= 2 && x < 6) ? 1 : 0) << x << "," << y;
  }
  // A huge square far past the screen edges still covers each pixel once.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  ASSERT_EQ(Draw(Quad(-1e6f, -3e5f, 2e6f, 1e7f, 0.5f, kGrey)), D3D_OK);
  EXPECT_EQ(DrawCounts(ReadAll(target_)), std::vector<int>(64, 1));
}

}  // namespace
