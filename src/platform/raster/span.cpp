#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <type_traits>

#include "platform/d3d.h"
#include "platform/raster/pending_depth.h"
#include "platform/raster/pixel_math.h"
#include "platform/raster/span.h"
#include "platform/raster/wide_blend.h"
#include "platform/raster/wide_sample.h"

using namespace raster;

namespace {

constexpr int kChunk = 128;  // pixels shaded together; a multiple of the vector width
constexpr int kLanes = 4;    // pixels per vector
constexpr double kFixedOne = 65536.0;
constexpr int64_t kFixedHalf = 32768;

// Rounds to the nearest integer without a library call.
int64_t Round(double value) { return static_cast<int64_t>(value < 0 ? value - 0.5 : value + 0.5); }

int64_t FloorMod(int64_t value, int64_t modulus) {
  const int64_t r = value % modulus;
  return r < 0 ? r + modulus : r;
}

bool IsPlain32(const DDPIXELFORMAT& f) {
  return f.dwRGBBitCount == 32 && f.dwRBitMask == 0xFF0000 && f.dwGBitMask == 0xFF00 && f.dwBBitMask == 0xFF &&
         (!(f.dwFlags & DDPF_ALPHAPIXELS) || f.dwRGBAlphaBitMask == 0xFF000000u);
}

}  // namespace

bool RasterCompare(DWORD func, uint32_t value, uint32_t reference) {
  return ComparisonRecipe(func).Pass(Splat(value), Splat(reference))[0] != 0;
}

uint32_t ModulateColour(uint32_t a, uint32_t b) { return Modulate(Splat(a), Splat(b))[0]; }

// Attribute values at the current pixel in 16.16 fixed point, and their
// steps per pixel.
struct SpanState {
  int32_t colour[4];
  int32_t colourStep[4];
  int64_t s, sStep, t, tStep;  // texel coordinates, wrapped into the texture
  int64_t depth, depthStep;    // z-buffer value
};

