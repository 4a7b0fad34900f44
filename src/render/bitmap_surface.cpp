/*
 * Loads BMP pictures as GDI bitmaps and copies them onto DirectDraw surfaces, either making a
 * surface of the picture's size or refilling one that exists. The functions that load a picture
 * for a surface delete the bitmap themselves, since the surface holds its own pixels. Both go
 * through CopyBitmapToSurface, which stretches the picture to the surface's size.
 */
#include "render/bitmap_surface.h"

namespace {

// "BMP 파일 로드 실패"
constexpr const char kLoadFailedCaption[] = "BMP \xC6\xC4\xC0\xCF \xB7\xCE\xB5\xE5 \xBD\xC7\xC6\xD0";

HBITMAP LoadBitmapFrom(HINSTANCE instance, const char* fileName, UINT flags) {
  return static_cast<HBITMAP>(LoadImageA(instance, fileName, IMAGE_BITMAP, 0, 0, flags));
}

bool BitmapSize(HBITMAP bitmap, LONG* width, LONG* height) {
  BITMAP info{};
  // GetObjectA gives 0 on failure, and width and height then keep the caller's values.
  if (GetObjectA(AsGdiObject(bitmap), sizeof info, &info) == 0) return false;
  *width = info.bmWidth;
  *height = info.bmHeight;
  return true;
}

}  // namespace

HBITMAP LoadBitmapHandle(const char* fileName) {
  if (!fileName) return nullptr;
  // The name is tried first as a bitmap resource of the program, then as a file on disk. The
  // caller owns the handle and must delete it.
  if (HBITMAP bitmap = LoadBitmapFrom(GetModuleHandleA(nullptr), fileName, LR_CREATEDIBSECTION)) return bitmap;
  return LoadBitmapFrom(nullptr, fileName, LR_CREATEDIBSECTION | LR_LOADFROMFILE);
}

IDirectDrawSurface7* LoadBitmapSurface(IDirectDraw7* ddraw, const char* fileName) {
  HBITMAP bitmap = LoadBitmapHandle(fileName);
  if (!bitmap) {
    MessageBoxA(nullptr, fileName ? fileName : "", kLoadFailedCaption, MB_ICONERROR);
    return nullptr;
  }
  LONG width = 0;
  LONG height = 0;
  IDirectDrawSurface7* surface = nullptr;
  if (ddraw && BitmapSize(bitmap, &width, &height)) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    // Set back to null so that the copy is skipped and the caller gets null.
    if (FAILED(ddraw->CreateSurface(&desc, &surface, nullptr))) surface = nullptr;
  }
  if (surface) CopyBitmapToSurface(surface, bitmap);
  DeleteObject(AsGdiObject(bitmap));
  return surface;
}

HRESULT ReloadBitmapSurface(IDirectDrawSurface7* surface, const char* fileName) {
  HBITMAP bitmap = LoadBitmapHandle(fileName);
  if (!bitmap) {
    OutputDebugStringA("handle is null\n");
    return E_FAIL;
  }
  const HRESULT result = CopyBitmapToSurface(surface, bitmap);
  if (result != 0) OutputDebugStringA("ddcopybitmap failed\n");
  DeleteObject(AsGdiObject(bitmap));
  return result;
}

HRESULT CopyBitmapToSurface(IDirectDrawSurface7* surface, HBITMAP bitmap) {
  if (!surface || !bitmap) return E_FAIL;
  // A lost surface has no memory to draw into until it is restored. Restoring does not bring its
  // picture back; the copy below does.
  surface->Restore();
  HDC memory = CreateCompatibleDC(nullptr);
  if (memory) {
    SelectObject(memory, AsGdiObject(bitmap));
  } else {
    OutputDebugStringA("createcompatible dc failed\n");
  }
  LONG bitmapWidth = 0;
  LONG bitmapHeight = 0;
  BitmapSize(bitmap, &bitmapWidth, &bitmapHeight);

  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  surface->GetSurfaceDesc(&desc);
  HDC target = nullptr;
  const HRESULT result = surface->GetDC(&target);
  if (SUCCEEDED(result)) {
    if (memory) {
      StretchBlt(target, 0, 0, static_cast<int>(desc.dwWidth), static_cast<int>(desc.dwHeight), memory, 0, 0,
                 bitmapWidth, bitmapHeight, SRCCOPY);
    }
    // Must follow each successful GetDC, as the surface stays locked while its DC is out.
    surface->ReleaseDC(target);
  }
  // Deleted here, before the callers delete the bitmap, which should not happen while a DC still
  // has it selected.
  if (memory) DeleteDC(memory);
  return result;
}

int SetGreenSourceKey(IDirectDrawSurface7* surface) {
  if (!surface) return E_FAIL;
  DDPIXELFORMAT format{};
  format.dwSize = sizeof format;
  if (FAILED(surface->GetPixelFormat(&format))) return E_FAIL;
  const DWORD bits = format.dwRGBBitCount;
  // Palette formats such as 8 bits have no green mask to build a key from.
  if (bits != 16 && bits != 24 && bits != 32) return E_FAIL;
  // Both ends of the range are the full green mask, so only pure green is keyed: 0x07E0 in a 5-6-5
  // format, 0x00FF00 in the usual 24 or 32 bits.
  DDCOLORKEY key{format.dwGBitMask, format.dwGBitMask};
  return SUCCEEDED(surface->SetColorKey(DDCKEY_SRCBLT, &key)) ? 0 : E_FAIL;
}

int RestoreBitmapSurface(IDirectDrawSurface7* surface, const char* fileName) {
  // Returns 0 both when there is nothing to do and after a successful reload; E_FAIL means the
  // picture could not be put back.
  if (!surface || surface->IsLost() != DDERR_SURFACELOST) return 0;
  surface->Restore();
  return FAILED(ReloadBitmapSurface(surface, fileName)) ? E_FAIL : 0;
}
