// Our software stand-in for the Direct3D 7 services the game uses: device
// choice and caps, z-buffer and texture format enumeration, fixed render
// and texture-stage states, transforms, clearing, and textured triangle
// strips of pre-lit vertices, rasterized into the render target surface.
#pragma once

#include "platform/ddraw.h"

inline constexpr HRESULT D3D_OK = 0;
inline constexpr HRESULT D3DERR_SCENE_IN_SCENE = static_cast<HRESULT>(0x887602CDu);
inline constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = static_cast<HRESULT>(0x887602CEu);

extern const GUID IID_IDirect3D7;
extern const GUID IID_IDirect3DTnLHalDevice;
extern const GUID IID_IDirect3DHALDevice;
extern const GUID IID_IDirect3DRGBDevice;

using D3DVALUE = float;
using D3DCOLOR = DWORD;

struct D3DVECTOR {
  float x, y, z;
};

// Elements are named row then column. Points are row vectors, so a translation sits in _41, _42
// and _43, and matrices multiply in the order world, view, projection.
struct D3DMATRIX {
  float _11, _12, _13, _14;
  float _21, _22, _23, _24;
  float _31, _32, _33, _34;
  float _41, _42, _43, _44;
};

struct D3DVIEWPORT7 {
  DWORD dwX;
  DWORD dwY;
  DWORD dwWidth;
  DWORD dwHeight;
  D3DVALUE dvMinZ;
  D3DVALUE dvMaxZ;
};

struct D3DCOLORVALUE {
  float r, g, b, a;
};

struct D3DMATERIAL7 {
  D3DCOLORVALUE diffuse;
  D3DCOLORVALUE ambient;
  D3DCOLORVALUE specular;
  D3DCOLORVALUE emissive;
  float power;
};

struct D3DRECT {
  LONG x1, y1, x2, y2;
};

// Pre-lit vertex, 32 bytes.
struct D3DLVERTEX {
  D3DVALUE x, y, z;
  DWORD dwReserved;
  D3DCOLOR color;
  D3DCOLOR specular;
  D3DVALUE tu, tv;
};
// Vertices reach DrawPrimitive as a bare pointer, so the layout has to hold exactly: 12 bytes of
// position, 4 reserved, 8 for the two colours and 8 for tu and tv make 32.
static_assert(sizeof(D3DLVERTEX) == 32);

inline constexpr DWORD D3DFVF_LVERTEX = 0x1E2;

inline constexpr DWORD D3DPRASTERCAPS_ZBUFFERLESSHSR = 0x00008000;
// Capability bits are tested one by one: dwTextureCaps of 0x22 asks for textures that are both
// square and a power of two in size.
inline constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x00000002;
inline constexpr DWORD D3DPTEXTURECAPS_SQUAREONLY = 0x00000020;

struct D3DPRIMCAPS {
  DWORD dwSize;
  DWORD dwRasterCaps;
  DWORD dwTextureCaps;
};

struct D3DDEVICEDESC7 {
  DWORD dwDevCaps;
  D3DPRIMCAPS dpcTriCaps;
  DWORD dwMaxTextureWidth;
  DWORD dwMaxTextureHeight;
  GUID deviceGUID;
};

// The numbers are Direct3D's own, hence the gaps; a new state takes its number from there, not the
// next free one.
enum D3DRENDERSTATETYPE {
  D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4,
  D3DRENDERSTATE_ZENABLE = 7,
  D3DRENDERSTATE_SHADEMODE = 9,
  D3DRENDERSTATE_ZWRITEENABLE = 14,
  D3DRENDERSTATE_ALPHATESTENABLE = 15,
  D3DRENDERSTATE_SRCBLEND = 19,
  D3DRENDERSTATE_DESTBLEND = 20,
  D3DRENDERSTATE_CULLMODE = 22,
  D3DRENDERSTATE_ZFUNC = 23,
  D3DRENDERSTATE_ALPHAREF = 24,
  D3DRENDERSTATE_ALPHAFUNC = 25,
  D3DRENDERSTATE_DITHERENABLE = 26,
  D3DRENDERSTATE_ALPHABLENDENABLE = 27,
  D3DRENDERSTATE_FOGENABLE = 28,
  D3DRENDERSTATE_SPECULARENABLE = 29,
  D3DRENDERSTATE_LIGHTING = 137,
  D3DRENDERSTATE_AMBIENT = 139,
};