namespace {

// Everything the group functions read, copied into a local before a span
// so that the compiler knows pixel stores cannot change it.
struct Plan {
  bool plain32 = false;  // 8-bit channels at the usual places: no codec needed
  int colourBytes = 4;
  const PixelCodec* codec = nullptr;
  U32x4 destAlphaFill{};  // alpha 255 for targets without alpha, which count as opaque
  U32x4 destKeep{};       // the bits such a target keeps
  bool depthTest = false;
  bool depthWrite = false;
  int depthBytes = 0;
  ComparisonRecipe depthFunc;
  bool alphaTest = false;  // per pixel; a single colour was tested once for the whole triangle
  ComparisonRecipe alphaFunc;
  U32x4 alphaRef{};
  bool blend = false;
  FactorRecipe sourceFactor;
  FactorRecipe destFactor;
  // One colour and factors that ignore the destination: the source's share
  // and the destination's factor are fixed.
  bool constantBlend = false;
  U16x8 constantShare{};
  U16x8 constantFactor{};
  // The destination kept whole (factor ONE): the blend is a saturating
  // add of the source's share, given here as a pixel.
  bool addShare = false;
  U32x4 sharePixels{};
  ConstantBlend wideBlend{};  // the same for eight pixels at a time
  // Factors that read neither the destination nor the source's colour,
  // over a source of one alpha: both factors are fixed.
  bool fixedFactors = false;
  U16x8 fixedSourceFactor{};
  U16x8 fixedDestFactor{};
  // The same eight pixels at a time, where nothing else is asked per pixel.
  bool wideFixed = false;
  FixedBlend wideFixedBlend{};
};

// Up to four pixels of a row: x is the first, n how many.
struct Group {
  uint8_t* colourRow;
  uint8_t* depthRow;
  int x;
  int n;
};

// plain32 is a constant wherever these are inlined.
LIRAE_HOT U32x4 LoadColour(bool plain32, const Plan& plan, const Group& group) {
  const int bytes = plain32 ? 4 : plan.colourBytes;
  const uint8_t* at = group.colourRow + static_cast<ptrdiff_t>(group.x) * bytes;
  if (plain32 && group.n == kLanes) return Load4(reinterpret_cast<const uint32_t*>(at)) | plan.destAlphaFill;
  U32x4 value{};
  for (int i = 0; i < group.n; ++i) {
    const uint32_t raw = LoadPixelValue(at + i * bytes, bytes);
    value[i] = plain32 ? raw : plan.codec->ToArgb(raw);
  }
  return value | plan.destAlphaFill;
}

LIRAE_HOT void StoreColour(bool plain32, const Plan& plan, const Group& group, U32x4 value) {
  const int bytes = plain32 ? 4 : plan.colourBytes;
  uint8_t* at = group.colourRow + static_cast<ptrdiff_t>(group.x) * bytes;
  if (plain32) {
    value &= plan.destKeep;
    if (group.n == kLanes) return Store4(reinterpret_cast<uint32_t*>(at), value);
    for (int i = 0; i < group.n; ++i) StorePixelValue(at + i * 4, 4, value[i]);
    return;
  }
  for (int i = 0; i < group.n; ++i) StorePixelValue(at + i * bytes, bytes, plan.codec->FromArgb(value[i]));
}

// knownBytes is a constant wherever these are inlined; 0 when unknown.
LIRAE_HOT U32x4 LoadDepth(int knownBytes, const Plan& plan, const Group& group) {
  const int bytes = knownBytes ? knownBytes : plan.depthBytes;
  const uint8_t* at = group.depthRow + static_cast<ptrdiff_t>(group.x) * bytes;
  if (bytes == 4 && group.n == kLanes) return Load4(reinterpret_cast<const uint32_t*>(at));
  U32x4 value{};
  for (int i = 0; i < group.n; ++i) value[i] = LoadPixelValue(at + i * bytes, bytes);
  return value;
}

LIRAE_HOT void StoreDepth(int knownBytes, const Plan& plan, const Group& group, U32x4 value) {
  const int bytes = knownBytes ? knownBytes : plan.depthBytes;
  uint8_t* at = group.depthRow + static_cast<ptrdiff_t>(group.x) * bytes;
  if (bytes == 4 && group.n == kLanes) return Store4(reinterpret_cast<uint32_t*>(at), value);
  for (int i = 0; i < group.n; ++i) StorePixelValue(at + i * bytes, bytes, value[i]);
}

LIRAE_HOT U32x4 BlendConstant(const Plan& plan, U32x4 dest) {
  const Wide d = Widen(dest);
  return NarrowSaturated(plan.constantShare + Div255(d.lo * plan.constantFactor),
                         plan.constantShare + Div255(d.hi * plan.constantFactor));
}

LIRAE_HOT U32x4 BlendVarying(const Plan& plan, U32x4 source, U32x4 dest) {
  auto half = [&](U16x8 s, U16x8 d) {
    const U16x8 sAlpha = AlphaOf(s);
    const U16x8 dAlpha = AlphaOf(d);
    return Div255(s * plan.sourceFactor.For(s, sAlpha, d, dAlpha)) +
           Div255(d * plan.destFactor.For(s, sAlpha, d, dAlpha));
  };
  const Wide s = Widen(source);
  const Wide d = Widen(dest);
  return NarrowSaturated(half(s.lo, d.lo), half(s.hi, d.hi));
}

// As BlendVarying, with the factors it would find.
LIRAE_HOT U32x4 BlendFixed(const Plan& plan, U32x4 source, U32x4 dest) {
  const Wide s = Widen(source);
  const Wide d = Widen(dest);
  return NarrowSaturated(Div255(s.lo * plan.fixedSourceFactor) + Div255(d.lo * plan.fixedDestFactor),
                         Div255(s.hi * plan.fixedSourceFactor) + Div255(d.hi * plan.fixedDestFactor));
}

// How a row of stored depths meets one incoming depth.
struct RowDepths {
  bool allPass;
  bool allEqual;  // writing the depth would change nothing
};

// Rows the depth was written to before usually hold just that depth: one
// quick look settles them.
bool AllEqual(const uint32_t* stored, int count, uint32_t depth) {
  const U32x4 value = Splat(depth);
  int i = 0;
  for (; i + 4 * kLanes <= count; i += 4 * kLanes) {
    const U32x4 differ = (Load4(stored + i) ^ value) | (Load4(stored + i + 4) ^ value) |
                         (Load4(stored + i + 8) ^ value) | (Load4(stored + i + 12) ^ value);
    if ((differ[0] | differ[1] | differ[2] | differ[3]) != 0) return false;
  }
  for (; i < count; ++i) {
    if (stored[i] != depth) return false;
  }
  return true;
}

RowDepths CompareRow(const ComparisonRecipe& func, const uint32_t* stored, int count, uint32_t depth) {
  const U32x4 value = Splat(depth);
  if (AllEqual(stored, count, depth)) return RowDepths{func.Pass(value, value)[0] != 0, true};
  U32x4 failed{};
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) failed |= ~func.Pass(value, Load4(stored + i));
  for (; i < count; ++i) failed[0] |= ~func.Pass(value, Splat(stored[i]))[0];
  return RowDepths{(failed[0] | failed[1] | failed[2] | failed[3]) == 0, false};
}

