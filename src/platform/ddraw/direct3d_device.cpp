/*
 * Keeps the state that DrawPrimitive draws with, and clears the target and its z-buffer. Setters
 * check their arguments before storing them, so a refused call leaves the device as it was; where
 * DriverCallFails answers true, the method returns E_FAIL and likewise changes nothing. Target,
 * z-buffer and viewport change together in UseTarget, and SetViewport keeps the viewport inside
 * the target. The clears rely on that, since FillRect does no clipping of its own.
 */
#include "platform/ddraw/direct3d_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/reference.h"
#include "platform/ddraw/direct3d.h"
#include "platform/ddraw/direct_draw.h"
#include "platform/ddraw/direct_draw_surface.h"
#include "platform/ddraw/driver_profile.h"

namespace {

constexpr D3DMATRIX kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The raw z-buffer value for a depth in 0..1.
uint32_t DepthValue(const DDPIXELFORMAT& format, float z) {
  // Worked in double, as a float product would lose low bits under a wide mask. Ties round away
  // from zero: 0.5 with a mask of 0xFFFF is 32767.5 and gives 32768.
  const double clamped = std::clamp(static_cast<double>(z), 0.0, 1.0);
  return static_cast<uint32_t>(std::lround(clamped * format.dwZBitMask));
}

// Fills the first row value by value, then copies it to the others.
void FillRect(const PixelBuffer& buffer, const RECT& rect, uint32_t value) {
  // An inverted rectangle ends here; further on, its negative width would become a huge size_t.
  // Any other rectangle must lie inside the buffer.
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  const int bytes = BytesPerPixel(buffer.format);
  const size_t rowBytes = static_cast<size_t>(rect.right - rect.left) * bytes;
  auto rowAt = [&](int y) { return buffer.pixels + static_cast<ptrdiff_t>(y) * buffer.pitch + rect.left * bytes; };
  uint8_t* first = rowAt(rect.top);
  for (int x = 0; x < rect.right - rect.left; ++x) StorePixelValue(first + x * bytes, bytes, value);
  for (int y = rect.top + 1; y < rect.bottom; ++y) std::memcpy(rowAt(y), first, rowBytes);
}

// Areas that do not meet give an inverted rectangle, not an error: x ranges 0..10 and 20..30 give
// left 20 and right 10, which FillRect takes as nothing to fill.
RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

}  // namespace

