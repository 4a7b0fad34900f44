/*
 * Turns clip-space triangles into lists of pixel spans and hands those to the span code to be
 * drawn. PlanTriangle clips, maps to the viewport and splits the result into a fan;
 * PlanScreenTriangle then culls, computes the attribute gradients and walks the edges, adding to
 * planned_. Nothing reaches the target until DrawPlanned or DrawPlannedDepth, which empty the
 * plan. PlannedFade may be asked in between and leaves the plan as it is, so the caller can still
 * choose either way to draw.
 */
#include "platform/raster/rasterizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/d3d.h"
#include "platform/raster/span.h"
#include "platform/raster/uniform_fade.h"

namespace {

// Vertices snap to a sixteenth of a pixel, so that edge walking is exact
// integer arithmetic and two triangles sharing an edge agree on every pixel.
constexpr int64_t kSubpixel = 16;
// Clipping against the screen happens this many half-viewports out, far
// enough that on-screen edges are never moved; the scissor does the rest.
constexpr float kGuardBand = 4.0f;
// Keeps w above zero, so that the later division by w stays finite.
constexpr float kMinW = 1e-6f;
constexpr int kPlanes = 7;
// Cutting a convex polygon with one plane adds at most one vertex, so a triangle has at most ten
// after seven planes.
constexpr int kMaxClipped = 3 + kPlanes;

// ---- Clipping in homogeneous space ---------------------------------------

float PlaneDistance(const ClipVertex& v, int plane) {
  switch (plane) {
    case 0:
      return v.w - kMinW;
    case 1:
      return v.z;  // near: z >= 0
    case 2:
      return v.w - v.z;  // far: z <= w
    case 3:
      return kGuardBand * v.w - v.x;
    case 4:
      return kGuardBand * v.w + v.x;
    case 5:
      return kGuardBand * v.w - v.y;
    default:
      return kGuardBand * v.w + v.y;
  }
}

ClipVertex Mix(const ClipVertex& a, const ClipVertex& b, float t) {
  auto mix = [t](float p, float q) { return p + (q - p) * t; };
  return ClipVertex{mix(a.x, b.x), mix(a.y, b.y), mix(a.z, b.z), mix(a.w, b.w), mix(a.b, b.b),
                    mix(a.g, b.g), mix(a.r, b.r), mix(a.a, b.a), mix(a.u, b.u), mix(a.v, b.v)};
}

// Walks the polygon's edges, keeping inside vertices and adding a new one wherever an edge crosses
// the plane. The out array must be a different one from in, with room for one vertex more.
int ClipAgainst(const ClipVertex* in, int count, int plane, ClipVertex* out) {
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const ClipVertex& a = in[i];
    const ClipVertex& b = in[(i + 1) % count];
    const float da = PlaneDistance(a, plane);
    const float db = PlaneDistance(b, plane);
    if (da >= 0) out[n++] = a;
    // The signs differ here, so the divisor cannot be zero. With da = 3 and db = -1 the cut lies
    // at t = 0.75 of the way to b.
    if ((da >= 0) != (db >= 0)) out[n++] = Mix(a, b, da / (da - db));
  }
  return n;
}

// The planes that some vertex lies outside of, as bits.
unsigned OutsideMask(const ClipVertex& v) {
  unsigned mask = 0;
  for (int plane = 0; plane < kPlanes; ++plane) {
    if (PlaneDistance(v, plane) < 0) mask |= 1u << plane;
  }
  return mask;
}

// Integer division truncates toward zero, which already rounds a negative quotient up: -5 / 16
// gives 0, while 5 / 16 needs the added den - 1 to give 1.
int64_t CeilDiv(int64_t num, int64_t den) {  // den > 0
  return num >= 0 ? (num + den - 1) / den : -((-num) / den);
}

struct ScreenVertex {
  float x, y;
  float attribute[kAttributes];
};

struct SnappedPoint {
  int64_t x, y;
};

SnappedPoint Snap(float x, float y) { return SnappedPoint{std::llround(x * kSubpixel), std::llround(y * kSubpixel)}; }