void FillRow(uint32_t* row, int count, uint32_t value) {
  const U32x4 values = Splat(value);
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) Store4(row + i, values);
  for (; i < count; ++i) row[i] = value;
}

// Blends a row four pixels at a time, the last group through a copy.
template <class Blend>
LIRAE_HOT void BlendRow(uint32_t* pixels, int count, Blend blend) {
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) Store4(pixels + i, blend(Load4(pixels + i)));
  if (i == count) return;
  alignas(16) uint32_t tail[kLanes] = {};
  std::copy(pixels + i, pixels + count, tail);
  Store4(tail, blend(Load4(tail)));
  std::copy_n(tail, count - i, pixels + i);
}

// One colour along a row of a plain 32-bit target, in whole vectors.
void DrawConstantColour(const Plan& plan, uint32_t* pixels, int count, uint32_t colour) {
  if (!plan.blend) {
    FillRow(pixels, count, colour & plan.destKeep[0]);
    return;
  }
  if (BlendConstantWide(pixels, count, plan.wideBlend)) return;
  if (plan.addShare) {
    BlendRow(pixels, count, [&](U32x4 dest) LIRAE_HOT_LAMBDA {
      return AddSaturated(dest | plan.destAlphaFill, plan.sharePixels) & plan.destKeep;
    });
  } else {
    BlendRow(pixels, count, [&](U32x4 dest) LIRAE_HOT_LAMBDA {
      return BlendConstant(plan, dest | plan.destAlphaFill) & plan.destKeep;
    });
  }
}

// One colour at one depth along a row, as most full-screen fades are: the
// depth test settled for the whole row, then the colour without per-pixel
// masks. False, with nothing drawn, when some pixel fails the test.
bool DrawConstantRow(const Plan& plan, uint8_t* colourRow, uint8_t* depthRow, int left, int right,
                     uint32_t colour, uint32_t depth) {
  const int count = right - left;
  if (plan.depthTest) {
    if (plan.depthBytes != 4) return false;
    uint32_t* stored = reinterpret_cast<uint32_t*>(depthRow) + left;
    const RowDepths depths = CompareRow(plan.depthFunc, stored, count, depth);
    if (!depths.allPass) return false;
    if (plan.depthWrite && !depths.allEqual) FillRow(stored, count, depth);
  }
  DrawConstantColour(plan, reinterpret_cast<uint32_t*>(colourRow) + left, count, colour);
  return true;
}

enum class BlendKind { None, Constant, Fixed, Varying };
// No depth test; a 32-bit z-buffer tested and written; any other z-buffer
// (width and writing read from the plan).
enum class DepthKind { None, Wide, Other };

// The choices that decide the work per group, fixed at compile time so
// that each combination gets a loop without tests.
template <bool Plain32, DepthKind Depth, bool AlphaTest, BlendKind Kind>
struct Mode {};

// Depth test, alpha test, depth write, blend and write of one group.
template <bool Plain32, DepthKind Depth, bool AlphaTest, BlendKind Kind>
LIRAE_HOT void Draw(Mode<Plain32, Depth, AlphaTest, Kind>, const Plan& plan, const Group& group, U32x4 source,
                    U32x4 depth) {
  constexpr bool depthTest = Depth != DepthKind::None;
  constexpr int depthBytes = Depth == DepthKind::Wide ? 4 : 0;  // 0: as the plan says
  U32x4 mask = FirstLanes(group.n);
  U32x4 stored{};
  if constexpr (depthTest) {
    stored = LoadDepth(depthBytes, plan, group);
    mask &= plan.depthFunc.Pass(depth, stored);
  }
  if constexpr (AlphaTest) mask &= plan.alphaFunc.Pass(source >> 24, plan.alphaRef);
  // Both loads before either store: the z-buffer and the target usually
  // share their offsets within a page, and a store in between would make
  // the processor wait for it.
  const U32x4 dest = LoadColour(Plain32, plan, group);
  if (Depth == DepthKind::Wide || (depthTest && plan.depthWrite)) {
    StoreDepth(depthBytes, plan, group, Select(mask, depth, stored));
  }
  U32x4 result = source;
  if constexpr (Kind == BlendKind::Constant) result = BlendConstant(plan, dest);
  if constexpr (Kind == BlendKind::Fixed) result = BlendFixed(plan, source, dest);
  if constexpr (Kind == BlendKind::Varying) result = BlendVarying(plan, source, dest);
  StoreColour(Plain32, plan, group, Select(mask, result, dest));
}