// The target must not be null: UseTarget reads its size and its z-buffer at once.
Direct3DDevice::Direct3DDevice(Direct3D* d3d, const GUID& type, DirectDrawSurface* target)
    : d3d_(d3d), type_(type), world_(kIdentity), view_(kIdentity), projection_(kIdentity) {
  d3d_->AddRef();
  UseTarget(target);
  // UseTarget has to run first, as it sets zBuffer_. SetRenderTarget does not revisit this state.
  renderStates_[D3DRENDERSTATE_ZENABLE] = zBuffer_ ? TRUE : FALSE;
  renderStates_[D3DRENDERSTATE_ZWRITEENABLE] = TRUE;
  renderStates_[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
  renderStates_[D3DRENDERSTATE_ALPHAFUNC] = D3DCMP_ALWAYS;
  // One and zero make a blend that replaces the target's pixel, should blending be switched on
  // before any factors are set. States not named here start at zero.
  renderStates_[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
  renderStates_[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
  renderStates_[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
  renderStates_[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
  renderStates_[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = TRUE;
  renderStates_[D3DRENDERSTATE_LIGHTING] = TRUE;
  stageStates_[0][D3DTSS_COLOROP] = D3DTOP_MODULATE;
  stageStates_[0][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
  stageStates_[0][D3DTSS_COLORARG2] = D3DTA_DIFFUSE;
}

Direct3DDevice::~Direct3DDevice() {
  ReleaseReference(texture_);
  ReleaseReference(zBuffer_);
  ReleaseReference(target_);
  d3d_->Release();
}

// A new target brings its attached z-buffer and a viewport over all of it.
void Direct3DDevice::UseTarget(DirectDrawSurface* target) {
  ShareReference(target_, target);
  ShareReference(zBuffer_, target->AttachedZBuffer());
  // A viewport set for the old target could reach past a smaller new one, so it is replaced, not
  // carried over.
  viewport_ = D3DVIEWPORT7{0, 0, static_cast<DWORD>(target->Width()), static_cast<DWORD>(target->Height()), 0.0f, 1.0f};
}

HRESULT Direct3DDevice::GetCaps(D3DDEVICEDESC7* desc) {
  if (!desc) return DDERR_INVALIDPARAMS;
  if (DriverCallFails("IDirect3DDevice7::GetCaps")) return E_FAIL;
  *desc = D3DDEVICEDESC7{};
  desc->dpcTriCaps.dwSize = sizeof(D3DPRIMCAPS);
  if (g_driverProfile.zBufferlessHsr) desc->dpcTriCaps.dwRasterCaps |= D3DPRASTERCAPS_ZBUFFERLESSHSR;
  // CheckSize refuses textures by the same two profile flags and the same side limit, so the caps
  // reported here have to stay in step with it.
  if (g_driverProfile.texturePow2) desc->dpcTriCaps.dwTextureCaps |= D3DPTEXTURECAPS_POW2;
  if (g_driverProfile.textureSquareOnly) desc->dpcTriCaps.dwTextureCaps |= D3DPTEXTURECAPS_SQUAREONLY;
  desc->dwMaxTextureWidth = kMaxTextureSide;
  desc->dwMaxTextureHeight = kMaxTextureSide;
  desc->deviceGUID = type_;
  return D3D_OK;
}

HRESULT Direct3DDevice::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) {
  if (!callback) return DDERR_INVALIDPARAMS;
  if (DriverCallFails("IDirect3DDevice7::EnumTextureFormats")) return E_FAIL;
  // Each format is a copy, so a callback that writes through its pointer leaves the profile alone.
  // A cancel ends the listing early and still counts as success.
  for (DDPIXELFORMAT format : g_driverProfile.textureFormats) {
    if (callback(&format, context) == D3DENUMRET_CANCEL) break;
  }
  return D3D_OK;
}

HRESULT Direct3DDevice::BeginScene() {
  if (DriverCallFails("IDirect3DDevice7::BeginScene")) return E_FAIL;
  // Scenes do not nest: a second BeginScene is refused and the open scene stays open.
  // DrawPrimitive needs an open scene, Clear does not.
  if (inScene_) return D3DERR_SCENE_IN_SCENE;
  inScene_ = true;
  return D3D_OK;
}

HRESULT Direct3DDevice::EndScene() {
  if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
  inScene_ = false;
  return D3D_OK;
}

HRESULT Direct3DDevice::SetRenderTarget(IDirectDrawSurface7* target, DWORD) {
  if (DriverCallFails("IDirect3DDevice7::SetRenderTarget")) return E_FAIL;
  DirectDrawSurface* surface = target ? AsSurface(target) : nullptr;
  // Null, and anything AsSurface turns away, ends here too, before the old target is let go.
  if (!surface || surface->Kind() != SurfaceKind::BackBuffer) return DDERR_INVALIDPARAMS;
  UseTarget(surface);
  return D3D_OK;
}

HRESULT Direct3DDevice::GetRenderTarget(IDirectDrawSurface7** target) {
  if (!target) return DDERR_INVALIDPARAMS;
  // This reference is for the caller, who has to release it.
  target_->AddRef();
  *target = target_;
  return D3D_OK;
}

// The sums cannot wrap, since SetViewport bounds them by the target's size.
RECT Direct3DDevice::ViewportRect() const {
  return RECT{static_cast<LONG>(viewport_.dwX), static_cast<LONG>(viewport_.dwY),
              static_cast<LONG>(viewport_.dwX + viewport_.dwWidth),
              static_cast<LONG>(viewport_.dwY + viewport_.dwHeight)};
}

void Direct3DDevice::ClearRect(const RECT& rect, DWORD flags, D3DCOLOR colour, D3DVALUE z) {
  if (flags & D3DCLEAR_TARGET) {
    const uint32_t value = PixelCodec(target_->Format()).FromArgb(colour);
    FillRect(target_->Pixels(), rect, value);
    target_->ContentDrawn('C', rect, value);
  }
  // A device without z-buffer (hidden-surface removal in hardware) has
  // nothing to clear there; that is no failure.
  if ((flags & D3DCLEAR_ZBUFFER) && zBuffer_) {
    const RECT whole{0, 0, zBuffer_->Width(), zBuffer_->Height()};
    // The z-buffer has a size of its own, so the area is cut to it; for the colour fill above, the
    // viewport already keeps rect inside the target.
    const RECT area = Intersect(rect, whole);
    const uint32_t value = DepthValue(zBuffer_->Format(), z);
    // A clear of everything is only noted; drawing reads it from there.
    if (area.left == 0 && area.top == 0 && area.right == whole.right && area.bottom == whole.bottom) {
      // With a 640 x 480 z-buffer, an area of 0, 0 to 640, 480 is noted here; one row less and it
      // is filled in memory.
      zBuffer_->SetPendingFill(value);
    } else {
      FillRect(zBuffer_->Pixels(), area, value);
    }
  }
}

HRESULT Direct3DDevice::Clear(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR colour, D3DVALUE z, DWORD) {
  if (DriverCallFails("IDirect3DDevice7::Clear")) return E_FAIL;
  if (!(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER)) || (count > 0 && !rects)) return DDERR_INVALIDPARAMS;
  if (target_->Lost()) return DDERR_SURFACELOST;
  const RECT view = ViewportRect();
  // No rectangles means the whole viewport, which may be less than the whole target.
  if (count == 0) {
    ClearRect(view, flags, colour, z);
    return D3D_OK;
  }
  for (DWORD i = 0; i < count; ++i) {
    const D3DRECT& r = rects[i];
    // In a 640-pixel-wide viewport at 0, a rectangle from x 600 to 700 is cleared from 600 to 640.
    ClearRect(Intersect(view, RECT{r.x1, r.y1, r.x2, r.y2}), flags, colour, z);
  }
  return D3D_OK;
}

// The matrices are copied, and DrawPrimitive multiplies them afresh on each call, so the three may
// be set in any order.
HRESULT Direct3DDevice::SetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  if (DriverCallFails("IDirect3DDevice7::SetTransform")) return E_FAIL;
  if (!matrix) return DDERR_INVALIDPARAMS;
  switch (state) {
    case D3DTRANSFORMSTATE_WORLD:
      world_ = *matrix;
      return D3D_OK;
    case D3DTRANSFORMSTATE_VIEW:
      view_ = *matrix;
      return D3D_OK;
    case D3DTRANSFORMSTATE_PROJECTION:
      projection_ = *matrix;
      return D3D_OK;
  }
  return DDERR_INVALIDPARAMS;
}

HRESULT Direct3DDevice::SetViewport(D3DVIEWPORT7* viewport) {
  if (DriverCallFails("IDirect3DDevice7::SetViewport")) return E_FAIL;
  if (!viewport || viewport->dwWidth == 0 || viewport->dwHeight == 0) return DDERR_INVALIDPARAMS;
  // Added in 64 bits: in 32, an x of 0xFFFFFFFF and a width of 2 would wrap to 1 and pass.
  if (uint64_t{viewport->dwX} + viewport->dwWidth > static_cast<uint64_t>(target_->Width()) ||
      uint64_t{viewport->dwY} + viewport->dwHeight > static_cast<uint64_t>(target_->Height())) {
    return DDERR_INVALIDPARAMS;
  }
  const float minZ = viewport->dvMinZ;
  const float maxZ = viewport->dvMaxZ;
  // Written as what must hold, then negated, so that a NaN, which fails every comparison, is
  // refused too.
  if (!(minZ >= 0.0f && minZ <= maxZ && maxZ <= 1.0f)) return DDERR_INVALIDPARAMS;
  viewport_ = *viewport;
  return D3D_OK;
}

HRESULT Direct3DDevice::SetMaterial(D3DMATERIAL7* material) {
  if (DriverCallFails("IDirect3DDevice7::SetMaterial")) return E_FAIL;
  if (!material) return DDERR_INVALIDPARAMS;
  material_ = *material;
  return D3D_OK;
}

HRESULT Direct3DDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (DriverCallFails("IDirect3DDevice7::SetRenderState")) return E_FAIL;
  // Callers may pass any number: compare it as one, not as the enum.
  if (static_cast<int>(state) <= 0 || static_cast<int>(state) >= kRenderStates) return DDERR_INVALIDPARAMS;
  // The index is now 1..255; the value is stored unchecked, for DrawPrimitive to read.
  renderStates_[state] = value;
  return D3D_OK;
}

HRESULT Direct3DDevice::SetTexture(DWORD stage, IDirectDrawSurface7* texture) {
  if (stage >= kStages) return DDERR_INVALIDPARAMS;
  DirectDrawSurface* surface = texture ? AsSurface(texture) : nullptr;
  if (texture && (!surface || surface->Kind() != SurfaceKind::Texture)) return DDERR_INVALIDPARAMS;
  // Only stage 0 is drawn; textures on later stages are accepted and dropped.
  if (stage == 0) ShareReference(texture_, surface);
  return D3D_OK;
}

HRESULT Direct3DDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  if (DriverCallFails("IDirect3DDevice7::SetTextureStageState")) return E_FAIL;
  if (stage >= kStages || static_cast<int>(state) <= 0 || static_cast<int>(state) >= kStageStates) {
    return DDERR_INVALIDPARAMS;
  }
  stageStates_[stage][state] = value;
  return D3D_OK;
}
