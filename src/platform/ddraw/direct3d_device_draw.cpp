// DrawPrimitive: vertices through world x view x projection into clip
// space, then triangle by triangle into the rasterizer.
#include <cstring>
#include <optional>
#include <vector>

#include "platform/ddraw/direct3d_device.h"
#include "platform/ddraw/direct_draw_surface.h"
#include "platform/raster/pending_depth.h"
#include "platform/raster/rasterizer.h"
#include "platform/raster/uniform_fade.h"

namespace {

// As many vertices as one call of this Direct3D generation may draw.
constexpr DWORD kMaxVertices = 0xFFFF;

struct Matrix {
  float m[4][4];
};

Matrix ToMatrix(const D3DMATRIX& d) {
  Matrix out;
  // The copy below relies on both types being sixteen floats in row order; this at least stops the
  // build if their sizes differ.
  static_assert(sizeof(out.m) == sizeof(D3DMATRIX));
  std::memcpy(out.m, &d, sizeof(out.m));
  return out;
}

// a then b, for row vectors (p * a * b).
Matrix Multiply(const Matrix& a, const Matrix& b) {
  // Must start at zero, since the products are added up in place.
  Matrix out{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      for (int k = 0; k < 4; ++k) out.m[r][c] += a.m[r][k] * b.m[k][c];
    }
  }
  return out;
}

ClipVertex Transform(const D3DLVERTEX& v, const Matrix& t) {
  float p[4];
  // The vertex is a row vector with w taken as 1, so row 3 of the matrix is added whole as the
  // translation. With x 1 and an otherwise identity matrix whose m[3][0] is 5, the result is x 6.
  for (int c = 0; c < 4; ++c) p[c] = v.x * t.m[0][c] + v.y * t.m[1][c] + v.z * t.m[2][c] + t.m[3][c];
  auto channel = [&](int shift) { return static_cast<float>((v.color >> shift) & 0xFF); };
  // Colour channels go in from the lowest byte up and stay in 0..255: 0xFF804020 gives 32, 64, 128
  // and 255. No division by w happens here.
  return ClipVertex{p[0], p[1], p[2], p[3], channel(0), channel(8), channel(16), channel(24), v.tu, v.tv};
}

}  // namespace

HRESULT Direct3DDevice::DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, void* vertices, DWORD count, DWORD) {
  if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
  if (vertexFormat != D3DFVF_LVERTEX || !vertices) return DDERR_INVALIDPARAMS;
  if (type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLELIST) return DDERR_INVALIDPARAMS;
  if (count < 3 || count > kMaxVertices || (type == D3DPT_TRIANGLELIST && count % 3 != 0)) {
    return DDERR_INVALIDPARAMS;
  }
  if (target_->Lost() || (texture_ && texture_->Lost())) return DDERR_SURFACELOST;

  const Matrix transform = Multiply(Multiply(ToMatrix(world_), ToMatrix(view_)), ToMatrix(projection_));
  const auto* input = static_cast<const D3DLVERTEX*>(vertices);
  std::vector<ClipVertex> clip(count);
  for (DWORD i = 0; i < count; ++i) clip[i] = Transform(input[i], transform);

  // The target's memory is made current only once the drawing is known to
  // need it: a fade over the whole target may be deferred with what it fades.
  RasterTarget target;
  target.colour = target_->PixelsAsIs();
  if (zBuffer_) {
    target.depth = zBuffer_->PixelsAsIs();
    target.pendingDepth = zBuffer_->Pending();
  }
  target.viewX = static_cast<int>(viewport_.dwX);
  target.viewY = static_cast<int>(viewport_.dwY);
  target.viewWidth = static_cast<int>(viewport_.dwWidth);
  target.viewHeight = static_cast<int>(viewport_.dwHeight);
  target.minZ = viewport_.dvMinZ;
  target.maxZ = viewport_.dvMaxZ;

  RasterSettings settings;
  settings.zTest = State(D3DRENDERSTATE_ZENABLE) != FALSE;
  settings.zWrite = State(D3DRENDERSTATE_ZWRITEENABLE) != FALSE;
  settings.zFunc = State(D3DRENDERSTATE_ZFUNC);
  settings.alphaTest = State(D3DRENDERSTATE_ALPHATESTENABLE) != FALSE;
  settings.alphaFunc = State(D3DRENDERSTATE_ALPHAFUNC);
  settings.alphaRef = State(D3DRENDERSTATE_ALPHAREF);
  settings.blend = State(D3DRENDERSTATE_ALPHABLENDENABLE) != FALSE;
  settings.srcBlend = State(D3DRENDERSTATE_SRCBLEND);
  settings.destBlend = State(D3DRENDERSTATE_DESTBLEND);
  settings.cullMode = State(D3DRENDERSTATE_CULLMODE);

  Rasterizer rasterizer(target, settings, texture_ ? &texture_->Texels() : nullptr);
  if (type == D3DPT_TRIANGLELIST) {
    for (DWORD i = 0; i + 2 < count; i += 3) rasterizer.PlanTriangle(clip[i], clip[i + 1], clip[i + 2]);
  } else {
    // Every other triangle of a strip is turned round, so all keep the
    // winding of the first.
    for (DWORD i = 0; i + 2 < count; ++i) {
      if (i % 2 == 0) {
        rasterizer.PlanTriangle(clip[i], clip[i + 1], clip[i + 2]);
      } else {
        rasterizer.PlanTriangle(clip[i + 1], clip[i], clip[i + 2]);
      }
    }
  }
  bool writesDepth = false;
  const std::optional<UniformFade> fade = rasterizer.PlannedFade(writesDepth);
  if (fade && target_->DeferFade(*fade)) {
    if (writesDepth) rasterizer.DrawPlannedDepth();
  } else {
    target_->Pixels();
    rasterizer.DrawPlanned();
  }
  if (fade) target_->FadedWhole();
  if (zBuffer_) zBuffer_->SettlePending();
  target_->ContentChanged();
  return D3D_OK;
}
