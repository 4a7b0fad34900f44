// The pixel pipeline behind the rasterizer: one triangle's spans go
// through the depth test, shading (Gouraud colour times bilinear texels),
// the alpha test, the depth write and blending, four pixels at a time.
#pragma once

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

// Fills the spans of one triangle.
void FillSpans(const RasterTarget& target, const RasterSettings& settings, const ArgbImage* texture,
               const TriangleSetup& setup, const std::vector<SpanRow>& rows);

// Scalar forms for whole-triangle decisions: a D3DCMP comparison, and the
// texture stage's colour product (each channel a * b / 255, rounded).
bool RasterCompare(DWORD func, uint32_t value, uint32_t reference);
uint32_t ModulateColour(uint32_t a, uint32_t b);
