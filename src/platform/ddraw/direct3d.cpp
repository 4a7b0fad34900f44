/*
 * Creates rendering devices and lists z-buffer formats, both limited by what the driver profile
 * offers. A device type passes through DeviceAvailable in either call, so a type that cannot be
 * created has no formats listed either. The object keeps its DirectDraw alive, and each device in
 * turn keeps this object alive.
 */
#include "platform/ddraw/direct3d.h"

#include "platform/ddraw/direct3d_device.h"
#include "platform/ddraw/direct_draw.h"
#include "platform/ddraw/direct_draw_surface.h"
#include "platform/ddraw/driver_profile.h"

bool DeviceAvailable(const GUID& type) {
  if (type == IID_IDirect3DTnLHalDevice) return g_driverProfile.tnlHalAvailable;
  if (type == IID_IDirect3DHALDevice) return g_driverProfile.halAvailable;
  if (type == IID_IDirect3DRGBDevice) return g_driverProfile.rgbAvailable;
  return false;
}

IUnknown* NewDirect3D(DirectDraw* ddraw) { return new Direct3D(ddraw); }

Direct3D::Direct3D(DirectDraw* ddraw) : ddraw_(ddraw) { ddraw_->AddRef(); }

Direct3D::~Direct3D() { ddraw_->Release(); }

// Render targets must hold colour the rasterizer can blend: 16, 24 or 32
// bits of RGB.
static bool RenderableFormat(const DDPIXELFORMAT& format) {
  // The bit count is tested as well as the flags: an 8-bit RGB format without a palette has the
  // right flags but is still refused.
  return (format.dwFlags & DDPF_RGB) && !(format.dwFlags & DDPF_PALETTEINDEXED8) && format.dwRGBBitCount >= 16;
}

HRESULT Direct3D::CreateDevice(REFCLSID deviceType, IDirectDrawSurface7* target, IDirect3DDevice7** device) {
  if (!device) return DDERR_INVALIDPARAMS;
  *device = nullptr;
  if (DriverCallFails("IDirect3D7::CreateDevice")) return E_FAIL;
  DirectDrawSurface* surface = target ? AsSurface(target) : nullptr;
  // AsSurface gives null for a foreign interface, so that is refused like a null target.
  if (!surface || surface->Kind() != SurfaceKind::BackBuffer) return DDERR_INVALIDPARAMS;
  if (surface->Lost()) return DDERR_SURFACELOST;
  if (!RenderableFormat(surface->Format())) return DDERR_INVALIDPIXELFORMAT;
  if (!DeviceAvailable(deviceType)) return DDERR_GENERIC;
  *device = new Direct3DDevice(this, deviceType, surface);
  return D3D_OK;
}

HRESULT Direct3D::EnumZBufferFormats(REFCLSID deviceType, LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) {
  if (!callback) return DDERR_INVALIDPARAMS;
  if (DriverCallFails("IDirect3D7::EnumZBufferFormats")) return E_FAIL;
  if (!DeviceAvailable(deviceType)) return DDERR_GENERIC;
  for (int depth : g_driverProfile.zBufferDepths) {
    // The callback gets a local copy, so writing to it cannot alter the next format. Cancelling
    // ends the list but still counts as success.
    DDPIXELFORMAT format = PixelFormatZBuffer(depth);
    if (callback(&format, context) == D3DENUMRET_CANCEL) break;
  }
  return D3D_OK;
}
