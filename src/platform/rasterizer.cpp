/*
 * Draws triangles in software. DrawTriangle clips one in homogeneous space, projects what is left
 * to the viewport and fans it into triangles for FillTriangle, which snaps, culls and walks the
 * rows between one long edge and two short ones. Runs of pixels go to SpanFiller::Span, which
 * takes them in chunks through depth test, shading, alpha test, depth write and colour write. The
 * stages share a Chunk, whose mask says which pixels still live, and a SpanState, which carries
 * the interpolated values from chunk to chunk. Whatever is constant over the triangle is worked
 * out before the first row.
 */
#include "platform/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

#include "platform/d3d.h"

namespace {

// Vertices snap to a sixteenth of a pixel, so that edge walking is exact
// integer arithmetic and two triangles sharing an edge agree on every pixel.
constexpr int64_t kSubpixel = 16;
// Clipping against the screen happens this many half-viewports out, far
// enough that on-screen edges are never moved; the scissor does the rest.
constexpr float kGuardBand = 4.0f;
// Clipping to w >= kMinW comes first, so the later planes and the division by w in DrawTriangle
// work on positive w.
constexpr float kMinW = 1e-6f;
constexpr int kPlanes = 7;
// Cutting a convex polygon with a plane adds at most one corner, so seven planes turn a triangle
// into ten corners at the most.
constexpr int kMaxClipped = 3 + kPlanes;
constexpr int kChunk = 64;
constexpr double kFixedOne = 65536.0;
constexpr int32_t kFixedHalf = 32768;

// The first four follow the byte order of 0xAARRGGBB and of Rgba::c, so channel c belongs at bit 8
// * c. Reordering them breaks ShadeDiffuse.
enum Attribute { kBlue, kGreen, kRed, kAlpha, kS, kT, kDepth, kAttributes };

// ---- Clipping in homogeneous space ---------------------------------------

float PlaneDistance(const ClipVertex& v, int plane) {
  // Zero or more is inside. Each distance is linear in the vertex, which lets ClipAgainst find the
  // crossing point from two distances alone.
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

// Runs before the division by w, where positions and attributes alike vary linearly along an edge.
ClipVertex Mix(const ClipVertex& a, const ClipVertex& b, float t) {
  auto mix = [t](float p, float q) { return p + (q - p) * t; };
  return ClipVertex{mix(a.x, b.x), mix(a.y, b.y), mix(a.z, b.z), mix(a.w, b.w), mix(a.b, b.b),
                    mix(a.g, b.g),  mix(a.r, b.r), mix(a.a, b.a), mix(a.u, b.u), mix(a.v, b.v)};
}

// Walks the closed polygon edge by edge, keeping inside corners and adding a point wherever an
// edge crosses the plane. The out array must not be in, and needs room for count + 1 vertices.
int ClipAgainst(const ClipVertex* in, int count, int plane, ClipVertex* out) {
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const ClipVertex& a = in[i];
    const ClipVertex& b = in[(i + 1) % count];
    const float da = PlaneDistance(a, plane);
    const float db = PlaneDistance(b, plane);
    if (da >= 0) out[n++] = a;
    // One distance is >= 0 and the other below 0, so the divisor cannot be zero. With da = 3 and
    // db = -1, t is 0.75. A corner exactly on the plane may come out twice; the zero-area triangle
    // this makes is dropped in FillTriangle.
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

// Division truncates toward zero, which is already the ceiling for a negative quotient: 17 / 16
// gives 2, -17 / 16 gives -1.
int64_t CeilDiv(int64_t num, int64_t den) {  // den > 0
  return num >= 0 ? (num + den - 1) / den : -((-num) / den);
}

// The result lies in 0..modulus - 1 for negative values too, where % alone would give a negative
// remainder: -1 modulo 64 is 63.
int64_t FloorMod(int64_t value, int64_t modulus) {
  const int64_t r = value % modulus;
  return r < 0 ? r + modulus : r;
}

// ---- Colour arithmetic on 0xAARRGGBB --------------------------------------

struct Rgba {
  uint32_t c[4];  // blue, green, red, alpha, each 0..255
};

Rgba Split(uint32_t argb) { return Rgba{{argb & 0xFF, (argb >> 8) & 0xFF, (argb >> 16) & 0xFF, argb >> 24}}; }

uint32_t Join(const Rgba& v) { return v.c[0] | (v.c[1] << 8) | (v.c[2] << 16) | (v.c[3] << 24); }

// a * b / 255, rounded.
uint32_t MulDiv255(uint32_t a, uint32_t b) {
  // Gives the rounded quotient without a division, for factors up to 255. For 128 * 128, m is
  // 16512, and (16512 + 64) >> 8 is 64, as 16384 / 255 is 64.25.
  const uint32_t m = a * b + 128;
  return (m + (m >> 8)) >> 8;
}

uint32_t Modulate(uint32_t a, uint32_t b) {
  // Multiplying by 255 / 255 changes nothing, so opaque white can skip the work.
  if (b == 0xFFFFFFFFu) return a;
  const Rgba x = Split(a);
  const Rgba y = Split(b);
  return Join(Rgba{{MulDiv255(x.c[0], y.c[0]), MulDiv255(x.c[1], y.c[1]), MulDiv255(x.c[2], y.c[2]),
                    MulDiv255(x.c[3], y.c[3])}});
}

// Mixes two texels: f is the weight of b in 256ths. Two channels at a time.
uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f) {
  const uint32_t g = 256 - f;
  // The weights add up to 256, so a channel reaches at most 255 * 256 = 65280 and cannot carry
  // into its neighbour 16 bits up. Mixing 200 and 100 with f = 64 gives (38400 + 6400) >> 8 = 175.
  const uint32_t rb = ((((a & 0xFF00FF) * g) + ((b & 0xFF00FF) * f)) >> 8) & 0xFF00FF;
  // Alpha and green are shifted down before multiplying; their products then already have the
  // wanted byte in its final place.
  const uint32_t ag = ((((a >> 8) & 0xFF00FF) * g) + (((b >> 8) & 0xFF00FF) * f)) & 0xFF00FF00;
  return rb | ag;
}

// Without destination alpha the two alpha factors are constant, since Target32::Read reports 255
// there. The constructor of SpanFiller uses this to decide whether the factors can be computed
// once.
bool FactorReadsDest(DWORD factor, bool destHasAlpha) {
  switch (factor) {
    case D3DBLEND_DESTCOLOR:
    case D3DBLEND_INVDESTCOLOR:
      return true;
    case D3DBLEND_DESTALPHA:
    case D3DBLEND_INVDESTALPHA:
      return destHasAlpha;
    default:
      return false;
  }
}

// Unknown factors count as ONE.
Rgba Factor(DWORD factor, const Rgba& s, const Rgba& d) {
  Rgba f;
  for (int i = 0; i < 4; ++i) {
    switch (factor) {
      case D3DBLEND_ZERO:
        f.c[i] = 0;
        break;
      case D3DBLEND_SRCCOLOR:
        f.c[i] = s.c[i];
        break;
      case D3DBLEND_INVSRCCOLOR:
        f.c[i] = 255 - s.c[i];
        break;
      case D3DBLEND_SRCALPHA:
        f.c[i] = s.c[3];
        break;
      case D3DBLEND_INVSRCALPHA:
        f.c[i] = 255 - s.c[3];
        break;
      case D3DBLEND_DESTALPHA:
        f.c[i] = d.c[3];
        break;
      case D3DBLEND_INVDESTALPHA:
        f.c[i] = 255 - d.c[3];
        break;
      case D3DBLEND_DESTCOLOR:
        f.c[i] = d.c[i];
        break;
      case D3DBLEND_INVDESTCOLOR:
        f.c[i] = 255 - d.c[i];
        break;
      default:
        // D3DBLEND_ONE has no case of its own and is served here.
        f.c[i] = 255;
    }
  }
  return f;
}

// (s * fs + d * fd) / 255 per channel, saturated.
uint32_t Blend(const Rgba& s, const Rgba& fs, const Rgba& d, const Rgba& fd) {
  Rgba out;
  // Adding 127 rounds to the nearest. The sum can reach twice 255 * 255, with ONE for both factors
  // for instance, hence the cap.
  for (int i = 0; i < 4; ++i) out.c[i] = std::min<uint32_t>(255, (s.c[i] * fs.c[i] + d.c[i] * fd.c[i] + 127) / 255);
  return Join(out);
}

// ---- Destination access ----------------------------------------------------

// 32-bit targets with 8-bit channels in the usual places.
struct Target32 {
  uint32_t* row;
  bool alpha;
  // Without an alpha channel the top byte may hold anything, so it reads as opaque and is written
  // as zero.
  uint32_t Read(int x) const { return alpha ? row[x] : row[x] | 0xFF000000u; }
  void Write(int x, uint32_t argb) const { row[x] = alpha ? argb : argb & 0x00FFFFFFu; }
};

struct TargetAny {
  uint8_t* row;
  const PixelCodec* codec;
  int bytes;
  uint32_t Read(int x) const { return codec->ToArgb(LoadPixelValue(row + x * bytes, bytes)); }
  void Write(int x, uint32_t argb) const { StorePixelValue(row + x * bytes, bytes, codec->FromArgb(argb)); }
};

bool IsPlain32(const DDPIXELFORMAT& f) {
  // The alpha mask counts only when the format declares alpha pixels; otherwise its value is
  // ignored.
  return f.dwRGBBitCount == 32 && f.dwRBitMask == 0xFF0000 && f.dwGBitMask == 0xFF00 && f.dwBBitMask == 0xFF &&
         (!(f.dwFlags & DDPF_ALPHAPIXELS) || f.dwRGBAlphaBitMask == 0xFF000000u);
}

// Turns the run-time comparison into a type, so that body is compiled once per comparison and its
// pixel loop has no switch inside. The body must accept any callable taking two uint32_t.
template <class Body>
void WithComparison(DWORD func, Body&& body) {
  switch (func) {
    case D3DCMP_NEVER:
      return body([](uint32_t, uint32_t) { return false; });
    case D3DCMP_LESS:
      return body(std::less<uint32_t>{});
    case D3DCMP_EQUAL:
      return body(std::equal_to<uint32_t>{});
    case D3DCMP_LESSEQUAL:
      return body(std::less_equal<uint32_t>{});
    case D3DCMP_GREATER:
      return body(std::greater<uint32_t>{});
    case D3DCMP_NOTEQUAL:
      return body(std::not_equal_to<uint32_t>{});
    case D3DCMP_GREATEREQUAL:
      return body(std::greater_equal<uint32_t>{});
    // D3DCMP_ALWAYS and unknown values pass everything.
    default:
      return body([](uint32_t, uint32_t) { return true; });
  }
}

bool Passes(DWORD func, uint32_t value, uint32_t reference) {
  bool result = false;
  WithComparison(func, [&](auto compare) { result = compare(value, reference); });
  return result;
}

// ---- Per-span state ---------------------------------------------------------

// One run of pixels on a row, worked through in stages.
struct Chunk {
  // The arrays start uninitialised and only the first count entries are used. Depth is filled by
  // the depth test alone, and colour stays unset when the triangle has one constant colour.
  int x = 0;
  int count = 0;
  uint8_t mask[kChunk];
  uint32_t depth[kChunk];
  uint32_t colour[kChunk];
};

// Attribute values at the current pixel, in fixed point, and their steps.
struct SpanState {
  int32_t colour[4];
  int32_t colourStep[4];
  int64_t s, sStep, t, tStep;  // texel coordinates * 65536, wrapped into the texture
  int64_t depth, depthStep;    // z-buffer value * 65536
};

struct ScreenVertex {
  float x, y;
  float attribute[kAttributes];
};

// What a triangle needs while its spans are filled.
struct TriangleSetup {
  // An attribute at (x, y) is value + (x - originX) * stepX + (y - originY) * stepY, the origin
  // being the first vertex after snapping.
  double originX = 0;
  double originY = 0;
  double value[kAttributes] = {};
  double stepX[kAttributes] = {};
  double stepY[kAttributes] = {};
  bool constantDiffuse = false;
  bool constantColour = false;
  uint32_t colour = 0;  // the diffuse colour, or the final one when constantColour
};

struct SnappedPoint {
  int64_t x, y;
};

// 1.03 becomes 16 sixteenths, which is 1.0. Edges and attribute planes both start from these
// points, so they describe the same triangle.
SnappedPoint Snap(float x, float y) { return SnappedPoint{std::llround(x * kSubpixel), std::llround(y * kSubpixel)}; }

// An edge from top to bottom, in subpixels.
struct Edge {
  SnappedPoint top, bottom;
  // The first pixel column whose centre lies on or right of the edge at the
  // centre row y: left edges include it, right edges stop before it.
  int64_t FirstColumnAt(int64_t y) const {
    // Pixel centres sit at whole coordinates, and dy must be above zero. For an edge from (0, 0)
    // to (32, 64) in subpixels, row 1 gives 512 / 1024, which rounds up to column 1: the edge
    // passes at x = 0.5.
    const int64_t dy = bottom.y - top.y;
    const int64_t num = top.x * dy + (y * kSubpixel - top.y) * (bottom.x - top.x);
    return CeilDiv(num, dy * kSubpixel);
  }
};

int64_t Cross(const SnappedPoint& o, const SnappedPoint& a, const SnappedPoint& b) {
  // Twice the signed area of the triangle in square subpixels. Swapping two points flips the sign.
  return (a.x - o.x) * (b.y - o.y) - (b.x - o.x) * (a.y - o.y);
}

uint32_t Level(double value) { return static_cast<uint32_t>(std::clamp(std::lround(value), 0L, 255L)); }

uint32_t DiffuseAt(const float* attribute) {
  return Level(attribute[kBlue]) | (Level(attribute[kGreen]) << 8) | (Level(attribute[kRed]) << 16) |
         (Level(attribute[kAlpha]) << 24);
}

TriangleSetup MakeSetup(const ScreenVertex* const v[3], const SnappedPoint p[3], const ArgbImage* texture) {
  TriangleSetup t;
  const double scale = 1.0 / kSubpixel;
  t.originX = static_cast<double>(p[0].x) * scale;
  t.originY = static_cast<double>(p[0].y) * scale;
  const double dx1 = static_cast<double>(p[1].x - p[0].x) * scale;
  const double dy1 = static_cast<double>(p[1].y - p[0].y) * scale;
  const double dx2 = static_cast<double>(p[2].x - p[0].x) * scale;
  const double dy2 = static_cast<double>(p[2].y - p[0].y) * scale;
  // This is the snapped area in pixels, doubled and signed. FillTriangle has already dropped zero
  // areas, so the divisions below are sound.
  const double det = dx1 * dy2 - dx2 * dy1;
  for (int i = 0; i < kAttributes; ++i) {
    const double a0 = v[0]->attribute[i];
    const double d1 = v[1]->attribute[i] - a0;
    const double d2 = v[2]->attribute[i] - a0;
    t.value[i] = a0;
    // Solves for the plane through the three values. With corners (0, 0), (10, 0), (0, 10) and
    // values 0, 100, 50, det is 100, stepX is 10 and stepY is 5.
    t.stepX[i] = (d1 * dy2 - d2 * dy1) / det;
    t.stepY[i] = (d2 * dx1 - d1 * dx2) / det;
  }
  // Compared after rounding to bytes, so tiny float differences, such as clipping can leave, still
  // count as one colour.
  const uint32_t diffuse[3] = {DiffuseAt(v[0]->attribute), DiffuseAt(v[1]->attribute), DiffuseAt(v[2]->attribute)};
  t.constantDiffuse = diffuse[0] == diffuse[1] && diffuse[0] == diffuse[2];
  t.colour = diffuse[0];
  // A uniform texture is represented by its first texel wherever the point falls, so the final
  // colour can be computed here once.
  t.constantColour = t.constantDiffuse && (!texture || texture->uniform);
  if (t.constantColour && texture) t.colour = Modulate(texture->texels[0], t.colour);
  return t;
}

// Fills the triangle's pixels through the stages of the pixel pipeline.
class SpanFiller {
 public:
  // Keeps references to target, settings and setup, which must outlive the filler. Choices that
  // hold for the whole triangle are made here, not per pixel.
  SpanFiller(const RasterTarget& target, const RasterSettings& settings, const ArgbImage* texture,
             const TriangleSetup& setup)
      : target_(target), settings_(settings), texture_(texture), setup_(setup) {
    const DDPIXELFORMAT& format = target.colour.format;
    plain32_ = IsPlain32(format);
    destAlpha_ = (format.dwFlags & DDPF_ALPHAPIXELS) != 0;
    // The codec exists exactly when plain32_ is false; WriteColour relies on that when it
    // dereferences it.
    if (!plain32_) codec_.emplace(format);
    // With zTest off the depth buffer is left alone entirely: Span writes depth only where it has
    // also tested it.
    depthTest_ = settings.zTest && target.depth.pixels;
    depthBytes_ = depthTest_ ? BytesPerPixel(target.depth.format) : 0;
    depthMax_ = depthTest_ ? target.depth.format.dwZBitMask : 0;
    const bool readsDest = !settings.blend || FactorReadsDest(settings.srcBlend, destAlpha_) ||
                           FactorReadsDest(settings.destBlend, destAlpha_);
    constantBlend_ = settings.blend && setup.constantColour && !readsDest;
    if (constantBlend_) PrepareConstantBlend();
  }

  // The right end is exclusive. The caller has already clipped y, left and right to the viewport,
  // and nothing below checks them again.
  void Span(int y, int left, int right) {
    // Set up once per span; later chunks go on from where the last one stopped. A stage must
    // therefore step its values for masked pixels too, or the rest of the row would shift.
    SpanState state = StartAt(left, y);
    for (int x = left; x < right; x += kChunk) {
      Chunk chunk;
      chunk.x = x;
      chunk.count = std::min(kChunk, right - x);
      std::memset(chunk.mask, 1, static_cast<size_t>(chunk.count));
      if (depthTest_) TestDepth(chunk, y, state);
      Shade(chunk, state);
      // A constant colour was tested once for the whole triangle in FillTriangle.
      if (settings_.alphaTest && !setup_.constantColour) TestAlpha(chunk);
      // Comes after the alpha test, so a pixel discarded for its alpha leaves no depth behind to
      // hide what is drawn later.
      if (depthTest_ && settings_.zWrite) WriteDepth(chunk, y);
      WriteColour(chunk, y);
    }
  }

 private:
  SpanState StartAt(int x, int y) const {
    const double dx = x - setup_.originX;
    const double dy = y - setup_.originY;
    double at[kAttributes];
    for (int i = 0; i < kAttributes; ++i) at[i] = setup_.value[i] + dx * setup_.stepX[i] + dy * setup_.stepY[i];
    SpanState s{};
    // Half a unit added once, so that dropping the fraction rounds.
    for (int i = 0; i < 4; ++i) {
      s.colour[i] = static_cast<int32_t>(std::lround(at[i] * kFixedOne)) + kFixedHalf;
      s.colourStep[i] = static_cast<int32_t>(std::lround(setup_.stepX[i] * kFixedOne));
    }
    if (texture_) {
      const int64_t width = int64_t{texture_->width} << 16;
      const int64_t height = int64_t{texture_->height} << 16;
      s.s = FloorMod(std::llround(at[kS] * kFixedOne), width);
      // Steps are wrapped as well, so a backward step becomes a long forward one: -1 texel in a
      // width of 64 turns into 63, and 5 + 63 - 64 is 4. ApplyTexture then needs no test for
      // negative values.
      s.sStep = FloorMod(std::llround(setup_.stepX[kS] * kFixedOne), width);
      s.t = FloorMod(std::llround(at[kT] * kFixedOne), height);
      s.tStep = FloorMod(std::llround(setup_.stepX[kT] * kFixedOne), height);
    }
    // Depth needs 64 bits: a 32-bit depth value times 65536 takes 48.
    s.depth = std::llround(at[kDepth] * depthMax_ * kFixedOne) + kFixedHalf;
    s.depthStep = std::llround(setup_.stepX[kDepth] * depthMax_ * kFixedOne);
    return s;
  }

  uint8_t* Row(const PixelBuffer& buffer, int y) const {
    return buffer.pixels + static_cast<ptrdiff_t>(y) * buffer.pitch;
  }

  template <int Bytes, class Compare>
  void TestDepthAs(Chunk& chunk, int y, SpanState& state, Compare compare) const {
    const uint8_t* row = Row(target_.depth, y) + static_cast<ptrdiff_t>(chunk.x) * Bytes;
    const int64_t maxValue = depthMax_;
    for (int i = 0; i < chunk.count; ++i) {
      // Pixel centres near an edge can land slightly outside the vertex range through rounding, so
      // the value is clamped to what the buffer can hold.
      const uint32_t z = static_cast<uint32_t>(std::clamp<int64_t>(state.depth >> 16, 0, maxValue));
      state.depth += state.depthStep;
      chunk.depth[i] = z;
      // Overwrites the mask instead of combining with it, so this must be the first test of a
      // chunk.
      chunk.mask[i] = compare(z, LoadPixelValue(row + i * Bytes, Bytes));
    }
  }

  void TestDepth(Chunk& chunk, int y, SpanState& state) const {
    // The comparison and the pixel size both become template arguments, leaving neither choice
    // inside the pixel loop.
    WithComparison(settings_.zFunc, [&](auto compare) {
      switch (depthBytes_) {
        case 2:
          return TestDepthAs<2>(chunk, y, state, compare);
        case 3:
          return TestDepthAs<3>(chunk, y, state, compare);
        default:
          return TestDepthAs<4>(chunk, y, state, compare);
      }
    });
  }

  // Stores the values TestDepth left in the chunk, so it needs that stage to have run.
  void WriteDepth(const Chunk& chunk, int y) const {
    uint8_t* row = Row(target_.depth, y) + static_cast<ptrdiff_t>(chunk.x) * depthBytes_;
    for (int i = 0; i < chunk.count; ++i) {
      if (chunk.mask[i]) StorePixelValue(row + i * depthBytes_, depthBytes_, chunk.depth[i]);
    }
  }

  void Shade(Chunk& chunk, SpanState& state) const {
    // The chunk's colours stay unset here; WriteColourTo takes the setup's colour instead.
    if (setup_.constantColour) return;
    ShadeDiffuse(chunk, state);
    if (texture_) ApplyTexture(chunk, state);
  }

  void ShadeDiffuse(Chunk& chunk, SpanState& state) const {
    if (setup_.constantDiffuse) {
      std::fill_n(chunk.colour, chunk.count, setup_.colour);
      return;
    }
    for (int i = 0; i < chunk.count; ++i) {
      uint32_t argb = 0;
      for (int c = 0; c < 4; ++c) {
        // Rounding can push an interpolated channel just past 0 or 255, and without the clamp it
        // would spill into the neighbouring channels.
        argb |= static_cast<uint32_t>(std::clamp(state.colour[c] >> 16, 0, 255)) << (8 * c);
        state.colour[c] += state.colourStep[c];
      }
      chunk.colour[i] = argb;
    }
  }

  // Bilinear filtering with wrap addressing: texel centres sit at
  // (i + 0.5) / size, and the last texel blends into the first.
  void ApplyTexture(Chunk& chunk, SpanState& state) const {
    if (texture_->uniform) {
      for (int i = 0; i < chunk.count; ++i) chunk.colour[i] = Modulate(texture_->texels[0], chunk.colour[i]);
      return;
    }
    const int width = texture_->width;
    const int height = texture_->height;
    const int64_t sLimit = int64_t{width} << 16;
    const int64_t tLimit = int64_t{height} << 16;
    const uint32_t* texels = texture_->texels.data();
    for (int i = 0; i < chunk.count; ++i) {
      // The wrapped coordinate is below sLimit, so x0 is a valid column. A value of 3.25 texels is
      // 212992: x0 is 3 and fx is 64, so texel 4 weighs 64 of 256 and texel 3 the other 192.
      const int x0 = static_cast<int>(state.s >> 16);
      const int y0 = static_cast<int>(state.t >> 16);
      const int x1 = x0 + 1 == width ? 0 : x0 + 1;
      const int y1 = y0 + 1 == height ? 0 : y0 + 1;
      const uint32_t fx = static_cast<uint32_t>(state.s >> 8) & 0xFF;
      const uint32_t fy = static_cast<uint32_t>(state.t >> 8) & 0xFF;
      const uint32_t* row0 = texels + static_cast<ptrdiff_t>(y0) * width;
      const uint32_t* row1 = texels + static_cast<ptrdiff_t>(y1) * width;
      const uint32_t texel = Lerp(Lerp(row0[x0], row0[x1], fx), Lerp(row1[x0], row1[x1], fx), fy);
      chunk.colour[i] = Modulate(texel, chunk.colour[i]);
      state.s += state.sStep;
      // Position and step are both below the limit, so their sum is below twice the limit and one
      // subtraction is enough.
      if (state.s >= sLimit) state.s -= sLimit;
      state.t += state.tStep;
      if (state.t >= tLimit) state.t -= tLimit;
    }
  }

  void TestAlpha(Chunk& chunk) const {
    const uint32_t reference = settings_.alphaRef & 0xFF;
    WithComparison(settings_.alphaFunc, [&](auto compare) {
      // Combines with the depth result, so a pixel that failed there stays out.
      for (int i = 0; i < chunk.count; ++i) chunk.mask[i] &= compare(chunk.colour[i] >> 24, reference);
    });
  }

  void PrepareConstantBlend() {
    const Rgba s = Split(setup_.colour);
    // Any alpha factor of the destination reaching this point belongs to a target without alpha,
    // so 255 is the right value for it.
    const Rgba opaque = Split(0xFF000000u);  // dest factors here never read the dest's colour
    const Rgba fs = Factor(settings_.srcBlend, s, opaque);
    const Rgba fd = Factor(settings_.destBlend, s, opaque);
    for (int i = 0; i < 4; ++i) {
      // Holds the source half of Blend's sum together with its rounding term. Blue 200 at alpha
      // 128 with SRCALPHA and INVSRCALPHA gives a base of 25727 and a weight of 127; over 100 that
      // is 38427 / 255 = 150, as Blend computes.
      blendBase_[i] = s.c[i] * fs.c[i] + 127;
      blendDest_[i] = fd.c[i];
    }
  }

  template <class Target>
  void WriteColourTo(const Chunk& chunk, const Target& target) const {
    const uint32_t* colours = setup_.constantColour ? nullptr : chunk.colour;
    for (int i = 0; i < chunk.count; ++i) {
      if (!chunk.mask[i]) continue;
      const int x = chunk.x + i;
      const uint32_t source = colours ? colours[i] : setup_.colour;
      if (!settings_.blend) {
        target.Write(x, source);
      } else if (constantBlend_) {
        const Rgba d = Split(target.Read(x));
        Rgba out;
        for (int c = 0; c < 4; ++c) out.c[c] = std::min<uint32_t>(255, (blendBase_[c] + d.c[c] * blendDest_[c]) / 255);
        target.Write(x, Join(out));
      } else {
        // Factors may depend on the pixel here, so they are worked out afresh for each one.
        const Rgba s = Split(source);
        const Rgba d = Split(target.Read(x));
        target.Write(x, Blend(s, Factor(settings_.srcBlend, s, d), d, Factor(settings_.destBlend, s, d)));
      }
    }
  }

  void WriteColour(const Chunk& chunk, int y) const {
    uint8_t* row = Row(target_.colour, y);
    if (plain32_) {
      WriteColourTo(chunk, Target32{reinterpret_cast<uint32_t*>(row), destAlpha_});
    } else {
      WriteColourTo(chunk, TargetAny{row, &*codec_, BytesPerPixel(target_.colour.format)});
    }
  }

  const RasterTarget& target_;
  const RasterSettings& settings_;
  const ArgbImage* texture_;
  const TriangleSetup& setup_;
  bool plain32_ = false;
  bool destAlpha_ = false;
  std::optional<PixelCodec> codec_;
  bool depthTest_ = false;
  int depthBytes_ = 0;
  // The z mask of the format doubles as the largest depth value, so a depth of 1.0 maps to it.
  uint32_t depthMax_ = 0;
  bool constantBlend_ = false;
  uint32_t blendBase_[4] = {};
  uint32_t blendDest_[4] = {};
};

// Rows and columns whose centres lie inside the triangle, with the top-left
// rule for centres on an edge: left and top edges take them, right and
// bottom edges leave them to the neighbour.
void FillTriangle(const RasterTarget& target, const RasterSettings& settings, const ArgbImage* texture,
                  const ScreenVertex* const v[3]) {
  const SnappedPoint p[3] = {Snap(v[0]->x, v[0]->y), Snap(v[1]->x, v[1]->y), Snap(v[2]->x, v[2]->y)};
  const int64_t area = Cross(p[0], p[1], p[2]);  // > 0: clockwise on the screen
  // A triangle without area has no attribute plane, and MakeSetup would divide by zero.
  if (area == 0) return;
  if ((settings.cullMode == D3DCULL_CCW && area < 0) || (settings.cullMode == D3DCULL_CW && area > 0)) return;

  const TriangleSetup setup = MakeSetup(v, p, texture);
  // With one colour all pixels share the same alpha, so a failure here rejects the triangle,
  // including its depth writes.
  if (setup.constantColour && settings.alphaTest &&
      !Passes(settings.alphaFunc, setup.colour >> 24, settings.alphaRef & 0xFF)) {
    return;
  }

  // Sort top to bottom; the long edge runs from the first to the last.
  int order[3] = {0, 1, 2};
  // Ties in y go by index, so the order is fully determined.
  std::sort(order, order + 3, [&](int i, int j) { return p[i].y < p[j].y || (p[i].y == p[j].y && i < j); });
  const SnappedPoint& top = p[order[0]];
  const SnappedPoint& mid = p[order[1]];
  const SnappedPoint& bottom = p[order[2]];
  const Edge longEdge{top, bottom};
  // A positive cross product puts the middle corner to the right of the long edge.
  const bool longOnLeft = Cross(top, mid, bottom) > 0;
  // Clipping lets triangles reach beyond the viewport as far as the guard band, so these bounds
  // are what keeps spans inside it.
  const int64_t clipTop = target.viewY;
  const int64_t clipBottom = int64_t{target.viewY} + target.viewHeight;
  const int64_t clipLeft = target.viewX;
  const int64_t clipRight = int64_t{target.viewX} + target.viewWidth;

  SpanFiller filler(target, settings, texture, setup);
  const Edge shortEdges[2] = {Edge{top, mid}, Edge{mid, bottom}};
  for (const Edge& shortEdge : shortEdges) {
    // Rows run from the first centre at or below the edge's top to the last one above its bottom:
    // 8 to 40 subpixels gives rows 1 and 2. A row through the middle corner thus belongs to the
    // second short edge alone. A flat edge yields no rows, so FirstColumnAt is not asked to divide
    // by zero.
    const int64_t first = std::max(CeilDiv(shortEdge.top.y, kSubpixel), clipTop);
    const int64_t last = std::min(CeilDiv(shortEdge.bottom.y, kSubpixel), clipBottom);
    for (int64_t y = first; y < last; ++y) {
      const int64_t a0 = longEdge.FirstColumnAt(y);
      const int64_t b0 = shortEdge.FirstColumnAt(y);
      const int64_t left = std::max(longOnLeft ? a0 : b0, clipLeft);
      const int64_t right = std::min(longOnLeft ? b0 : a0, clipRight);
      if (left < right) filler.Span(static_cast<int>(y), static_cast<int>(left), static_cast<int>(right));
    }
  }
}

}  // namespace

// The texture may be null; pixels then take the diffuse colour alone.
Rasterizer::Rasterizer(const RasterTarget& target, const RasterSettings& settings, const ArgbImage* texture)
    : target_(target), settings_(settings), texture_(texture) {}

void Rasterizer::DrawTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) {
  const unsigned outA = OutsideMask(a), outB = OutsideMask(b), outC = OutsideMask(c);
  if (outA & outB & outC) return;  // wholly outside one plane
  // Clipping reads one buffer and writes the other, swapping after each plane.
  ClipVertex buffers[2][kMaxClipped] = {{a, b, c}};
  int count = 3;
  int current = 0;
  const unsigned anyOutside = outA | outB | outC;
  for (int plane = 0; plane < kPlanes && count >= 3; ++plane) {
    // New points lie between existing ones, so a plane that all three corners satisfy can be
    // skipped.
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
    // Maps -1..1 to the viewport, with y turned to point down. At x / w = 0.5 in a viewport 640
    // wide, the pixel is 480 from its left side.
    s.x = static_cast<float>(target_.viewX) + (1.0f + v.x * inverseW) * static_cast<float>(target_.viewWidth) * 0.5f;
    s.y = static_cast<float>(target_.viewY) + (1.0f - v.y * inverseW) * static_cast<float>(target_.viewHeight) * 0.5f;
    const float z = target_.minZ + v.z * inverseW * (target_.maxZ - target_.minZ);
    // Subtracting half a texel puts texel centres at whole numbers, which lets ApplyTexture take
    // the integer part as the left texel and the fraction as the weight. Attributes are not
    // divided by w; they run linearly across the screen.
    const float values[kAttributes] = {v.b, v.g, v.r, v.a, v.u * texWidth - 0.5f, v.v * texHeight - 0.5f, z};
    std::copy(std::begin(values), std::end(values), s.attribute);
  }
  // The clipped polygon is convex, so a fan from its first corner covers it. Neighbours in the fan
  // share the same snapped edge, and the fill rule gives each pixel on it to one of them.
  for (int i = 1; i + 1 < count; ++i) {
    const ScreenVertex* const triangle[3] = {&screen[0], &screen[i], &screen[i + 1]};
    FillTriangle(target_, settings_, texture_, triangle);
  }
}

