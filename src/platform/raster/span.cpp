#include "platform/raster/span.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <type_traits>

#include "platform/d3d.h"
#include "platform/raster/pending_depth.h"
#include "platform/raster/pixel_math.h"
#include "platform/raster/span_blend.h"
#include "platform/raster/span_depth.h"
#include "platform/raster/span_group.h"
#include "platform/raster/span_plan.h"
#include "platform/raster/span_sampler.h"
#include "platform/raster/uniform_fade.h"
#include "platform/raster/wide_blend.h"

using namespace raster;

bool RasterCompare(DWORD func, uint32_t value, uint32_t reference) {
  return ComparisonRecipe(func).Pass(Splat(value), Splat(reference))[0] != 0;
}

uint32_t ModulateColour(uint32_t a, uint32_t b) { return Modulate(Splat(a), Splat(b))[0]; }

namespace {

// One colour at one depth along a row, as most full-screen fades are: the
// depth test settled for the whole row, then the colour without per-pixel
// masks (or without colour at all). False, with nothing drawn, when some
// pixel fails the test.
bool DrawConstantRow(const SpanPlan& plan, uint8_t* colourRow, uint8_t* depthRow, int left, int right, uint32_t colour,
                     uint32_t depth, SpanColour write) {
  const int count = right - left;
  if (plan.depthTest) {
    if (plan.depthBytes != 4) return false;
    uint32_t* stored = reinterpret_cast<uint32_t*>(depthRow) + left;
    const RowDepths depths = CompareRow(plan.depthFunc, stored, count, depth);
    if (!depths.allPass) return false;
    if (plan.depthWrite && !depths.allEqual) FillRow(stored, count, depth);
  }
  if (write == SpanColour::Write)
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
LIRAE_HOT void Draw(Mode<Plain32, Depth, AlphaTest, Kind>, const SpanPlan& plan, const SpanGroup& group, U32x4 source,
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
void DrawRun(M mode, const SpanPlan& __restrict plan, const Run& __restrict run) {
  auto draw = [&](int i, int n) LIRAE_HOT_LAMBDA {
    Draw(mode, plan, SpanGroup{run.colourRow, run.depthRow, run.x + i, n},
         run.colours ? Load4(run.colours + i) : run.colour, run.depths ? Load4(run.depths + i) : run.depth);
  };
  // Whole groups with a constant size, then the rest.
  int i = 0;
  for (; i + kLanes <= run.count; i += kLanes) draw(i, kLanes);
  if (i < run.count) draw(i, run.count - i);
}

// Calls body with the Mode for the plan.
template <class Body>
void WithMode(const SpanPlan& plan, Body&& body) {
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

// One triangle's spans: the plan settled once, then each row drawn whole
// where it can be, else a chunk of shaded pixels at a time.
class SpanPipeline {
 public:
  SpanPipeline(const RasterTarget& target, const RasterSettings& settings, const ArgbImage* texture,
               const TriangleSetup& setup, SpanColour write);
  void Fill(const std::vector<SpanRow>& rows) const;
  // The fade the rows are, found without writing anything.
  std::optional<UniformFade> AsFade(const std::vector<SpanRow>& rows, bool& writesDepth) const;

 private:
  // Whether the row is drawn whole at one depth: one colour, no per-pixel
  // blend factors, no depth slope.
  bool WholeRow(const SpanPlan& plan, const SpanState& state, int count) const;
  bool VaryingDepth(const SpanPlan& plan, const SpanState& state, int count) const;
  uint32_t FlatDepth(const SpanState& state) const;
  bool RowPassesWhole(const SpanRow& row, const SpanState& state, bool& writesDepth) const;
  void Span(const SpanPlan& plan, const SpanPlan& withoutDepth, const SpanRow& row) const;
  void DrawPixels(const SpanPlan& plan, const SpanRow& row, SpanState& state, bool varyingDepth,
                  uint32_t flatDepth) const;

  const RasterTarget& target_;
  const TriangleSetup& setup_;
  SpanColour write_;
  std::optional<PixelCodec> codec_;
  uint32_t depthMax_;
  SpanSampler sampler_;
  SpanPlan plan_;
};

SpanPipeline::SpanPipeline(const RasterTarget& target, const RasterSettings& settings, const ArgbImage* texture,
                           const TriangleSetup& setup, SpanColour write)
    : target_(target),
      setup_(setup),
      write_(write),
      depthMax_(settings.zTest && target.depth.pixels ? target.depth.format.dwZBitMask : 0),
      sampler_(texture, setup, depthMax_),
      plan_(PlanSpans(target, settings, setup, codec_)) {}

void SpanPipeline::Fill(const std::vector<SpanRow>& rows) const {
  const SpanPlan plan = plan_;
  SpanPlan withoutDepth = plan_;
  withoutDepth.depthTest = withoutDepth.depthWrite = false;
  for (const SpanRow& row : rows) Span(plan, withoutDepth, row);
}

bool SpanPipeline::VaryingDepth(const SpanPlan& plan, const SpanState& state, int count) const {
  // A slope that changes the depth by less than one unit over the span
  // (a quad facing the camera, give or take rounding) counts as flat.
  return plan.depthTest && std::abs(state.depthStep) * count >= static_cast<int64_t>(kFixedOne);
}

uint32_t SpanPipeline::FlatDepth(const SpanState& state) const {
  return static_cast<uint32_t>(std::clamp<int64_t>(state.depth >> 16, 0, depthMax_));
}

bool SpanPipeline::WholeRow(const SpanPlan& plan, const SpanState& state, int count) const {
  return setup_.constantColour && !VaryingDepth(plan, state, count) && plan.plain32 &&
         (!plan.blend || plan.constantBlend);
}

void SpanPipeline::Span(const SpanPlan& plan, const SpanPlan& withoutDepth, const SpanRow& row) const {
  const int y = row.y;
  const int left = row.left;
  const int right = row.right;
  uint8_t* colourRow = target_.colour.pixels + static_cast<ptrdiff_t>(y) * target_.colour.pitch;
  uint8_t* depthRow = plan.depthTest ? target_.depth.pixels + static_cast<ptrdiff_t>(y) * target_.depth.pitch : nullptr;
  SpanState state = sampler_.StartAt(left, y);
  const bool varyingDepth = VaryingDepth(plan, state, right - left);
  const uint32_t flatDepth = FlatDepth(state);
  const bool wholeRow = WholeRow(plan, state, right - left);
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
        if (write_ == SpanColour::Skip) return;
        return DrawConstantColour(plan, reinterpret_cast<uint32_t*>(colourRow) + left, right - left, setup_.colour);
      }
      return DrawPixels(withoutDepth, SpanRow{y, left, right}, state, false, flatDepth);
    }
    pending->WriteOut();
  }
  if (wholeRow && DrawConstantRow(plan, colourRow, depthRow, left, right, setup_.colour, flatDepth, write_)) return;
  DrawPixels(plan, row, state, varyingDepth, flatDepth);
}

// As Span decides it, with nothing written, state the depth where the row
// starts: a whole row whose every pixel passes the depth test, against the
// pending depth where that holds; writesDepth set when drawing it would
// change the depth.
bool SpanPipeline::RowPassesWhole(const SpanRow& row, const SpanState& state, bool& writesDepth) const {
  const int count = row.right - row.left;
  if (!WholeRow(plan_, state, count)) return false;
  if (!plan_.depthTest) return true;
  const uint32_t flatDepth = FlatDepth(state);
  if (const PendingDepth* pending = target_.pendingDepth; pending && pending->Active()) {
    uint32_t met[PendingDepth::kMostMet];
    const int meets = plan_.alphaTest ? 0 : pending->DepthsUnder(row, met);
    int passes = 0;
    for (int i = 0; i < meets; ++i) passes += plan_.depthFunc.Pass(Splat(flatDepth), Splat(met[i]))[0] != 0;
    writesDepth = writesDepth || (plan_.depthWrite && (meets != 1 || met[0] != flatDepth));
    return meets > 0 && passes == meets;
  }
  if (plan_.depthBytes != 4) return false;
  const auto* stored =
      reinterpret_cast<const uint32_t*>(target_.depth.pixels + static_cast<ptrdiff_t>(row.y) * target_.depth.pitch) +
      row.left;
  const RowDepths depths = CompareRow(plan_.depthFunc, stored, count, flatDepth);
  writesDepth = writesDepth || (plan_.depthWrite && !depths.allEqual);
  return depths.allPass;
}

std::optional<UniformFade> SpanPipeline::AsFade(const std::vector<SpanRow>& rows, bool& writesDepth) const {
  const bool withoutAlpha = (target_.colour.format.dwFlags & DDPF_ALPHAPIXELS) == 0;
  if (!plan_.plain32 || !withoutAlpha || !plan_.constantBlend || !setup_.constantColour) return std::nullopt;
  // Without a depth test, or at one depth over a z-buffer of one value,
  // every row is decided as the first.
  const bool flat = setup_.stepX[kDepth] == 0 && setup_.stepY[kDepth] == 0;
  const bool sameForEveryRow = !plan_.depthTest || (flat && target_.pendingDepth && target_.pendingDepth->Uniform());
  // At one depth, every row starts at the same.
  const SpanState first = rows.empty() ? SpanState{} : sampler_.DepthAt(rows[0].left, rows[0].y);
  for (const SpanRow& row : rows) {
    if (!RowPassesWhole(row, flat ? first : sampler_.DepthAt(row.left, row.y), writesDepth)) return std::nullopt;
    if (sameForEveryRow) break;
  }
  return UniformFade(plan_, setup_.colour);
}

void SpanPipeline::DrawPixels(const SpanPlan& plan, const SpanRow& row, SpanState& state, bool varyingDepth,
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
    if (!constantColour) sampler_.Shade(count, state, colour);
    if (varyingDepth) sampler_.Depths(count, state, depth);
    if (wideFixed && BlendFixedWide(reinterpret_cast<uint32_t*>(colourRow) + x, colour, count, plan.wideFixedBlend)) {
      continue;
    }
    const Run run{colourRow,   depthRow,  x, count, constantColour ? nullptr : colour, varyingDepth ? depth : nullptr,
                  colourSplat, depthSplat};
    WithMode(plan, [&](auto mode) { DrawRun(mode, plan, run); });
  }
}

void FillSpans(const RasterTarget& target, const RasterSettings& settings, const ArgbImage* texture,
               const PlannedTriangle& triangle, SpanColour colour) {
  SpanPipeline(target, settings, texture, triangle.setup, colour).Fill(triangle.rows);
}

std::optional<UniformFade> SpansAsFade(const RasterTarget& target, const RasterSettings& settings,
                                       const ArgbImage* texture, const PlannedTriangle& triangle, bool& writesDepth) {
  return SpanPipeline(target, settings, texture, triangle.setup, SpanColour::Write).AsFade(triangle.rows, writesDepth);
}
