// The Direct3D object behind IDirect3D7, which DirectDraw's QueryInterface
// hands out; private to the stand-in.
#pragma once

#include "platform/d3d.h"

class DirectDraw;

class Direct3D final : public RefCounted<IDirect3D7> {
 public:
  explicit Direct3D(DirectDraw* ddraw);
  ~Direct3D() override;
  Direct3D(const Direct3D&) = delete;
  Direct3D& operator=(const Direct3D&) = delete;

  HRESULT CreateDevice(REFCLSID deviceType, IDirectDrawSurface7* target, IDirect3DDevice7** device) override;
  HRESULT EnumZBufferFormats(REFCLSID deviceType, LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) override;

 private:
  DirectDraw* ddraw_;
};

// True when the profile lets a device of this identifier be made.
bool DeviceAvailable(const GUID& type);