// Up to kChunk pixels of a row with their shaded colours and depths, or
// one colour and one depth for all of them.
struct Run {
  uint8_t* colourRow;
  uint8_t* depthRow;
  int x;
  int count;
  const uint32_t* colours;  // null: colour for every pixel
  const uint32_t* depths;   // null: depth for every pixel
  U32x4 colour;
  U32x4 depth;
};

// Plan and run are restricted: the compiler may then keep them in
// registers across the pixel stores, which could otherwise alias anything.
template <class M>
void DrawRun(M mode, const Plan& __restrict plan, const Run& __restrict run) {
  auto draw = [&](int i, int n) LIRAE_HOT_LAMBDA {
    Draw(mode, plan, Group{run.colourRow, run.depthRow, run.x + i, n},
         run.colours ? Load4(run.colours + i) : run.colour, run.depths ? Load4(run.depths + i) : run.depth);
  };
  // Whole groups with a constant size, then the rest.
  int i = 0;
  for (; i + kLanes <= run.count; i += kLanes) draw(i, kLanes);
  if (i < run.count) draw(i, run.count - i);
}

// Calls body with the Mode for the plan.
template <class Body>
void WithMode(const Plan& plan, Body&& body) {
  auto kind = [&](auto plain, auto depth, auto alpha) {
    constexpr bool p = decltype(plain)::value, a = decltype(alpha)::value;
    constexpr DepthKind d = decltype(depth)::value;
    if (plan.constantBlend) return body(Mode<p, d, a, BlendKind::Constant>{});
    if (plan.fixedFactors) return body(Mode<p, d, a, BlendKind::Fixed>{});
    if (plan.blend) return body(Mode<p, d, a, BlendKind::Varying>{});
    body(Mode<p, d, a, BlendKind::None>{});
  };
  auto alpha = [&](auto plain, auto depth) {
    if (plan.alphaTest) return kind(plain, depth, std::true_type{});
    kind(plain, depth, std::false_type{});
  };
  auto depth = [&](auto plain) {
    using None = std::integral_constant<DepthKind, DepthKind::None>;
    using Wide = std::integral_constant<DepthKind, DepthKind::Wide>;
    using Other = std::integral_constant<DepthKind, DepthKind::Other>;
    if (!plan.depthTest) return alpha(plain, None{});
    if (plan.depthBytes == 4 && plan.depthWrite) return alpha(plain, Wide{});
    alpha(plain, Other{});
  };
  if (plan.plain32) return depth(std::true_type{});
  depth(std::false_type{});
}

}  // namespace

class SpanPipeline {
 public:
  SpanPipeline(const RasterTarget& target, const RasterSettings& settings, const ArgbImage* texture,
               const TriangleSetup& setup);
  void Fill(const std::vector<SpanRow>& rows) const;

 private:
  void Span(const Plan& plan, const Plan& withoutDepth, const SpanRow& row) const;
  void DrawPixels(const Plan& plan, const SpanRow& row, SpanState& state, bool varyingDepth, uint32_t flatDepth) const;
  SpanState StartAt(int x, int y) const;
  void Shade(int count, SpanState& state, uint32_t* colour) const;
  void ShadeDiffuse(int count, SpanState& state, uint32_t* colour) const;
  void SampleTexture(int count, SpanState& state, uint32_t* texel) const;
  void Depths(int count, SpanState& state, uint32_t* depth) const;

  const RasterTarget& target_;
  const ArgbImage* texture_;
  const TriangleSetup& setup_;
  std::optional<PixelCodec> codec_;
  uint32_t depthMax_;
  Plan plan_;
};

