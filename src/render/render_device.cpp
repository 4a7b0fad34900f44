// Set-up, camera, clearing, scene bracketing, presenting and surface-loss
// recovery of the render device. Its 2-D drawing is in render_device_2d.cpp.
#include <cmath>
#include <cstring>
#include <numbers>

#include "base/reference.h"
#include "render/render_device.h"
#include "shell/globals.h"
#include "story/story_layer.h"

namespace {

// 60 degrees in radians, about 1.047. It is the vertical angle; the horizontal one follows from
// the aspect.
constexpr float kFieldOfView = std::numbers::pi_v<float> * 60.0f / 180.0f;
constexpr float kNearPlane = 1.0f;
constexpr float kFarPlane = 100.0f;

// Passed through the enumeration's context pointer: the wanted depth goes in, and the format found
// is written into the description.
struct ZBufferSearch {
  DDSURFACEDESC2* description;
  DWORD wantedDepth;
};

// Takes the first offered z format of the wanted depth, whole.
HRESULT PickZBufferFormat(DDPIXELFORMAT* format, void* context) {
  auto* search = static_cast<ZBufferSearch*>(context);
  if (format->dwZBufferBitDepth != search->wantedDepth) return D3DENUMRET_OK;
  // The copy includes the format's own dwSize, which is not zero; CreateZBuffer reads that as the
  // sign that a format was found.
  std::memcpy(&search->description->ddpfPixelFormat, format, sizeof(DDPIXELFORMAT));
  return D3DENUMRET_CANCEL;
}

D3DVECTOR Subtract(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3DVECTOR Scale(const D3DVECTOR& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
D3DVECTOR Normalise(const D3DVECTOR& v) {
  const float length = std::sqrt(Dot(v, v));
  // A zero vector is returned as it is, which avoids dividing by zero.
  return length > 0.0f ? Scale(v, 1.0f / length) : v;
}

int ShowSetupMessage(const char* text, const char* caption) { return MessageBoxA(nullptr, text, caption, MB_OK); }

}  // namespace

// Here aspect is height over width, and c is the cotangent of half the angle. For 60 degrees c is
// about 1.732, and an aspect of 0.75 makes _11 about 1.299. _34 copies the view depth into w, so
// after the divide the near plane lands on 0 and the far plane on 1. farPlane must differ from
// nearPlane, and fieldOfView must not be zero.
D3DMATRIX MakeProjectionMatrix(float fieldOfView, float aspect, float nearPlane, float farPlane) {
  const float c = std::cos(fieldOfView / 2) / std::sin(fieldOfView / 2);
  const float q = farPlane / (farPlane - nearPlane);
  D3DMATRIX m{};
  m._11 = aspect * c;
  m._22 = c;
  m._33 = q;
  m._34 = 1.0f;
  m._43 = -q * nearPlane;
  return m;
}

// Builds three perpendicular axes: the view direction, up with its part along the view taken out,
// and their cross product. up must not be parallel to the view, or nothing is left of it and right
// becomes zero too. With the eye at z = -4.06 looking at the origin, view is (0, 0, 1), right is
// (1, 0, 0) and _43 is 4.06, so the origin lies 4.06 in front of the camera.
D3DMATRIX MakeLookAtMatrix(const D3DVECTOR& eye, const D3DVECTOR& lookAt, const D3DVECTOR& up) {
  const D3DVECTOR view = Normalise(Subtract(lookAt, eye));
  const D3DVECTOR upAxis = Normalise(Subtract(up, Scale(view, Dot(up, view))));
  const D3DVECTOR right = Cross(upAxis, view);
  D3DMATRIX m{};
  m._11 = right.x;
  m._21 = right.y;
  m._31 = right.z;
  m._12 = upAxis.x;
  m._22 = upAxis.y;
  m._32 = upAxis.z;
  m._13 = view.x;
  m._23 = view.y;
  m._33 = view.z;
  m._41 = -Dot(eye, right);
  m._42 = -Dot(eye, upAxis);
  m._43 = -Dot(eye, view);
  m._44 = 1.0f;
  return m;
}

RenderDevice::~RenderDevice() { ReleaseAll(); }

// The order matters: the cooperative level is set before surfaces are made, the back buffer exists
// before the device that renders to it, and the z-buffer is chosen by the device's type and
// abilities. A failure returns at once and leaves what was already made in the members, for
// ReleaseAll or the destructor to free.
HRESULT RenderDevice::Create(HWND window) {
  HRESULT hr = DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&ddraw), IID_IDirectDraw7, nullptr);
  if (FAILED(hr)) return hr;
  hr = ddraw->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d));
  if (FAILED(hr)) return hr;
  hr = ddraw->SetCooperativeLevel(window, DDSCL_NORMAL);
  if (FAILED(hr)) return hr;

  DDSURFACEDESC2 description{};
  description.dwSize = sizeof description;
  description.dwFlags = DDSD_CAPS;
  description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  hr = ddraw->CreateSurface(&description, &primary, nullptr);
  if (FAILED(hr)) return hr;

  IDirectDrawClipper* clipper = nullptr;
  hr = ddraw->CreateClipper(0, &clipper, nullptr);
  if (FAILED(hr)) return hr;
  clipper->SetHWnd(0, window);
  primary->SetClipper(clipper);
  // The primary surface holds its own reference to the clipper, so the local one can be given up.
  clipper->Release();

  // In a window the primary surface covers the whole desktop, so the client area is kept in screen
  // coordinates as the target of the present. Its size also becomes the back buffer's size.
  GetClientRect(window, &screenRect);
  POINT topLeft{screenRect.left, screenRect.top};
  POINT bottomRight{screenRect.right, screenRect.bottom};
  ClientToScreen(window, &topLeft);
  ClientToScreen(window, &bottomRight);
  screenRect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  const DWORD width = static_cast<DWORD>(screenRect.right - screenRect.left);
  const DWORD height = static_cast<DWORD>(screenRect.bottom - screenRect.top);

  description = DDSURFACEDESC2{};
  description.dwSize = sizeof description;
  description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
  description.dwWidth = width;
  description.dwHeight = height;
  hr = ddraw->CreateSurface(&description, &backBuffer, nullptr);
  if (FAILED(hr)) return hr;

  DDSURFACEDESC2 mode{};
  mode.dwSize = sizeof mode;
  ddraw->GetDisplayMode(&mode);
  if (mode.ddpfPixelFormat.dwRGBBitCount <= 8) return DDERR_INVALIDMODE;

  // Tried in order of preference: hardware transform and lighting, hardware drawing, then software
  // drawing. If none can be made, the last attempt's error is returned.
  const GUID* const deviceTypes[] = {&IID_IDirect3DTnLHalDevice, &IID_IDirect3DHALDevice, &IID_IDirect3DRGBDevice};
  const GUID* deviceType = nullptr;
  for (const GUID* type : deviceTypes) {
    hr = d3d->CreateDevice(*type, backBuffer, &device);
    if (SUCCEEDED(hr)) {
      deviceType = type;
      break;
    }
  }
  if (!deviceType) return hr;

  D3DVIEWPORT7 viewport{0, 0, width, height, 0.0f, 1.0f};
  hr = device->SetViewport(&viewport);
  if (FAILED(hr)) return hr;
  hr = CreateZBuffer(*deviceType);
  if (FAILED(hr)) return hr;

  font = CreateFontA(14, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, HANGUL_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "GULIMCHE");
  largeFont = CreateFontA(kLargeTextHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, HANGUL_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "GULIMCHE");
  hr = SetupRenderStates();
  // A new z-buffer holds no defined depth, and a screen that blits its
  // background never clears it: a device made again mid-fade would hide
  // the fader behind whatever the memory held.
  if (SUCCEEDED(hr)) ClearFrame(0);
  return hr;
}