// An edge from top to bottom, in subpixels.
struct Edge {
  SnappedPoint top, bottom;
  // The first pixel column whose centre lies on or right of the edge at the
  // centre row y: left edges include it, right edges stop before it.
  int64_t FirstColumnAt(int64_t y) const {
    // Needs dy > 0; a horizontal edge yields no rows, so it is never asked. For an edge from pixel
    // (1, 0) to (3, 4), row 1 gives num = 16 * 64 + 16 * 32 = 1536 over 64 * 16 = 1024, so x is
    // 1.5 and the first column is 2.
    const int64_t dy = bottom.y - top.y;
    const int64_t num = top.x * dy + (y * kSubpixel - top.y) * (bottom.x - top.x);
    return CeilDiv(num, dy * kSubpixel);
  }
};

// Twice the signed area of the triangle; with y pointing down, a positive result means clockwise
// on the screen.
int64_t Cross(const SnappedPoint& o, const SnappedPoint& a, const SnappedPoint& b) {
  return (a.x - o.x) * (b.y - o.y) - (b.x - o.x) * (a.y - o.y);
}

uint32_t Level(double value) { return static_cast<uint32_t>(std::clamp(std::lround(value), 0L, 255L)); }

uint32_t DiffuseAt(const float* attribute) {
  return Level(attribute[kBlue]) | (Level(attribute[kGreen]) << 8) | (Level(attribute[kRed]) << 16) |
         (Level(attribute[kAlpha]) << 24);
}

// Fits a plane through each attribute's three values. It uses the snapped points, so the gradients
// belong to the same triangle that the edges walk, and the caller must have ruled out zero area or
// det would be zero. For points (0, 0), (4, 0), (0, 2) with values 0, 8, 6, det is 8, stepX 2 and
// stepY 3.
TriangleSetup MakeSetup(const ScreenVertex* const v[3], const SnappedPoint p[3], const ArgbImage* texture) {
  TriangleSetup t;
  const double scale = 1.0 / kSubpixel;
  t.originX = static_cast<double>(p[0].x) * scale;
  t.originY = static_cast<double>(p[0].y) * scale;
  const double dx1 = static_cast<double>(p[1].x - p[0].x) * scale;
  const double dy1 = static_cast<double>(p[1].y - p[0].y) * scale;
  const double dx2 = static_cast<double>(p[2].x - p[0].x) * scale;
  const double dy2 = static_cast<double>(p[2].y - p[0].y) * scale;
  const double det = dx1 * dy2 - dx2 * dy1;
  for (int i = 0; i < kAttributes; ++i) {
    const double a0 = v[0]->attribute[i];
    const double d1 = v[1]->attribute[i] - a0;
    const double d2 = v[2]->attribute[i] - a0;
    t.value[i] = a0;
    t.stepX[i] = (d1 * dy2 - d2 * dy1) / det;
    t.stepY[i] = (d2 * dx1 - d1 * dx2) / det;
  }
  const uint32_t diffuse[3] = {DiffuseAt(v[0]->attribute), DiffuseAt(v[1]->attribute), DiffuseAt(v[2]->attribute)};
  // Compared after rounding to 8 bits, so float differences too small to show still count as
  // constant.
  t.constantDiffuse = diffuse[0] == diffuse[1] && diffuse[0] == diffuse[2];
  t.colour = diffuse[0];
  t.constantColour = t.constantDiffuse && (!texture || texture->uniform);
  if (t.constantColour && texture) t.colour = ModulateColour(texture->texels[0], t.colour);
  // When the first test fails with a constant diffuse, there must be a texture, so the pointer is
  // not null here. An opaque texture leaves the diffuse alpha unchanged, which keeps the top byte
  // of colour valid for the alpha test.
  t.constantAlpha = t.constantColour || (t.constantDiffuse && texture->opaque);
  return t;
}

