// The objects behind the Direct3D interfaces, private to the stand-in.
#pragma once

#include <array>

#include "platform/d3d.h"
#include "platform/ddraw/ddraw_objects.h"

// Holds no state but its DirectDraw, so several devices can be made from one object; each device
// takes its own reference to it.
class Direct3D final : public RefCounted<IDirect3D7> {
 public:
  explicit Direct3D(DirectDraw* ddraw);
  ~Direct3D() override;
  Direct3D(const Direct3D&) = delete;
  Direct3D& operator=(const Direct3D&) = delete;

  HRESULT CreateDevice(REFCLSID deviceType, IDirectDrawSurface7* target, IDirect3DDevice7** device) override;
  HRESULT EnumZBufferFormats(REFCLSID deviceType, LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) override;

 private:
  // Counted: the constructor adds a reference and the destructor releases it, so DirectDraw
  // outlives this object.
  DirectDraw* ddraw_;
};

// The setters only store state; Clear and DrawPrimitive read it when they run. A change therefore
// affects later drawing and leaves pixels already drawn as they are.
class Direct3DDevice final : public RefCounted<IDirect3DDevice7> {
 public:
  Direct3DDevice(Direct3D* d3d, const GUID& type, DirectDrawSurface* target);
  ~Direct3DDevice() override;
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
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, void* vertices, DWORD count,
                        DWORD flags) override;

 private:
  // Sizes of the state arrays, whose indexes are the enum numbers themselves. The setters refuse
  // index 0, so callers can write render states 1 to 255 and stage states 1 to 31.
  static constexpr int kRenderStates = 256;
  static constexpr int kStages = 8;
  static constexpr int kStageStates = 32;

  void UseTarget(DirectDrawSurface* target);
  void ClearRect(const RECT& rect, DWORD flags, D3DCOLOR colour, D3DVALUE z);
  RECT ViewportRect() const;
  // Does no range check: pass only enum constants below kRenderStates.
  DWORD State(D3DRENDERSTATETYPE state) const { return renderStates_[state]; }

  Direct3D* d3d_;
  GUID type_;
  DirectDrawSurface* target_ = nullptr;
  // Null when the target has no z-buffer attached; check before use.
  DirectDrawSurface* zBuffer_ = nullptr;
  DirectDrawSurface* texture_ = nullptr;  // stage 0; later stages are kept but not drawn
  // DrawPrimitive refuses to draw while this is false; Clear does not look at it.
  bool inScene_ = false;
  D3DMATRIX world_;
  D3DMATRIX view_;
  D3DMATRIX projection_;
  D3DVIEWPORT7 viewport_{};
  D3DMATERIAL7 material_{};
  std::array<DWORD, kRenderStates> renderStates_{};
  std::array<std::array<DWORD, kStageStates>, kStages> stageStates_{};
};

// True when the profile lets a device of this identifier be made.
bool DeviceAvailable(const GUID& type);