HRESULT RenderDevice::CreateZBuffer(REFCLSID deviceType) {
  D3DDEVICEDESC7 caps{};
  device->GetCaps(&caps);
  // A device that removes hidden surfaces without a z-buffer succeeds here with zBuffer left null.
  if (caps.dpcTriCaps.dwRasterCaps & D3DPRASTERCAPS_ZBUFFERLESSHSR) return 0;

  DDSURFACEDESC2 description{};
  description.dwSize = sizeof description;
  // Fills in the back buffer's width and height as well, since a z-buffer must match the size of
  // the target it is attached to.
  backBuffer->GetSurfaceDesc(&description);
  const DWORD backBufferBits = description.ddpfPixelFormat.dwRGBBitCount;
  description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  description.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
  // Zero marks the format as not yet found; the callback overwrites it on a match.
  description.ddpfPixelFormat.dwSize = 0;

  ZBufferSearch search{&description, backBufferBits};
  d3d->EnumZBufferFormats(deviceType, PickZBufferFormat, &search);
  if (description.ddpfPixelFormat.dwSize == 0) {
    // The first search asks for the back buffer's own depth, so a 32-bit back buffer tries 32 bits
    // first and 16 only if that is not offered.
    search.wantedDepth = 16;
    d3d->EnumZBufferFormats(deviceType, PickZBufferFormat, &search);
  }
  if (description.ddpfPixelFormat.dwSize == 0) {
    ShowSetupMessage("Device doesn't support requested zbuffer format", "Information");
    return ERR_ZBUFFER;
  }

  HRESULT hr = ddraw->CreateSurface(&description, &zBuffer, nullptr);
  if (FAILED(hr)) {
    ShowSetupMessage("Couldn't create a ZBuffer surface", "Error");
    // Lack of video memory keeps its own code, so a caller can tell it from the other failures,
    // which become ERR_ZBUFFER.
    if (hr != DDERR_OUTOFVIDEOMEMORY) return ERR_ZBUFFER;
    ShowSetupMessage("Out of video memory", "Error");
    return hr;
  }
  if (FAILED(backBuffer->AddAttachedSurface(zBuffer))) {
    ShowSetupMessage("Couldn't attach zbuffer to render surface", "Error");
    return ERR_ZBUFFER;
  }
  // The device was created before the z-buffer was attached, so the same target is set again to
  // make it take the z-buffer up.
  if (FAILED(device->SetRenderTarget(backBuffer, 0))) {
    ShowSetupMessage("SetRenderTarget() failed after attaching zbuffer", "Error");
    return ERR_ZBUFFER;
  }
  return 0;
}

