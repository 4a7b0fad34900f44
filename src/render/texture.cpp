/*
 * Builds Direct3D texture surfaces and fills them either from a GDI bitmap or with one colour.
 * Both routes share a helper that fits the size to the device's limits, lets a picker callback
 * choose the pixel format and creates the surface through the DirectDraw object behind the render
 * target. The pixels are then copied through a device context or written directly under a lock.
 * Failure to create a surface gives null, and a returned texture belongs to the caller.
 */
#include "render/texture.h"

#include <cstring>

#include "render/bitmap_surface.h"

namespace {

// A square power of two, so the size adjustments for restricted devices leave it as it is.
constexpr DWORD kSolidTextureSize = 256;
// Formats whose bits are not plain red, green and blue; both pickers pass them over.
constexpr DWORD kSkippedFormatFlags = DDPF_LUMINANCE | DDPF_BUMPLUMINANCE | DDPF_BUMPDUDV | DDPF_FOURCC;

// 300 becomes 512, 256 stays, and 0 becomes 1. The loop stops at the top bit, because one more
// shift would give 0 and it would never end.
DWORD RaiseToPowerOfTwo(DWORD size) {
  DWORD power = 1;
  while (power < size && power != 0x80000000u) power <<= 1;
  return power;
}

bool IsHardwareDevice(const GUID& deviceGuid) {
  return deviceGuid == IID_IDirect3DHALDevice || deviceGuid == IID_IDirect3DTnLHalDevice;
}

// Cancelling ends the enumeration, so the first format accepted is the one used.
HRESULT TakeFormat(const DDPIXELFORMAT* format, void* context) {
  std::memcpy(context, format, sizeof(DDPIXELFORMAT));
  return D3DENUMRET_CANCEL;
}

// The DirectDraw object behind the device's render target.
IDirectDraw7* DirectDrawOf(IDirect3DDevice7* device) {
  IDirectDrawSurface7* target = nullptr;
  if (FAILED(device->GetRenderTarget(&target)) || !target) return nullptr;
  void* ddraw = nullptr;
  // The interface arrives with a reference of its own, which the caller has to release.
  const HRESULT result = target->GetDDInterface(&ddraw);
  target->Release();
  return SUCCEEDED(result) ? static_cast<IDirectDraw7*>(ddraw) : nullptr;
}

// A texture surface of at least width x height, adapted to the device's
// size limits, in the first format the picker takes.
IDirectDrawSurface7* CreateTextureSurface(IDirect3DDevice7* device, DWORD width, DWORD height,
                                          LPD3DENUMPIXELFORMATSCALLBACK picker) {
  if (!device) return nullptr;
  D3DDEVICEDESC7 caps{};
  if (FAILED(device->GetCaps(&caps))) return nullptr;

  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
  desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
  // Hardware devices leave it to the texture manager to move textures in and out of video memory;
  // the software rasteriser reads them from system memory.
  if (IsHardwareDevice(caps.deviceGUID)) {
    desc.ddsCaps.dwCaps2 |= DDSCAPS2_TEXTUREMANAGE;
  } else {
    desc.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
  }
  const DWORD textureCaps = caps.dpcTriCaps.dwTextureCaps;
  // Powers of two come first, so the larger side is still one when a square is required: 300x200
  // becomes 512x256 and then 512x512.
  if (textureCaps & D3DPTEXTURECAPS_POW2) {
    width = RaiseToPowerOfTwo(width);
    height = RaiseToPowerOfTwo(height);
  }
  if (textureCaps & D3DPTEXTURECAPS_SQUAREONLY) width = height = width > height ? width : height;
  desc.dwWidth = width;
  desc.dwHeight = height;

  device->EnumTextureFormats(picker, &desc.ddpfPixelFormat);
  // The description started zeroed, so a bit count of 0 means that the picker accepted nothing.
  if (desc.ddpfPixelFormat.dwRGBBitCount == 0) return nullptr;

  IDirectDraw7* ddraw = DirectDrawOf(device);
  if (!ddraw) return nullptr;
  IDirectDrawSurface7* texture = nullptr;
  if (FAILED(ddraw->CreateSurface(&desc, &texture, nullptr))) texture = nullptr;
  ddraw->Release();
  return texture;
}

// Fills every texel of a locked A4R4G4B4 texture; false when the lock or
// unlock fails.
bool FillTexels(IDirectDrawSurface7* texture, uint16_t texel) {
  // The size is read back from the lock, since the surface may be larger than requested. Rows
  // advance by lPitch, which counts bytes and can exceed the width of the texels.
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  if (FAILED(texture->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr))) return false;
  auto* row = static_cast<uint8_t*>(desc.lpSurface);
  for (DWORD y = 0; y < desc.dwHeight; ++y, row += desc.lPitch) {
    auto* texels = reinterpret_cast<uint16_t*>(row);
    for (DWORD x = 0; x < desc.dwWidth; ++x) texels[x] = texel;
  }
  return SUCCEEDED(texture->Unlock(nullptr));
}

}  // namespace