// Rows and columns whose centres lie inside the triangle, with the top-left
// rule for centres on an edge: left and top edges take them, right and
// bottom edges leave them to the neighbour. Appended to planned unless the
// triangle draws nothing.
void PlanScreenTriangle(const RasterTarget& target, const RasterSettings& settings, const ArgbImage* texture,
                        const ScreenVertex* const v[3], std::vector<PlannedTriangle>& planned) {
  const SnappedPoint p[3] = {Snap(v[0]->x, v[0]->y), Snap(v[1]->x, v[1]->y), Snap(v[2]->x, v[2]->y)};
  const int64_t area = Cross(p[0], p[1], p[2]);  // > 0: clockwise on the screen
  if (area == 0) return;
  if ((settings.cullMode == D3DCULL_CCW && area < 0) || (settings.cullMode == D3DCULL_CW && area > 0)) return;

  PlannedTriangle triangle{MakeSetup(v, p, texture), {}};
  const TriangleSetup& setup = triangle.setup;
  // One alpha for the whole triangle settles the test once, before any edge is walked.
  if (setup.constantAlpha && settings.alphaTest &&
      !RasterCompare(settings.alphaFunc, setup.colour >> 24, settings.alphaRef & 0xFF)) {
    return;
  }

  // Sort top to bottom; the long edge runs from the first to the last.
  int order[3] = {0, 1, 2};
  std::sort(order, order + 3, [&](int i, int j) { return p[i].y < p[j].y || (p[i].y == p[j].y && i < j); });
  const SnappedPoint& top = p[order[0]];
  const SnappedPoint& mid = p[order[1]];
  const SnappedPoint& bottom = p[order[2]];
  const Edge longEdge{top, bottom};
  // Clockwise from top through mid to bottom puts mid on the right, so the long edge bounds the
  // spans on the left.
  const bool longOnLeft = Cross(top, mid, bottom) > 0;
  const int64_t clipTop = target.viewY;
  const int64_t clipBottom = int64_t{target.viewY} + target.viewHeight;
  const int64_t clipLeft = target.viewX;
  const int64_t clipRight = int64_t{target.viewX} + target.viewWidth;

  std::vector<SpanRow>& rows = triangle.rows;
  const Edge shortEdges[2] = {Edge{top, mid}, Edge{mid, bottom}};
  for (const Edge& shortEdge : shortEdges) {
    // Rounding both ends up gives the top-left rule for rows: an edge from y = 16 to y = 48
    // subpixels takes rows 1 and 2 and leaves row 3 to the triangle below. The two short edges
    // therefore share no row.
    const int64_t first = std::max(CeilDiv(shortEdge.top.y, kSubpixel), clipTop);
    const int64_t last = std::min(CeilDiv(shortEdge.bottom.y, kSubpixel), clipBottom);
    for (int64_t y = first; y < last; ++y) {
      const int64_t a0 = longEdge.FirstColumnAt(y);
      const int64_t b0 = shortEdge.FirstColumnAt(y);
      const int64_t left = std::max(longOnLeft ? a0 : b0, clipLeft);
      const int64_t right = std::min(longOnLeft ? b0 : a0, clipRight);
      if (left < right) rows.push_back(SpanRow{static_cast<int>(y), static_cast<int>(left), static_cast<int>(right)});
    }
  }
  planned.push_back(std::move(triangle));
}

// Whether the rows cover every pixel of a width x height target once, in
// at most two spans a row (the two triangles of a quad).
bool TileTarget(const std::vector<SpanRow>& rows, int width, int height) {
  std::vector<std::array<SpanRow, 2>> spans(static_cast<size_t>(height));
  std::vector<uint8_t> counts(static_cast<size_t>(height), 0);
  for (const SpanRow& row : rows) {
    // Checked before indexing; a third span in a row also ends the search.
    if (row.y < 0 || row.y >= height || counts[row.y] == 2) return false;
    spans[row.y][counts[row.y]++] = row;
  }
  for (int y = 0; y < height; ++y) {
    const std::array<SpanRow, 2>& pair = spans[y];
    const bool whole = counts[y] == 1 && pair[0].left == 0 && pair[0].right == width;
    // The halves may come in either order but must meet exactly: 0..200 and 200..640 fill a width
    // of 640, while a gap or an overlap fails.
    const bool halves = counts[y] == 2 && std::min(pair[0].left, pair[1].left) == 0 &&
                        std::max(pair[0].right, pair[1].right) == width &&
                        (pair[0].right == pair[1].left || pair[1].right == pair[0].left);
    if (!whole && !halves) return false;
  }
  return true;
}

}  // namespace

Rasterizer::Rasterizer(const RasterTarget& target, const RasterSettings& settings, const ArgbImage* texture)
    : target_(target), settings_(settings), texture_(texture) {}

