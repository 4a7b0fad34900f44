// The pixel pipeline behind the rasterizer: one triangle's spans go
// through the depth test, shading (Gouraud colour times bilinear texels),
// the alpha test, the depth write and blending, four pixels at a time.
#pragma once

#include <optional>
#include <vector>

#include "platform/raster/rasterizer.h"

enum RasterAttribute { kBlue, kGreen, kRed, kAlpha, kTexS, kTexT, kDepth, kAttributes };

// A triangle's attributes as planes over the screen: value at the origin
// and change per pixel in x and y. Texture coordinates are in texels,
// depth in 0..1.
struct TriangleSetup {
  double originX = 0;
  double originY = 0;
  double value[kAttributes] = {};
  double stepX[kAttributes] = {};
  double stepY[kAttributes] = {};
  bool constantDiffuse = false;
  bool constantColour = false;
  // Every pixel's alpha the same (the diffuse alpha over an opaque
  // texture): the alpha test is decided once for the triangle.
  bool constantAlpha = false;
  uint32_t colour = 0;  // the diffuse colour, or the final one when constantColour
};

class UniformFade;

// A triangle set up, with the spans it covers.
struct PlannedTriangle {
  TriangleSetup setup;
  std::vector<SpanRow> rows;
};

// How a triangle's spans write the target's colour: all of it, or none
// (the depth alone, for a fade whose colour goes elsewhere).
enum class SpanColour { Write, Skip };

// Fills the spans of one triangle.
void FillSpans(const RasterTarget& target, const RasterSettings& settings, const ArgbImage* texture,
               const PlannedTriangle& triangle, SpanColour colour = SpanColour::Write);
// The fade a triangle's spans are: each row one colour blended at fixed
// factors, at one depth that every pixel of the row passes (nothing
// written to find out), over a plain 32-bit target without alpha.
// writesDepth is set when drawing the spans would change the z-buffer.
std::optional<UniformFade> SpansAsFade(const RasterTarget& target, const RasterSettings& settings,
                                       const ArgbImage* texture, const PlannedTriangle& triangle, bool& writesDepth);

// Scalar forms for whole-triangle decisions: a D3DCMP comparison, and the
// texture stage's colour product (each channel a * b / 255, rounded).
bool RasterCompare(DWORD func, uint32_t value, uint32_t reference);
uint32_t ModulateColour(uint32_t a, uint32_t b);
