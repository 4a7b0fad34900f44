// Our software stand-in for the DirectDraw 7 services the game uses: the
// windowed primary surface with its clipper, off-screen and 3-D target
// surfaces in the usual pixel formats, z-buffers, blits with colour keys,
// locking, device contexts for GDI, and surface loss.
#pragma once

#include "platform/com.h"

inline constexpr HRESULT DD_OK = 0;
// The general codes are shared, so a test for E_FAIL also matches DDERR_GENERIC.
inline constexpr HRESULT DDERR_GENERIC = E_FAIL;
inline constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
inline constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
// The low 16 bits carry DirectDraw's own error number, here 0x78 = 120; the upper half marks a
// DirectDraw failure.
inline constexpr HRESULT DDERR_INVALIDMODE = static_cast<HRESULT>(0x88760078u);
inline constexpr HRESULT DDERR_INVALIDPIXELFORMAT = static_cast<HRESULT>(0x88760091u);
inline constexpr HRESULT DDERR_NOTFOUND = static_cast<HRESULT>(0x887600FFu);
inline constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);
// The surface has lost its memory. Restore brings back the memory but not the picture, which must
// be drawn or loaded again. DrawPrimitive gives this for a lost target or texture.
inline constexpr HRESULT DDERR_SURFACELOST = static_cast<HRESULT>(0x887601C2u);
inline constexpr HRESULT DDERR_WRONGMODE = static_cast<HRESULT>(0x8876024Bu);
inline constexpr HRESULT DDERR_NOTLOCKED = static_cast<HRESULT>(0x887602AAu);
inline constexpr HRESULT DDERR_CANTCREATEDC = static_cast<HRESULT>(0x887602A1u);

extern const GUID IID_IDirectDraw7;

// Pixel format flags.
inline constexpr DWORD DDPF_ALPHAPIXELS = 0x00000001;
inline constexpr DWORD DDPF_FOURCC = 0x00000004;
inline constexpr DWORD DDPF_PALETTEINDEXED8 = 0x00000020;
inline constexpr DWORD DDPF_RGB = 0x00000040;
inline constexpr DWORD DDPF_ZBUFFER = 0x00000400;
inline constexpr DWORD DDPF_LUMINANCE = 0x00020000;
inline constexpr DWORD DDPF_BUMPLUMINANCE = 0x00040000;
inline constexpr DWORD DDPF_BUMPDUDV = 0x00080000;

// 32 bytes, as the z-buffer pick copies it whole.
struct DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwFourCC;
  // dwFlags decides which name of each union applies: the colour names with DDPF_RGB, the depth
  // names with DDPF_ZBUFFER.
  union {
    DWORD dwRGBBitCount;
    DWORD dwZBufferBitDepth;
  };
  union {
    DWORD dwRBitMask;
    DWORD dwStencilBitDepth;
  };
  union {
    // The masks say where each channel sits in a pixel: 16-bit 5-6-5 has red 0xF800, green 0x07E0
    // and blue 0x001F.
    DWORD dwGBitMask;
    DWORD dwZBitMask;
  };
  union {
    DWORD dwBBitMask;
    DWORD dwStencilBitMask;
  };
  union {
    DWORD dwRGBAlphaBitMask;
    DWORD dwRGBZBitMask;
  };
};
// Three plain words and five unions of one word each make 8 times 4 bytes; a wider union member
// would break the whole copy.
static_assert(sizeof(DDPIXELFORMAT) == 32);

// Both ends are in the surface's own pixel format. A single colour has the same value twice, such
// as 0x07E0 for full green in 5-6-5.
struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue;
  DWORD dwColorSpaceHighValue;
};

inline constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040;
inline constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
inline constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;
inline constexpr DWORD DDSCAPS_TEXTURE = 0x00001000;
inline constexpr DWORD DDSCAPS_3DDEVICE = 0x00002000;
inline constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;
inline constexpr DWORD DDSCAPS_ZBUFFER = 0x00020000;
// Belongs in dwCaps2, unlike the DDSCAPS_ bits, which go in dwCaps.
inline constexpr DWORD DDSCAPS2_TEXTUREMANAGE = 0x00000010;

