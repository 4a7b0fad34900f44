// The device behind IDirect3DDevice7: transforms, states and a texture
// stage, drawing into a DirectDraw surface through the rasterizer.
#pragma once

#include <array>

#include "platform/d3d.h"

class Direct3D;
class DirectDrawSurface;

// One reference-counted object holds all the drawing state: the setters fill it, and DrawPrimitive
// copies what it needs into the rasterizer's settings on each call. State changes therefore affect
// later draws only, and only the target, the z-buffer and their contents outlive the device
// through other references.
class Direct3DDevice final : public RefCounted<IDirect3DDevice7> {
 public:
  Direct3DDevice(Direct3D* d3d, const GUID& type, DirectDrawSurface* target);
  ~Direct3DDevice() override;
  // The destructor releases the raw pointers below; a copied device would release the same
  // references twice.
  Direct3DDevice(const Direct3DDevice&) = delete;
  Direct3DDevice& operator=(const Direct3DDevice&) = delete;

  HRESULT GetCaps(D3DDEVICEDESC7* desc) override;
  HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT SetRenderTarget(IDirectDrawSurface7* target, DWORD flags) override;
  HRESULT GetRenderTarget(IDirectDrawSurface7** target) override;
  HRESULT Clear(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR colour, D3DVALUE z, DWORD stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT SetViewport(D3DVIEWPORT7* viewport) override;
  HRESULT SetMaterial(D3DMATERIAL7* material) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, void* vertices, DWORD count, DWORD flags) override;

 private:
  // Array sizes, and so the bounds the setters check against; number 0 is refused for both kinds
  // of state, so slot 0 stays unused.
  static constexpr int kRenderStates = 256;
  static constexpr int kStages = 8;
  static constexpr int kStageStates = 32;

  void UseTarget(DirectDrawSurface* target);
  void ClearRect(const RECT& rect, DWORD flags, D3DCOLOR colour, D3DVALUE z);
  RECT ViewportRect() const;
  // Does no range check: callers pass the named constants, not a number from outside.
  DWORD State(D3DRENDERSTATETYPE state) const { return renderStates_[state]; }

  // Referenced from constructor to destructor, so it cannot go while the device lives.
  Direct3D* d3d_;
  GUID type_;
  DirectDrawSurface* target_ = nullptr;
  // Null when the target has no z-buffer attached; clears and draws then leave depth out.
  DirectDrawSurface* zBuffer_ = nullptr;
  DirectDrawSurface* texture_ = nullptr;  // stage 0; later stages are kept but not drawn
  bool inScene_ = false;
  D3DMATRIX world_;
  D3DMATRIX view_;
  D3DMATRIX projection_;
  // Lies within target_, with 0 <= dvMinZ <= dvMaxZ <= 1.
  D3DVIEWPORT7 viewport_{};
  D3DMATERIAL7 material_{};
  std::array<DWORD, kRenderStates> renderStates_{};
  std::array<std::array<DWORD, kStageStates>, kStages> stageStates_{};
};