inline constexpr DWORD D3DSHADE_GOURAUD = 2;

// Which screen-space winding is dropped; counter-clockwise by default.
inline constexpr DWORD D3DCULL_NONE = 1;
inline constexpr DWORD D3DCULL_CW = 2;
inline constexpr DWORD D3DCULL_CCW = 3;

// Each factor scales the source or the destination colour before the two are added. SRCALPHA with
// INVSRCALPHA at an alpha of 0.25 gives a quarter of the source and three quarters of the
// destination.
enum D3DBLEND {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
  D3DBLEND_DESTCOLOR = 9,
  D3DBLEND_INVDESTCOLOR = 10,
};

// The new value stands on the left: as the depth test, LESSEQUAL passes a pixel whose depth is at
// most the stored one. The alpha test compares with D3DRENDERSTATE_ALPHAREF instead.
enum D3DCMPFUNC {
  D3DCMP_NEVER = 1,
  D3DCMP_LESS = 2,
  D3DCMP_EQUAL = 3,
  D3DCMP_LESSEQUAL = 4,
  D3DCMP_GREATER = 5,
  D3DCMP_NOTEQUAL = 6,
  D3DCMP_GREATEREQUAL = 7,
  D3DCMP_ALWAYS = 8,
};

enum D3DTEXTURESTAGESTATETYPE {
  D3DTSS_COLOROP = 1,
  D3DTSS_COLORARG1 = 2,
  D3DTSS_COLORARG2 = 3,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5,
  D3DTSS_ALPHAARG2 = 6,
  D3DTSS_MAGFILTER = 16,
  D3DTSS_MINFILTER = 17,
};

// Multiplies the two arguments channel by channel, so 0.5 with 0.5 gives 0.25.
inline constexpr DWORD D3DTOP_MODULATE = 4;
inline constexpr DWORD D3DTA_DIFFUSE = 0;
inline constexpr DWORD D3DTA_TEXTURE = 2;
inline constexpr DWORD D3DTFG_LINEAR = 2;
inline constexpr DWORD D3DTFN_LINEAR = 2;

enum D3DTRANSFORMSTATETYPE {
  D3DTRANSFORMSTATE_WORLD = 1,
  D3DTRANSFORMSTATE_VIEW = 2,
  D3DTRANSFORMSTATE_PROJECTION = 3,
};

// Counts are of vertices: six make two separate triangles as a list but four as a strip, where
// each vertex after the second adds one.
enum D3DPRIMITIVETYPE {
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
};

inline constexpr DWORD D3DCLEAR_TARGET = 0x00000001;
inline constexpr DWORD D3DCLEAR_ZBUFFER = 0x00000002;

// Zero stops the enumeration here, so a callback that returns D3D_OK out of habit ends it after
// the first format.
inline constexpr HRESULT D3DENUMRET_CANCEL = 0;
inline constexpr HRESULT D3DENUMRET_OK = 1;
using LPD3DENUMPIXELFORMATSCALLBACK = HRESULT (*)(DDPIXELFORMAT* format, void* context);

struct IDirect3DDevice7 : IUnknown {
  virtual HRESULT GetCaps(D3DDEVICEDESC7* desc) = 0;
  virtual HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) = 0;
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  virtual HRESULT SetRenderTarget(IDirectDrawSurface7* target, DWORD flags) = 0;
  // Gives the render target with a reference added.
  virtual HRESULT GetRenderTarget(IDirectDrawSurface7** target) = 0;
  virtual HRESULT Clear(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR colour, D3DVALUE z, DWORD stencil) = 0;
  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
  virtual HRESULT SetViewport(D3DVIEWPORT7* viewport) = 0;
  virtual HRESULT SetMaterial(D3DMATERIAL7* material) = 0;
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) = 0;
  virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) = 0;
  // Works only between BeginScene and EndScene. count is in vertices, at least 3 and, for a list,
  // a multiple of 3; a lost target or texture gives DDERR_SURFACELOST.
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, void* vertices, DWORD count,
                                DWORD flags) = 0;
};

struct IDirect3D7 : IUnknown {
  virtual HRESULT CreateDevice(REFCLSID deviceType, IDirectDrawSurface7* target, IDirect3DDevice7** device) = 0;
  virtual HRESULT EnumZBufferFormats(REFCLSID deviceType, LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) = 0;
};