SpanPipeline::SpanPipeline(const RasterTarget& target, const RasterSettings& settings, const ArgbImage* texture,
                           const TriangleSetup& setup)
    : target_(target),
      texture_(texture),
      setup_(setup),
      depthMax_(settings.zTest && target.depth.pixels ? target.depth.format.dwZBitMask : 0) {
  const DDPIXELFORMAT& format = target.colour.format;
  const bool destAlpha = (format.dwFlags & DDPF_ALPHAPIXELS) != 0;
  Plan& p = plan_;
  p.plain32 = IsPlain32(format);
  p.colourBytes = BytesPerPixel(format);
  if (!p.plain32) codec_.emplace(format);
  p.codec = codec_ ? &*codec_ : nullptr;
  p.destAlphaFill = Splat(destAlpha ? 0 : 0xFF000000u);
  p.destKeep = Splat(destAlpha ? ~0u : 0x00FFFFFFu);
  p.depthTest = settings.zTest && target.depth.pixels;
  p.depthWrite = p.depthTest && settings.zWrite;
  p.depthBytes = p.depthTest ? BytesPerPixel(target.depth.format) : 0;
  p.depthFunc = ComparisonRecipe(settings.zFunc);
  p.alphaTest = settings.alphaTest && !setup.constantAlpha;
  p.alphaFunc = ComparisonRecipe(settings.alphaFunc);
  p.alphaRef = Splat(settings.alphaRef & 0xFF);
  p.blend = settings.blend;
  p.sourceFactor = FactorRecipe(settings.srcBlend);
  p.destFactor = FactorRecipe(settings.destBlend);
  p.constantBlend = settings.blend && setup.constantColour && !FactorReadsDest(settings.srcBlend, destAlpha) &&
                    !FactorReadsDest(settings.destBlend, destAlpha);
  if (p.constantBlend) {
    const U16x8 s = Widen(Splat(setup.colour)).lo;
    const U16x8 opaque = Widen(Splat(0xFF000000u)).lo;  // stands in for a destination that is never read
    p.constantShare = Div255(s * p.sourceFactor.For(s, AlphaOf(s), opaque, AlphaOf(opaque)));
    p.constantFactor = p.destFactor.For(s, AlphaOf(s), opaque, AlphaOf(opaque));
    const U16x8 factor = p.constantFactor;
    p.addShare = true;
    for (int i = 0; i < 8; ++i) p.addShare = p.addShare && factor[i] == 255;
    p.sharePixels = Narrow(p.constantShare, p.constantShare);
    ConstantBlend& wide = p.wideBlend;
    for (int i = 0; i < 8; ++i) {
      wide.share[i] = p.constantShare[i];
      wide.factor[i] = factor[i];
    }
    wide.alphaFill = p.destAlphaFill[0];
    wide.keep = p.destKeep[0];
    wide.add = p.addShare;
  }
  p.fixedFactors = settings.blend && !p.constantBlend && setup.constantAlpha &&
                   !FactorReadsDest(settings.srcBlend, destAlpha) && !FactorReadsDest(settings.destBlend, destAlpha) &&
                   p.sourceFactor.source[0] == 0 && p.destFactor.source[0] == 0;
  if (p.fixedFactors) {
    // Only the source's alpha counts, the same for every pixel.
    const U16x8 s = Widen(Splat(setup.colour)).lo;
    const U16x8 opaque = Widen(Splat(0xFF000000u)).lo;
    p.fixedSourceFactor = p.sourceFactor.For(s, AlphaOf(s), opaque, AlphaOf(opaque));
    p.fixedDestFactor = p.destFactor.For(s, AlphaOf(s), opaque, AlphaOf(opaque));
    FixedBlend& wide = p.wideFixedBlend;
    for (int i = 0; i < 8; ++i) {
      wide.sourceFactor[i] = p.fixedSourceFactor[i];
      wide.destFactor[i] = p.fixedDestFactor[i];
    }
    wide.alphaFill = p.destAlphaFill[0];
    wide.keep = p.destKeep[0];
  }
  p.wideFixed = p.fixedFactors && p.plain32 && !p.alphaTest;
}

void SpanPipeline::Fill(const std::vector<SpanRow>& rows) const {
  const Plan plan = plan_;
  Plan withoutDepth = plan_;
  withoutDepth.depthTest = withoutDepth.depthWrite = false;
  for (const SpanRow& row : rows) Span(plan, withoutDepth, row);
}

