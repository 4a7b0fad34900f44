/*
 * Creates the surfaces, clippers and Direct3D object a program asks for, within the limits the
 * driver profile sets. CreateSurface carries most of the work: the caps choose a kind, the kind
 * decides which size and format rules apply, and the byte count is held against the memory limits
 * before anything is allocated. Most entry points clear their out pointer before they can fail, so
 * a failed call leaves null there. The display format is fixed at construction and serves as the
 * default for colour surfaces.
 */
#include "platform/ddraw/direct_draw.h"

#include <cstdint>
#include <cstdio>

#include "platform/ddraw/direct_draw_clipper.h"
#include "platform/ddraw/direct_draw_surface.h"
#include "platform/ddraw/driver_profile.h"

namespace {

// The desktop the primary surface stands for.
constexpr int kDisplayWidth = 1920;
constexpr int kDisplayHeight = 1080;

// Any depth not listed, 32 included, gives the 32-bit format.
DDPIXELFORMAT DesktopFormat(int bits) {
  switch (bits) {
    case 8:
      return PixelFormatPalette8();
    case 15:
      return PixelFormatRgb555();
    case 16:
      return PixelFormatRgb565();
    case 24:
      return PixelFormatRgb888();
    default:
      return PixelFormatXrgb8888();
  }
}

// The order decides when several caps are set: a texture that is also marked DDSCAPS_3DDEVICE
// counts as a texture, and a primary surface is primary whatever else it asks for.
bool KindFromCaps(DWORD caps, SurfaceKind* kind) {
  if (caps & DDSCAPS_PRIMARYSURFACE) {
    *kind = SurfaceKind::Primary;
  } else if (caps & DDSCAPS_ZBUFFER) {
    *kind = SurfaceKind::ZBuffer;
  } else if (caps & DDSCAPS_TEXTURE) {
    *kind = SurfaceKind::Texture;
  } else if (caps & DDSCAPS_3DDEVICE) {
    *kind = SurfaceKind::BackBuffer;
  } else if (caps & DDSCAPS_OFFSCREENPLAIN) {
    *kind = SurfaceKind::Offscreen;
  } else {
    // The kind is left unset here, so the caller must not read it after a false.
    return false;
  }
  return true;
}

// A name for each kind lets DriverCallFails be asked about one sort of surface apart from the
// others.
const char* CreateSurfaceCallName(SurfaceKind kind) {
  switch (kind) {
    case SurfaceKind::Primary:
      return "IDirectDraw7::CreateSurface(primary)";
    case SurfaceKind::BackBuffer:
      return "IDirectDraw7::CreateSurface(backbuffer)";
    case SurfaceKind::ZBuffer:
      return "IDirectDraw7::CreateSurface(zbuffer)";
    case SurfaceKind::Texture:
      return "IDirectDraw7::CreateSurface(texture)";
    case SurfaceKind::Offscreen:
      break;
  }
  return "IDirectDraw7::CreateSurface(offscreen)";
}

// A power of two has a single bit set, which v - 1 clears: 64 & 63 is 0, while 96 & 95 is 64. Zero
// would pass that test and is ruled out first.
bool IsPowerOfTwo(DWORD v) { return v != 0 && (v & (v - 1)) == 0; }

bool DepthOffered(DWORD depth) {
  for (int offered : g_driverProfile.zBufferDepths) {
    if (static_cast<DWORD>(offered) == depth) return true;
  }
  return false;
}

HRESULT CheckSize(const DDSURFACEDESC2& desc, SurfaceKind kind) {
  // Both flags are needed: without them the width and height fields carry no meaning.
  if ((desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
  const DWORD limit = kind == SurfaceKind::Texture ? kMaxTextureSide : kMaxSurfaceSide;
  if (desc.dwWidth == 0 || desc.dwHeight == 0 || desc.dwWidth > limit || desc.dwHeight > limit) {
    return DDERR_INVALIDPARAMS;
  }
  if (kind != SurfaceKind::Texture) return DD_OK;
  // Each side is tested by itself, so 256 x 64 passes here and is turned away only by a profile
  // that wants squares.
  if (g_driverProfile.texturePow2 && (!IsPowerOfTwo(desc.dwWidth) || !IsPowerOfTwo(desc.dwHeight))) {
    return DDERR_INVALIDPARAMS;
  }
  if (g_driverProfile.textureSquareOnly && desc.dwWidth != desc.dwHeight) return DDERR_INVALIDPARAMS;
  return DD_OK;
}

HRESULT PickFormat(const DDSURFACEDESC2& desc, SurfaceKind kind, const DDPIXELFORMAT& display, DDPIXELFORMAT* format) {
  const bool given = (desc.dwFlags & DDSD_PIXELFORMAT) != 0;
  if (kind == SurfaceKind::ZBuffer) {
    const DDPIXELFORMAT& z = desc.ddpfPixelFormat;
    if (!given || !(z.dwFlags & DDPF_ZBUFFER) || !IsSupportedPixelFormat(z)) return DDERR_INVALIDPIXELFORMAT;
    // Being a format the code can handle is not enough; the profile must offer the depth as well.
    // The format is then rebuilt from the depth alone, so other fields the caller filled in are
    // not carried over.
    if (!DepthOffered(z.dwZBufferBitDepth)) return DDERR_INVALIDPIXELFORMAT;
    *format = PixelFormatZBuffer(static_cast<int>(z.dwZBufferBitDepth));
    return DD_OK;
  }
  // A colour surface that names no format takes the display's.
  if (!given || kind == SurfaceKind::Primary) {
    *format = display;
    return DD_OK;
  }
  const DDPIXELFORMAT& asked = desc.ddpfPixelFormat;
  // Depth formats belong to z-buffers alone, so one asked for here is refused even if it is
  // supported.
  if ((asked.dwFlags & DDPF_ZBUFFER) || !IsSupportedPixelFormat(asked)) return DDERR_INVALIDPIXELFORMAT;
  *format = asked;
  // The copy brought the caller's dwSize along, which nothing here has checked.
  format->dwSize = sizeof(DDPIXELFORMAT);
  return DD_OK;
}

}  // namespace

DirectDraw::DirectDraw() : displayFormat_(DesktopFormat(g_driverProfile.desktopBits)) {}

HRESULT DirectDraw::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (DriverCallFails("IDirectDraw7::QueryInterface")) return E_FAIL;
  if (iid == IID_IDirectDraw7) {
    // The pointer handed out counts as a reference of its own, for the caller to release.
    AddRef();
    *out = static_cast<IDirectDraw7*>(this);
    return S_OK;
  }
  if (iid == IID_IDirect3D7) {
    *out = NewDirect3D(this);
    return S_OK;
  }
  return E_NOINTERFACE;
}

HRESULT DirectDraw::SetCooperativeLevel(HWND window, DWORD flags) {
  if (DriverCallFails("IDirectDraw7::SetCooperativeLevel")) return E_FAIL;
  // Refused flags leave the window and level set before in place.
  if (!(flags & DDSCL_NORMAL)) return DDERR_INVALIDPARAMS;  // only windowed use exists
  window_ = window;
  cooperativeLevel_ = flags;
  return DD_OK;
}

HRESULT DirectDraw::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) {
  if (!surface) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  if (!desc || outer || !(desc->dwFlags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
  SurfaceKind kind;
  if (!KindFromCaps(desc->ddsCaps.dwCaps, &kind)) return DDERR_INVALIDPARAMS;
  // Asked first for surfaces in general, then for this kind; the second question is skipped when
  // the first already fails.
  if (DriverCallFails("IDirectDraw7::CreateSurface") || DriverCallFails(CreateSurfaceCallName(kind))) {
    return E_FAIL;
  }
  // A primary surface stands for the whole desktop: any size or format in desc is ignored, and the
  // limits below are not applied to it.
  if (kind == SurfaceKind::Primary) {
    *surface = new DirectDrawSurface(this, kind, desc->ddsCaps, kDisplayWidth, kDisplayHeight, displayFormat_);
    return DD_OK;
  }
  if (const HRESULT size = CheckSize(*desc, kind); FAILED(size)) return size;
  DDPIXELFORMAT format;
  if (const HRESULT picked = PickFormat(*desc, kind, displayFormat_, &format); FAILED(picked)) return picked;
  // Widened before multiplying: 65536 x 65536 at 4 bytes is 2^34, which would wrap to 0 in 32 bits
  // and pass the check.
  const uint64_t bytes = uint64_t{desc->dwWidth} * desc->dwHeight * BytesPerPixel(format);
  if (bytes > kMaxSurfaceBytes) return DDERR_OUTOFMEMORY;
  // The limit is on all live surfaces together, so a picture of modest size can be refused while
  // others are held.
  if (DirectDrawSurface::LiveBytes() + bytes > kMaxLiveSurfaceBytes) {
    std::fprintf(stderr, "lirae: no room for a picture of %u x %u: the pictures held take %llu MB at most together\n",
                 static_cast<unsigned>(desc->dwWidth), static_cast<unsigned>(desc->dwHeight),
                 static_cast<unsigned long long>(kMaxLiveSurfaceBytes >> 20));
    return DDERR_OUTOFVIDEOMEMORY;
  }
  // Comes after the argument checks, so a faulty request still gets its own error. Other kinds of
  // surface are still made under such a profile.
  if (kind == SurfaceKind::ZBuffer && g_driverProfile.videoMemoryExhausted) return DDERR_OUTOFVIDEOMEMORY;
  *surface = new DirectDrawSurface(this, kind, desc->ddsCaps, static_cast<int>(desc->dwWidth),
                                   static_cast<int>(desc->dwHeight), format);
  return DD_OK;
}

HRESULT DirectDraw::CreateClipper(DWORD, IDirectDrawClipper** clipper, IUnknown* outer) {
  if (!clipper) return DDERR_INVALIDPARAMS;
  *clipper = nullptr;
  if (outer) return DDERR_INVALIDPARAMS;
  if (DriverCallFails("IDirectDraw7::CreateClipper")) return E_FAIL;
  *clipper = new DirectDrawClipper;
  return DD_OK;
}

HRESULT DirectDraw::GetDisplayMode(DDSURFACEDESC2* desc) {
  if (!desc) return DDERR_INVALIDPARAMS;
  if (DriverCallFails("IDirectDraw7::GetDisplayMode")) return E_FAIL;
  *desc = DDSURFACEDESC2{};
  desc->dwSize = sizeof(DDSURFACEDESC2);
  desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = kDisplayWidth;
  desc->dwHeight = kDisplayHeight;
  // Bytes per row, not pixels: 1920 at 4 bytes each gives 7680.
  desc->lPitch = kDisplayWidth * BytesPerPixel(displayFormat_);
  desc->ddpfPixelFormat = displayFormat_;
  return DD_OK;
}

HRESULT DirectDraw::TestCooperativeLevel() {
  return DriverCallFails("IDirectDraw7::TestCooperativeLevel") ? E_FAIL : DD_OK;
}

HRESULT DirectDrawCreateEx(GUID*, void** ddraw, REFIID iid, IUnknown* outer) {
  if (!ddraw) return DDERR_INVALIDPARAMS;
  *ddraw = nullptr;
  // Only the one interface can be asked for here; Direct3D is reached afterwards through
  // QueryInterface.
  if (outer || !(iid == IID_IDirectDraw7)) return DDERR_INVALIDPARAMS;
  if (DriverCallFails("DirectDrawCreateEx")) return E_FAIL;
  *ddraw = static_cast<IDirectDraw7*>(new DirectDraw);
  return DD_OK;
}
