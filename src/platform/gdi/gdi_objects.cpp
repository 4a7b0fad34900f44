/*
 * Keeps the set of live GDI objects and decides when each one is freed. Creating an object enters
 * it in the set, lookups accept only handles found there, and freeing removes the entry first. An
 * object that is still selected is only marked by DeleteObject; the release that brings its count
 * to zero then frees it.
 */
#include <cstring>
#include <unordered_set>

#include "platform/gdi/gdi_internal.h"

namespace {

std::unordered_set<GdiObject*>& LiveObjects() {
  static std::unordered_set<GdiObject*> objects;
  return objects;
}

void Destroy(GdiSelectable* object) {
  LiveObjects().erase(object);
  delete object;
}

}  // namespace

DDPIXELFORMAT BitmapPixelFormat() {
  DDPIXELFORMAT format{};
  format.dwSize = sizeof(DDPIXELFORMAT);
  format.dwFlags = DDPF_RGB;
  format.dwRGBBitCount = 32;
  format.dwRBitMask = 0x00FF0000;
  format.dwGBitMask = 0x0000FF00;
  format.dwBBitMask = 0x000000FF;
  return format;
}

// The view borrows the vector's memory, so it holds only while the bitmap lives and its pixels are
// not resized. The pitch is in bytes: a width of 640 gives 2560.
PixelBuffer GdiBitmap::View() {
  PixelBuffer view;
  view.pixels = reinterpret_cast<uint8_t*>(pixels.data());
  view.width = width;
  view.height = height;
  view.pitch = width * 4;
  view.format = BitmapPixelFormat();
  return view;
}

void RegisterGdiObject(GdiObject* object) { LiveObjects().insert(object); }

// The set is searched before the cast because dynamic_cast reads the object itself, which must not
// happen with a freed pointer. A live object of a kind that cannot be selected also gives null.
GdiSelectable* FindGdiObject(HGDIOBJ object) {
  if (object == nullptr || LiveObjects().count(object) == 0) return nullptr;
  return dynamic_cast<GdiSelectable*>(object);
}

HBITMAP CreateGdiBitmap(int width, int height, std::vector<uint32_t> pixels) {
  auto* bitmap = new GdiBitmap;
  bitmap->width = width;
  bitmap->height = height;
  bitmap->pixels = std::move(pixels);
  RegisterGdiObject(bitmap);
  return bitmap;
}

void HoldGdiObject(GdiSelectable* object) {
  if (object) ++object->selections;
}

void ReleaseGdiObject(GdiSelectable* object) {
  if (object == nullptr) return;
  --object->selections;
  if (object->selections == 0 && object->deletePending) Destroy(object);
}

BOOL DeleteObject(HGDIOBJ handle) {
  GdiSelectable* object = FindGdiObject(handle);
  // An object already waiting for its last release counts as deleted, so a second delete fails.
  if (object == nullptr || object->deletePending) return FALSE;
  if (object->stock) return TRUE;
  if (object->selections > 0) {
    object->deletePending = true;
    return TRUE;
  }
  Destroy(object);
  return TRUE;
}

int GetObjectA(HGDIOBJ handle, int size, void* out) {
  auto* bitmap = dynamic_cast<GdiBitmap*>(FindGdiObject(handle));
  if (bitmap == nullptr) return 0;
  if (out == nullptr) return sizeof(BITMAP);
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP info{};
  info.bmType = 0;
  info.bmWidth = bitmap->width;
  info.bmHeight = bitmap->height;
  info.bmWidthBytes = bitmap->width * 4;
  info.bmPlanes = 1;
  info.bmBitsPixel = 32;
  info.bmBits = bitmap->pixels.data();
  std::memcpy(out, &info, sizeof info);
  return sizeof(BITMAP);
}