void SpanPipeline::Span(const Plan& plan, const Plan& withoutDepth, const SpanRow& row) const {
  const int y = row.y;
  const int left = row.left;
  const int right = row.right;
  uint8_t* colourRow = target_.colour.pixels + static_cast<ptrdiff_t>(y) * target_.colour.pitch;
  uint8_t* depthRow = plan.depthTest ? target_.depth.pixels + static_cast<ptrdiff_t>(y) * target_.depth.pitch : nullptr;
  SpanState state = StartAt(left, y);
  // A slope that changes the depth by less than one unit over the span
  // (a quad facing the camera, give or take rounding) counts as flat.
  const bool varyingDepth =
      plan.depthTest && std::abs(state.depthStep) * (right - left) >= static_cast<int64_t>(kFixedOne);
  const uint32_t flatDepth = static_cast<uint32_t>(std::clamp<int64_t>(state.depth >> 16, 0, depthMax_));
  const bool wholeRow =
      setup_.constantColour && !varyingDepth && plan.plain32 && (!plan.blend || plan.constantBlend);
  // Against a z-buffer not yet written, a flat row whose pixels all write
  // depth alike is tested once against each depth it meets and its depth
  // noted; its pixels then go without depth.
  if (PendingDepth* pending = plan.depthTest ? target_.pendingDepth : nullptr; pending && pending->Active()) {
    uint32_t met[PendingDepth::kMostMet];
    const int meets = varyingDepth || plan.alphaTest ? 0 : pending->DepthsUnder(row, met);
    int passes = 0;
    for (int i = 0; i < meets; ++i) passes += plan.depthFunc.Pass(Splat(flatDepth), Splat(met[i]))[0] != 0;
    if (meets > 0 && passes == 0) return;
    if (meets > 0 && passes == meets) {
      if (plan.depthWrite) pending->Cover(row, flatDepth);
      if (wholeRow) {
        return DrawConstantColour(plan, reinterpret_cast<uint32_t*>(colourRow) + left, right - left, setup_.colour);
      }
      return DrawPixels(withoutDepth, SpanRow{y, left, right}, state, false, flatDepth);
    }
    pending->WriteOut();
  }
  if (wholeRow && DrawConstantRow(plan, colourRow, depthRow, left, right, setup_.colour, flatDepth)) return;
  DrawPixels(plan, row, state, varyingDepth, flatDepth);
}

void SpanPipeline::DrawPixels(const Plan& plan, const SpanRow& row, SpanState& state, bool varyingDepth,
                              uint32_t flatDepth) const {
  uint8_t* colourRow = target_.colour.pixels + static_cast<ptrdiff_t>(row.y) * target_.colour.pitch;
  uint8_t* depthRow =
      plan.depthTest ? target_.depth.pixels + static_cast<ptrdiff_t>(row.y) * target_.depth.pitch : nullptr;
  const bool constantColour = setup_.constantColour;
  const bool wideFixed = plan.wideFixed && !plan.depthTest && !constantColour;
  const U32x4 depthSplat = Splat(flatDepth);
  const U32x4 colourSplat = Splat(setup_.colour);
  alignas(16) uint32_t colour[kChunk];
  alignas(16) uint32_t depth[kChunk];
  for (int x = row.left; x < row.right; x += kChunk) {
    const int count = std::min(kChunk, row.right - x);
    if (!constantColour) Shade(count, state, colour);
    if (varyingDepth) Depths(count, state, depth);
    if (wideFixed &&
        BlendFixedWide(reinterpret_cast<uint32_t*>(colourRow) + x, colour, count, plan.wideFixedBlend)) {
      continue;
    }
    const Run run{colourRow, depthRow, x, count, constantColour ? nullptr : colour, varyingDepth ? depth : nullptr,
                  colourSplat, depthSplat};
    WithMode(plan, [&](auto mode) { DrawRun(mode, plan, run); });
  }
}

// Only what the span will use: a constant diffuse colour and a uniform
// texture need no stepping.
SpanState SpanPipeline::StartAt(int x, int y) const {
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

void SpanPipeline::Depths(int count, SpanState& state, uint32_t* depth) const {
  const int64_t maxValue = depthMax_;
  for (int i = 0; i < count; ++i) {
    depth[i] = static_cast<uint32_t>(std::clamp<int64_t>(state.depth >> 16, 0, maxValue));
    state.depth += state.depthStep;
  }
}

void SpanPipeline::Shade(int count, SpanState& state, uint32_t* colour) const {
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
void SpanPipeline::ShadeDiffuse(int count, SpanState& state, uint32_t* colour) const {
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
void SpanPipeline::SampleTexture(int count, SpanState& state, uint32_t* texel) const {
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

void FillSpans(const RasterTarget& target, const RasterSettings& settings, const ArgbImage* texture,
               const TriangleSetup& setup, const std::vector<SpanRow>& rows) {
  SpanPipeline(target, settings, texture, setup).Fill(rows);
}