HRESULT RenderDevice::SetupRenderStates() {
  device->SetRenderState(D3DRENDERSTATE_FOGENABLE, FALSE);
  if (FAILED(device->SetRenderState(D3DRENDERSTATE_ZENABLE, TRUE))) return E_FAIL;
  if (FAILED(device->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD))) return E_FAIL;
  D3DMATERIAL7 material{};
  // A white material under white ambient light gives lit vertices full white, so lighting does not
  // tint the textures.
  material.diffuse = material.ambient = material.specular = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
  material.power = 1.0f;
  if (FAILED(device->SetMaterial(&material))) return E_FAIL;
  if (FAILED(device->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFFFFFFFF))) return E_FAIL;
  device->SetRenderState(D3DRENDERSTATE_DITHERENABLE, TRUE);
  device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, FALSE);
  device->SetRenderState(D3DRENDERSTATE_TEXTUREPERSPECTIVE, FALSE);

  const struct {
    D3DTEXTURESTAGESTATETYPE state;
    DWORD value;
  } stageStates[] = {
      {D3DTSS_COLOROP, D3DTOP_MODULATE}, {D3DTSS_COLORARG1, D3DTA_TEXTURE}, {D3DTSS_COLORARG2, D3DTA_DIFFUSE},
      {D3DTSS_ALPHAOP, D3DTOP_MODULATE}, {D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
      {D3DTSS_MINFILTER, D3DTFN_LINEAR}, {D3DTSS_MAGFILTER, D3DTFG_LINEAR},
  };
  // Modulating both colour and alpha lets a vertex's diffuse value tint a texture or fade it.
  for (const auto& stage : stageStates) device->SetTextureStageState(0, stage.state, stage.value);

  if (FAILED(SetProjection())) return E_FAIL;
  if (FAILED(SetView())) return E_FAIL;
  return 0;
}

