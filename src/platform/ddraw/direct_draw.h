// The DirectDraw object behind IDirectDraw7, and the limits of the surfaces
// it makes. Only the stand-in's own files include the headers of this room.
#pragma once

#include <cstdint>

#include "platform/ddraw.h"

inline constexpr int kMaxSurfaceSide = 16384;
inline constexpr int kMaxTextureSide = 4096;
inline constexpr uint64_t kMaxSurfaceBytes = uint64_t{256} << 20;

class DirectDraw final : public RefCounted<IDirectDraw7> {
 public:
  DirectDraw();

  HRESULT QueryInterface(REFIID iid, void** out) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) override;
  HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) override;
  HRESULT GetDisplayMode(DDSURFACEDESC2* desc) override;
  HRESULT TestCooperativeLevel() override;

  const DDPIXELFORMAT& DisplayFormat() const { return displayFormat_; }

 private:
  DDPIXELFORMAT displayFormat_;
  HWND window_ = nullptr;
  DWORD cooperativeLevel_ = 0;
};

// The Direct3D object that DirectDraw's QueryInterface hands out.
IUnknown* NewDirect3D(DirectDraw* ddraw);
