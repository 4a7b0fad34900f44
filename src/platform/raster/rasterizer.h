// Software rasterization of pre-lit triangles for the Direct3D stand-in:
// clipping in homogeneous space, the viewport mapping, a top-left fill
// rule with pixel centres on integer coordinates, Gouraud colour, affine
// bilinear texturing with wrap addressing, the alpha test, alpha blending
// and the z test.
#pragma once

#include <cstdint>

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

class Rasterizer {
 public:
  // texture null: the diffuse colour alone.
  Rasterizer(const RasterTarget& target, const RasterSettings& settings, const ArgbImage* texture);

  void DrawTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c);

 private:
  RasterTarget target_;
  RasterSettings settings_;
  const ArgbImage* texture_;
};
