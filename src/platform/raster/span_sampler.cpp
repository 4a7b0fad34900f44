#include "platform/raster/span_sampler.h"

#include <algorithm>
#include <cstring>

#include "platform/raster/pixel_math.h"
#include "platform/raster/span_plan.h"
#include "platform/raster/wide_sample.h"

namespace raster {

namespace {

constexpr int64_t kFixedHalf = 32768;

// Rounds to the nearest integer without a library call.
int64_t Round(double value) { return static_cast<int64_t>(value < 0 ? value - 0.5 : value + 0.5); }

int64_t FloorMod(int64_t value, int64_t modulus) {
  const int64_t r = value % modulus;
  return r < 0 ? r + modulus : r;
}

}  // namespace

// Only what the span will use: a constant diffuse colour and a uniform
// texture need no stepping.
SpanState SpanSampler::StartAt(int x, int y) const {
  const double dx = x - setup_.originX;
  const double dy = y - setup_.originY;
  auto at = [&](int i) { return setup_.value[i] + dx * setup_.stepX[i] + dy * setup_.stepY[i]; };
  SpanState s{};
  // Half a unit added once, so that dropping the fraction rounds.
  for (int i = 0; i < 4 && !setup_.constantDiffuse; ++i) {
    s.colour[i] = static_cast<int32_t>(Round(at(i) * kFixedOne) + kFixedHalf);
    s.colourStep[i] = static_cast<int32_t>(Round(setup_.stepX[i] * kFixedOne));
  }
  if (texture_ && !texture_->uniform) {
    const int64_t width = int64_t{texture_->width} << 16;
    const int64_t height = int64_t{texture_->height} << 16;
    s.s = FloorMod(Round(at(kTexS) * kFixedOne), width);
    s.sStep = FloorMod(Round(setup_.stepX[kTexS] * kFixedOne), width);
    s.t = FloorMod(Round(at(kTexT) * kFixedOne), height);
    s.tStep = FloorMod(Round(setup_.stepX[kTexT] * kFixedOne), height);
  }
  s.depth = Round(at(kDepth) * depthMax_ * kFixedOne) + kFixedHalf;
  s.depthStep = Round(setup_.stepX[kDepth] * depthMax_ * kFixedOne);
  return s;
}

SpanState SpanSampler::DepthAt(int x, int y) const {
  const double dx = x - setup_.originX;
  const double dy = y - setup_.originY;
  SpanState s{};
  s.depth =
      Round((setup_.value[kDepth] + dx * setup_.stepX[kDepth] + dy * setup_.stepY[kDepth]) * depthMax_ * kFixedOne) +
      kFixedHalf;
  s.depthStep = Round(setup_.stepX[kDepth] * depthMax_ * kFixedOne);
  return s;
}

void SpanSampler::Depths(int count, SpanState& state, uint32_t* depth) const {
  const int64_t maxValue = depthMax_;
  for (int i = 0; i < count; ++i) {
    depth[i] = static_cast<uint32_t>(std::clamp<int64_t>(state.depth >> 16, 0, maxValue));
    state.depth += state.depthStep;
  }
}

void SpanSampler::Shade(int count, SpanState& state, uint32_t* colour) const {
  if (!texture_) return ShadeDiffuse(count, state, colour);
  alignas(16) uint32_t texel[kChunk];
  SampleTexture(count, state, texel);
  if (setup_.constantDiffuse && setup_.colour == 0xFFFFFFFFu) {
    std::copy_n(texel, (count + kLanes - 1) / kLanes * kLanes, colour);  // whole vectors, as the texels
    return;
  }
  // White with some alpha over an opaque texture: the texel's colour, the
  // diffuse alpha (255 times a, divided by 255, is a).
  if (setup_.constantDiffuse && (setup_.colour & 0x00FFFFFFu) == 0x00FFFFFFu && texture_->opaque) {
    const U32x4 alpha = Splat(setup_.colour & 0xFF000000u);
    for (int i = 0; i < count; i += kLanes) Store4(colour + i, (Load4(texel + i) & 0x00FFFFFFu) | alpha);
    return;
  }
  ShadeDiffuse(count, state, colour);
  for (int i = 0; i < count; i += kLanes) Store4(colour + i, Modulate(Load4(texel + i), Load4(colour + i)));
}

// Fills whole vectors: the lanes past count are never drawn.
void SpanSampler::ShadeDiffuse(int count, SpanState& state, uint32_t* colour) const {
  const int lanes = (count + kLanes - 1) / kLanes * kLanes;
  if (setup_.constantDiffuse) {
    std::fill_n(colour, lanes, setup_.colour);
    return;
  }
  for (int i = 0; i < count; ++i) {
    uint32_t argb = 0;
    for (int c = 0; c < 4; ++c) {
      argb |= static_cast<uint32_t>(std::clamp(state.colour[c] >> 16, 0, 255)) << (8 * c);
      state.colour[c] += state.colourStep[c];
    }
    colour[i] = argb;
  }
  std::fill(colour + count, colour + lanes, 0u);
}

// Bilinear filtering with wrap addressing: texel centres sit at
// (i + 0.5) / size, and the last texel blends into the first. The four
// texels around each point are gathered first, then mixed four pixels at
// a time.
void SpanSampler::SampleTexture(int count, SpanState& state, uint32_t* texel) const {
  const int lanes = (count + kLanes - 1) / kLanes * kLanes;
  if (texture_->uniform) {
    std::fill_n(texel, lanes, texture_->texels[0]);
    return;
  }
  const int width = texture_->width;
  const int height = texture_->height;
  // Texel coordinates stay below twice the texture size in 16.16, which
  // fits 32 bits for every allowed texture.
  const uint32_t sLimit = static_cast<uint32_t>(width) << 16;
  const uint32_t tLimit = static_cast<uint32_t>(height) << 16;
  uint32_t s = static_cast<uint32_t>(state.s);
  uint32_t t = static_cast<uint32_t>(state.t);
  const uint32_t sStep = static_cast<uint32_t>(state.sStep);
  const uint32_t tStep = static_cast<uint32_t>(state.tStep);
  const uint32_t* texels = texture_->texels.data();
  // Only the lanes past count need clearing: the rest are written below.
  alignas(16) uint32_t corner[4][kChunk];
  alignas(16) uint64_t weightX[kChunk];  // each pixel's weight in all four 16-bit channels
  alignas(16) uint64_t weightY[kChunk];
  for (auto& c : corner) std::fill(c + count, c + lanes, 0u);
  std::fill(weightX + count, weightX + lanes, 0u);
  std::fill(weightY + count, weightY + lanes, 0u);
  constexpr uint64_t kEveryChannel = 0x0001000100010001ull;
  auto rowOf = [&](uint32_t v) { return texels + static_cast<size_t>(v >> 16) * width; };
  auto nextRowOf = [&](uint32_t v) {
    const uint32_t y = (v >> 16) + 1;
    return texels + static_cast<size_t>(y == static_cast<uint32_t>(height) ? 0 : y) * width;
  };
  auto gather = [&](int i, const uint32_t* row0, const uint32_t* row1) {
    const uint32_t x0 = s >> 16;
    const uint32_t x1 = x0 + 1 == static_cast<uint32_t>(width) ? 0 : x0 + 1;
    corner[0][i] = row0[x0];
    corner[1][i] = row0[x1];
    corner[2][i] = row1[x0];
    corner[3][i] = row1[x1];
    weightX[i] = ((s >> 8) & 0xFF) * kEveryChannel;
    s += sStep;
    if (s >= sLimit) s -= sLimit;
  };
  int done = 0;  // texels already made, in whole vectors
  if (tStep == 0) {
    // Texture rows parallel to the screen's: the same two rows all along.
    const uint32_t* row0 = rowOf(t);
    const uint32_t* row1 = nextRowOf(t);
    RowSampling wide{row0, row1, width, s, sStep, sLimit, (t >> 8) & 0xFF};
    done = SampleRowsWide(wide, count, texel);
    s = wide.s;
    for (int i = done; i < count; ++i) gather(i, row0, row1);
    std::fill(weightY + done, weightY + count, ((t >> 8) & 0xFF) * kEveryChannel);
  } else {
    for (int i = 0; i < count; ++i) {
      gather(i, rowOf(t), nextRowOf(t));
      weightY[i] = ((t >> 8) & 0xFF) * kEveryChannel;
      t += tStep;
      if (t >= tLimit) t -= tLimit;
    }
  }
  state.s = s;
  state.t = t;
  if (done == count) return std::fill(texel + count, texel + lanes, 0u);
  auto mix = [](U16x8 a, U16x8 b, U16x8 f) { return (a * (256 - f) + b * f) >> 8; };
  auto weights = [](const uint64_t* w) {
    U16x8 v;
    std::memcpy(&v, w, sizeof(v));
    return v;
  };
  for (int i = done; i < lanes; i += kLanes) {
    const Wide a = Widen(Load4(corner[0] + i));
    const Wide b = Widen(Load4(corner[1] + i));
    const Wide c = Widen(Load4(corner[2] + i));
    const Wide d = Widen(Load4(corner[3] + i));
    const U16x8 fxLo = weights(weightX + i), fxHi = weights(weightX + i + 2);
    const U16x8 fyLo = weights(weightY + i), fyHi = weights(weightY + i + 2);
    Store4(texel + i, Narrow(mix(mix(a.lo, b.lo, fxLo), mix(c.lo, d.lo, fxLo), fyLo),
                             mix(mix(a.hi, b.hi, fxHi), mix(c.hi, d.hi, fxHi), fyHi)));
  }
}

}  // namespace raster
