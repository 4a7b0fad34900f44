// Software rasterization of pre-lit triangles for the Direct3D stand-in:
// clipping in homogeneous space, the viewport mapping, a top-left fill
// rule with pixel centres on integer coordinates, Gouraud colour, affine
// bilinear texturing with wrap addressing, the alpha test, alpha blending
// and the z test.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/pixels/argb_image.h"
#include "platform/pixels/pixel_buffer.h"

// A vertex after the world, view and projection transforms, before the
// perspective divide. Colour channels are 0..255.
struct ClipVertex {
  float x, y, z, w;
  float b, g, r, a;
  float u, v;
};

class PendingDepth;

// Pixels left..right-1 of row y, inside the viewport.
struct SpanRow {
  int y;
  int left;
  int right;
};

struct RasterTarget {
  PixelBuffer colour;
  PixelBuffer depth;  // pixels null when there is no z-buffer
  // Set when the z-buffer holds one value everywhere without it being
  // written into depth yet.
  PendingDepth* pendingDepth = nullptr;
  int viewX = 0;
  int viewY = 0;
  int viewWidth = 0;
  int viewHeight = 0;
  float minZ = 0.0f;
  float maxZ = 1.0f;
};

struct RasterSettings {
  bool zTest = false;
  bool zWrite = true;
  DWORD zFunc = 4;  // D3DCMP_LESSEQUAL
  bool alphaTest = false;
  DWORD alphaFunc = 8;  // D3DCMP_ALWAYS
  DWORD alphaRef = 0;
  bool blend = false;
  DWORD srcBlend = 2;   // D3DBLEND_ONE
  DWORD destBlend = 1;  // D3DBLEND_ZERO
  DWORD cullMode = 3;   // D3DCULL_CCW
};

class UniformFade;
struct PlannedTriangle;

class Rasterizer {
 public:
  // texture null: the diffuse colour alone.
  Rasterizer(const RasterTarget& target, const RasterSettings& settings, const ArgbImage* texture);
  ~Rasterizer();
  Rasterizer(const Rasterizer&) = delete;
  Rasterizer& operator=(const Rasterizer&) = delete;

  // Triangles are set up and their spans found without touching the
  // target, then drawn in order.
  void PlanTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c);
  void DrawPlanned();
  // The fade the planned triangles are, when they blend one colour at
  // fixed factors over every pixel of the target exactly once, each row
  // whole and passing its depth test: their colour may then be applied
  // later to whatever each pixel holds. None otherwise. writesDepth says
  // whether the triangles would change the z-buffer.
  std::optional<UniformFade> PlannedFade(bool& writesDepth) const;
  // The planned triangles' depth tests and writes without their colour,
  // for a fade whose colour goes elsewhere.
  void DrawPlannedDepth();

 private:
  RasterTarget target_;
  RasterSettings settings_;
  const ArgbImage* texture_;
  std::vector<PlannedTriangle> planned_;
};
