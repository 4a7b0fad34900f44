// The DirectDraw object behind IDirectDraw7, and the limits of the surfaces
// it makes. Only the stand-in's own files include the headers of this room.
#pragma once

#include <cstdint>

#include "platform/ddraw.h"

inline constexpr int kMaxSurfaceSide = 16384;
inline constexpr int kMaxTextureSide = 4096;
inline constexpr uint64_t kMaxSurfaceBytes = uint64_t{256} << 20;
// All surfaces together, as a card's video memory bounds them: the game
// itself needs some 20 MB, and pictures whose headers claim large sizes (a
// 60-byte RLE picture may rightly claim 4096 x 4096) cannot add up without
// end. Past it a new surface fails as video memory running out.
inline constexpr uint64_t kMaxLiveSurfaceBytes = uint64_t{256} << 20;

class DirectDraw final : public RefCounted<IDirectDraw7> {
 public:
  DirectDraw();

  HRESULT QueryInterface(REFIID iid, void** out) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) override;
  HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) override;
  HRESULT GetDisplayMode(DDSURFACEDESC2* desc) override;
  HRESULT TestCooperativeLevel() override;

 private:
  DDPIXELFORMAT displayFormat_;
  HWND window_ = nullptr;
  DWORD cooperativeLevel_ = 0;
};

// The Direct3D object that DirectDraw's QueryInterface hands out.
IUnknown* NewDirect3D(DirectDraw* ddraw);
