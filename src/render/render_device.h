// Everything the program draws with: the DirectDraw object, the primary
// surface, the 640x480 back buffer that is also the Direct3D render target,
// its z-buffer, the device with its fixed states and camera, and the font.
#pragma once

#include "platform/d3d.h"

inline constexpr HRESULT ERR_ZBUFFER = static_cast<HRESULT>(0x82000005u);

class RenderDevice {
 public:
  RenderDevice() = default;
  virtual ~RenderDevice();

  HRESULT Create(HWND window);
  int ReleaseAll();
  int ClearFrame(DWORD colour);
  IDirect3DDevice7* Begin3D();
  int End3D();
  int Present();
  // Hands frame (the back buffer or a copy of it) on to the screen.
  int PresentFrom(IDirectDrawSurface7* frame);
  void MoveTo(int x, int y);

  // 2-D drawing on the back buffer.
  int PrintText(int x, int y, const char* text, COLORREF colour);
  // large: in largeFont.
  int PrintTextOn(IDirectDrawSurface7* target, int x, int y, const char* text, COLORREF colour, bool large = false);
  int PrintTextCentred(int y, const char* text, COLORREF colour);
  HRESULT Blit(int x, int y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags);
  int SetGreenColourKey(IDirectDrawSurface7* surface);

  IDirectDraw7* ddraw = nullptr;
  IDirectDrawSurface7* primary = nullptr;
  IDirectDrawSurface7* backBuffer = nullptr;
  IDirectDrawSurface7* zBuffer = nullptr;
  IDirect3D7* d3d = nullptr;
  IDirect3DDevice7* device = nullptr;
  RECT screenRect{0, 0, 0, 0};
  HFONT font = nullptr;
  HFONT largeFont = nullptr;  // the same face, for the layers' larger text
  D3DVECTOR eye{0, 0, 0};
  D3DVECTOR lookAt{0, 0, 0};
  D3DVECTOR up{0, 0, 0};

 private:
  HRESULT CreateZBuffer(REFCLSID deviceType);
  HRESULT SetupRenderStates();
  HRESULT SetProjection();
  HRESULT SetView();
  void RestoreSurfaces();
};

// The projection and view matrices the device sets, for tests.
D3DMATRIX MakeProjectionMatrix(float fieldOfView, float aspect, float nearPlane, float farPlane);
D3DMATRIX MakeLookAtMatrix(const D3DVECTOR& eye, const D3DVECTOR& lookAt, const D3DVECTOR& up);