struct DDSCAPS2 {
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCaps3;
  DWORD dwCaps4;
};

// Bits for dwFlags of DDSURFACEDESC2; they say which of its fields carry a value.
inline constexpr DWORD DDSD_CAPS = 0x00000001;
inline constexpr DWORD DDSD_HEIGHT = 0x00000002;
inline constexpr DWORD DDSD_WIDTH = 0x00000004;
inline constexpr DWORD DDSD_PITCH = 0x00000008;
inline constexpr DWORD DDSD_PIXELFORMAT = 0x00001000;
inline constexpr DWORD DDSD_TEXTURESTAGE = 0x00100000;

// Shorter than the DirectDraw structure of this name, so take dwSize from sizeof and not from a
// fixed number.
struct DDSURFACEDESC2 {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  // Bytes from one row to the next, which may exceed the visible width: row y starts at lpSurface
  // + y * lPitch, not at y times the pixel bytes of a row.
  LONG lPitch;
  // Points at the pixels between Lock and Unlock; do not keep it beyond that.
  void* lpSurface;
  DDCOLORKEY ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS2 ddsCaps;
  DWORD dwTextureStage;
};

inline constexpr DWORD DDSCL_NORMAL = 0x00000008;
inline constexpr DWORD DDBLT_WAIT = 0x01000000;
// Zero, so it cannot be tested as a bit; test DDBLTFAST_SRCCOLORKEY instead.
inline constexpr DWORD DDBLTFAST_NOCOLORKEY = 0x00000000;
inline constexpr DWORD DDBLTFAST_SRCCOLORKEY = 0x00000001;
inline constexpr DWORD DDBLTFAST_WAIT = 0x00000010;
// For SetColorKey, which stores the key on the source surface. A BltFast applies that key when it
// is given DDBLTFAST_SRCCOLORKEY.
inline constexpr DWORD DDCKEY_SRCBLT = 0x00000008;
inline constexpr DWORD DDLOCK_WAIT = 0x00000001;
inline constexpr DWORD DDLOCK_WRITEONLY = 0x00000020;

struct IDirectDrawClipper : IUnknown {
  virtual HRESULT SetHWnd(DWORD flags, HWND window) = 0;
};

struct IDirectDrawSurface7 : IUnknown {
  virtual HRESULT Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags, void* fx) = 0;
  // Takes a destination point instead of a rectangle, so the part is copied at its own size,
  // whereas Blt can stretch.
  virtual HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags) = 0;
  virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) = 0;
  virtual HRESULT GetPixelFormat(DDPIXELFORMAT* format) = 0;
  virtual HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
  virtual HRESULT IsLost() = 0;
  virtual HRESULT Restore() = 0;
  // Pair each GetDC with a ReleaseDC before blitting or locking, as the surface is held for GDI in
  // between.
  virtual HRESULT GetDC(HDC* dc) = 0;
  virtual HRESULT ReleaseDC(HDC dc) = 0;
  virtual HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) = 0;
  virtual HRESULT Unlock(RECT* rect) = 0;
  virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
  virtual HRESULT AddAttachedSurface(IDirectDrawSurface7* surface) = 0;
  // Gives the IDirectDraw7 that made the surface, with a reference added.
  virtual HRESULT GetDDInterface(void** ddraw) = 0;
};

struct IDirectDraw7 : IUnknown {
  // DirectDraw expects this before the first CreateSurface.
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) = 0;
  virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) = 0;
  virtual HRESULT GetDisplayMode(DDSURFACEDESC2* desc) = 0;
  virtual HRESULT TestCooperativeLevel() = 0;
};

// driver null = the default display driver.
HRESULT DirectDrawCreateEx(GUID* driver, void** ddraw, REFIID iid, IUnknown* outer);