// Defined here because the header only declares PlannedTriangle, and destroying the vector needs
// the complete type.
Rasterizer::~Rasterizer() = default;

void Rasterizer::DrawPlanned() {
  for (const PlannedTriangle& triangle : planned_) FillSpans(target_, settings_, texture_, triangle);
  planned_.clear();
}

void Rasterizer::DrawPlannedDepth() {
  for (const PlannedTriangle& triangle : planned_) {
    FillSpans(target_, settings_, texture_, triangle, SpanColour::Skip);
  }
  planned_.clear();
}

// Cheap tests come first: one constant colour, then exact tiling, then SpansAsFade for each
// triangle. The last fade can stand for all of them because they share colour, settings and
// texture.
std::optional<UniformFade> Rasterizer::PlannedFade(bool& writesDepth) const {
  if (planned_.empty()) return std::nullopt;
  std::vector<SpanRow> rows;
  for (const PlannedTriangle& triangle : planned_) {
    const TriangleSetup& setup = triangle.setup;
    if (!setup.constantColour || setup.colour != planned_[0].setup.colour) return std::nullopt;
    rows.insert(rows.end(), triangle.rows.begin(), triangle.rows.end());
  }
  if (!TileTarget(rows, target_.colour.width, target_.colour.height)) return std::nullopt;
  std::optional<UniformFade> fade;
  for (const PlannedTriangle& triangle : planned_) {
    fade = SpansAsFade(target_, settings_, texture_, triangle, writesDepth);
    if (!fade) return std::nullopt;
  }
  return fade;
}

void Rasterizer::PlanTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) {
  const unsigned outA = OutsideMask(a), outB = OutsideMask(b), outC = OutsideMask(c);
  if (outA & outB & outC) return;  // wholly outside one plane
  // Clipping swaps between the two buffers; current names the one that holds the polygon.
  ClipVertex buffers[2][kMaxClipped] = {{a, b, c}};
  int count = 3;
  int current = 0;
  const unsigned anyOutside = outA | outB | outC;
  for (int plane = 0; plane < kPlanes && count >= 3; ++plane) {
    // New vertices lie between old ones, so a plane with all three corners inside can be skipped
    // without missing anything.
    if (!(anyOutside & (1u << plane))) continue;
    count = ClipAgainst(buffers[current], count, plane, buffers[1 - current]);
    current = 1 - current;
  }
  if (count < 3) return;
  ScreenVertex screen[kMaxClipped];
  const float texWidth = texture_ ? static_cast<float>(texture_->width) : 1.0f;
  const float texHeight = texture_ ? static_cast<float>(texture_->height) : 1.0f;
  for (int i = 0; i < count; ++i) {
    const ClipVertex& v = buffers[current][i];
    const float inverseW = 1.0f / v.w;
    ScreenVertex& s = screen[i];
    // Maps -1..1 across the viewport, with y flipped because rows count downward. In a 640 x 480
    // viewport at the origin, x / w = 0.5 gives 480 and y / w = 0.5 gives 120.
    s.x = static_cast<float>(target_.viewX) + (1.0f + v.x * inverseW) * static_cast<float>(target_.viewWidth) * 0.5f;
    s.y = static_cast<float>(target_.viewY) + (1.0f - v.y * inverseW) * static_cast<float>(target_.viewHeight) * 0.5f;
    const float z = target_.minZ + v.z * inverseW * (target_.maxZ - target_.minZ);
    // Texture coordinates become texels, with the half subtracted so that whole numbers fall on
    // texel centres: u = 0.5 over 4 texels gives 1.5, halfway between texels 1 and 2. They are not
    // divided by w, which makes the texturing affine.
    const float values[kAttributes] = {v.b, v.g, v.r, v.a, v.u * texWidth - 0.5f, v.v * texHeight - 0.5f, z};
    std::copy(std::begin(values), std::end(values), s.attribute);
  }
  // The clipped polygon is convex, so a fan from its first vertex covers it, five vertices giving
  // three triangles. Each keeps the winding of the original, which culling relies on.
  for (int i = 1; i + 1 < count; ++i) {
    const ScreenVertex* const triangle[3] = {&screen[0], &screen[i], &screen[i + 1]};
    PlanScreenTriangle(target_, settings_, texture_, triangle, planned_);
  }
}