// Accepts the first plain 16-bit format, whichever way it splits the bits; GDI converts the
// colours when the bitmap is copied.
HRESULT PickTextureFormat(DDPIXELFORMAT* format, void* context) {
  if (format->dwFlags & (kSkippedFormatFlags | DDPF_ALPHAPIXELS)) return D3DENUMRET_OK;
  if (format->dwRGBBitCount != 16) return D3DENUMRET_OK;
  return TakeFormat(format, context);
}

HRESULT PickAlphaTextureFormat(DDPIXELFORMAT* format, void* context) {
  if (format->dwFlags & kSkippedFormatFlags) return D3DENUMRET_OK;
  // The masks must match exactly because SolidTexel packs four bits per channel in this order.
  // Another 16-bit alpha format would read the same bits as different colours.
  const bool argb4444 = (format->dwFlags & DDPF_ALPHAPIXELS) && format->dwRGBBitCount == 16 &&
                        format->dwRGBAlphaBitMask == 0xF000 && format->dwRBitMask == 0x0F00 &&
                        format->dwGBitMask == 0x00F0 && format->dwBBitMask == 0x000F;
  return argb4444 ? TakeFormat(format, context) : D3DENUMRET_OK;
}

// Each shift drops a channel's top four bits into their place: 0x80FF4020 becomes 0x8F42.
uint16_t SolidTexel(DWORD colour) {
  return static_cast<uint16_t>(((colour >> 16) & 0xF000) | ((colour >> 12) & 0x0F00) | ((colour >> 8) & 0x00F0) |
                               ((colour >> 4) & 0x000F));
}

IDirectDrawSurface7* LoadTexture(IDirect3DDevice7* device, const char* fileName) {
  HBITMAP bitmap = LoadBitmapHandle(fileName);
  if (!bitmap) return nullptr;
  IDirectDrawSurface7* texture = CreateTextureFromBitmap(device, bitmap);
  // The texture has its own copy of the pixels, so the bitmap is no longer needed, whether or not
  // creation succeeded.
  DeleteObject(AsGdiObject(bitmap));
  return texture;
}

IDirectDrawSurface7* CreateTextureFromBitmap(IDirect3DDevice7* device, HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || GetObjectA(AsGdiObject(bitmap), sizeof info, &info) == 0) return nullptr;
  if (info.bmWidth <= 0 || info.bmHeight <= 0) return nullptr;
  IDirectDrawSurface7* texture = CreateTextureSurface(device, static_cast<DWORD>(info.bmWidth),
                                                      static_cast<DWORD>(info.bmHeight), PickTextureFormat);
  if (!texture) return nullptr;
  HDC memory = CreateCompatibleDC(nullptr);
  if (!memory) {
    texture->Release();
    return nullptr;
  }
  SelectObject(memory, AsGdiObject(bitmap));
  HDC target = nullptr;
  if (SUCCEEDED(texture->GetDC(&target))) {
    // Copied one to one, not stretched: a 300x200 picture in a 512x512 texture fills just the top
    // left 300x200 texels.
    BitBlt(target, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    texture->ReleaseDC(target);
  }
  // This also frees the bitmap from the context; GDI would refuse to delete it while it was still
  // selected.
  DeleteDC(memory);
  return texture;
}

IDirectDrawSurface7* CreateSolidTexture(IDirect3DDevice7* device, DWORD colour) {
  IDirectDrawSurface7* texture =
      CreateTextureSurface(device, kSolidTextureSize, kSolidTextureSize, PickAlphaTextureFormat);
  if (!texture) return nullptr;
  if (!FillTexels(texture, SolidTexel(colour))) {
    // A texture that could not be filled is given up, so the caller gets a complete one or null.
    texture->Release();
    return nullptr;
  }
  return texture;
}
