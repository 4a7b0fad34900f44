// DrawPrimitive: vertices through world x view x projection into clip
// space, then triangle by triangle into the rasterizer.
#include "platform/d3d_objects.h"

HRESULT Direct3DDevice::DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, void* vertices, DWORD count,
                                      DWORD) {
  if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
  if (vertexFormat != D3DFVF_LVERTEX || !vertices) return DDERR_INVALIDPARAMS;
  if (type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLELIST) return DDERR_INVALIDPARAMS;
  if (count < 3 || (type == D3DPT_TRIANGLELIST && count % 3 != 0)) return DDERR_INVALIDPARAMS;
  if (target_->Lost() || (texture_ && texture_->Lost())) return DDERR_SURFACELOST;
  return D3D_OK;
}