HRESULT RenderDevice::SetProjection() {
  // Height over width, as MakeProjectionMatrix expects: 480 / 640 gives 0.75.
  const float aspect = static_cast<float>(g_screenHeight) / static_cast<float>(g_screenWidth);
  D3DMATRIX projection = MakeProjectionMatrix(kFieldOfView, aspect, kNearPlane, kFarPlane);
  return device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
}

HRESULT RenderDevice::SetView() {
  // From 4.06 away, a 60-degree view shows about 4.69 units of height on the plane z = 0 (2 * 4.06
  // * tan 30). Moving the eye rescales whatever is placed there.
  eye = D3DVECTOR{0.0f, 0.0f, -4.06f};
  lookAt = D3DVECTOR{0.0f, 0.0f, 0.0f};
  up = D3DVECTOR{0.0f, 1.0f, 0.0f};
  D3DMATRIX view = MakeLookAtMatrix(eye, lookAt, up);
  return device->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
}

// Goes from the users to what they use: the device before its surfaces, and the DirectDraw object
// that made them last.
int RenderDevice::ReleaseAll() {
  ReleaseReference(device);
  ReleaseReference(zBuffer);
  ReleaseReference(backBuffer);
  ReleaseReference(primary);
  ReleaseReference(d3d);
  ReleaseReference(ddraw);
  // Handles convert as on the platform: a font is a GDI object.
  for (HFONT* made : {&font, &largeFont}) {
    if (*made) DeleteObject(reinterpret_cast<HGDIOBJ>(*made));
    *made = nullptr;
  }
  return 0;
}

int RenderDevice::ClearFrame(DWORD colour) {
  if (!device) return E_FAIL;
  const HRESULT hr = device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
  return FAILED(hr) ? E_FAIL : 0;
}

// A null result means no scene was opened, so the caller must skip its 3-D drawing and the
// matching End3D.
IDirect3DDevice7* RenderDevice::Begin3D() {
  if (!ddraw || !device) return nullptr;
  if (FAILED(ddraw->TestCooperativeLevel())) return nullptr;
  if (FAILED(device->BeginScene())) return nullptr;
  return device;
}

int RenderDevice::End3D() {
  if (device) device->EndScene();
  return 0;
}

int RenderDevice::Present() { return PresentFrom(backBuffer); }

int RenderDevice::PresentFrom(IDirectDrawSurface7* frame) {
  if (!primary) return E_FAIL;
  // The whole frame is stretched to screenRect when their sizes differ.
  const HRESULT hr = primary->Blt(&screenRect, frame, nullptr, DDBLT_WAIT, nullptr);
  // Restoring brings back the surfaces' memory but not their contents, so this frame is lost and a
  // later one has to be drawn. Failures of the copy are not reported: the result is still 0.
  if (hr == DDERR_SURFACELOST) RestoreSurfaces();
  return 0;
}

void RenderDevice::RestoreSurfaces() {
  for (IDirectDrawSurface7* surface : {primary, backBuffer}) {
    if (surface && surface->IsLost() == DDERR_SURFACELOST) surface->Restore();
  }
}

// x and y are the client area's new top left corner in screen coordinates. The size is kept: {100,
// 100, 740, 580} moved to (50, 60) becomes {50, 60, 690, 540}.
void RenderDevice::MoveTo(int x, int y) {
  const LONG width = screenRect.right - screenRect.left;
  const LONG height = screenRect.bottom - screenRect.top;
  screenRect = RECT{x, y, x + width, y + height};
}
