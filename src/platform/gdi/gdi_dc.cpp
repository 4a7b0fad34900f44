/*
 * Creates, tracks and frees device contexts, and selects bitmaps, fonts and text settings into
 * them. A handle is the context's own address, so functions that take one look it up in the
 * LiveContexts set and refuse it if it is not there. Contexts are either over a surface or over a
 * selected bitmap, and each kind has its own function for freeing it. Selected objects are held
 * while in use and released when replaced or when the context goes.
 */
#include <unordered_set>

#include "platform/gdi/gdi_internal.h"

namespace {

// A proper COLORREF is 0x00BBGGRR with a zero top byte, so this value cannot be mistaken for a
// previous colour.
constexpr COLORREF kInvalidColour = 0xFFFFFFFF;

std::unordered_set<DeviceContext*>& LiveContexts() {
  static std::unordered_set<DeviceContext*> contexts;
  return contexts;
}

template <typename T>
T* MakeStock(T* object) {
  object->stock = true;
  RegisterGdiObject(object);
  return object;
}

// What a new context holds before anything is selected: a 1x1 black
// bitmap in memory contexts and the system font everywhere.
GdiBitmap* StockBitmap() {
  static GdiBitmap* bitmap = [] {
    auto* stock = new GdiBitmap;
    stock->width = 1;
    stock->height = 1;
    stock->pixels.assign(1, 0);
    return MakeStock(stock);
  }();
  return bitmap;
}

GdiFont* StockFont() {
  static GdiFont* font = [] {
    auto* stock = new GdiFont;
    stock->height = 16;
    stock->weight = FW_BOLD;
    return MakeStock(stock);
  }();
  return font;
}

HDC NewContext(DeviceContext* context) {
  context->font = StockFont();
  HoldGdiObject(context->font);
  // Only now does FindDeviceContext accept the handle, so callers set the target beforehand.
  LiveContexts().insert(context);
  return context;
}

void FreeContext(DeviceContext* context) {
  ReleaseGdiObject(context->bitmap);
  ReleaseGdiObject(context->font);
  // Taken out before the delete, so the set never holds a freed address.
  LiveContexts().erase(context);
  delete context;
}

HGDIOBJ SelectBitmap(DeviceContext& context, GdiBitmap* bitmap) {
  // Tested first: an ordinary bitmap already in this context counts as selected, and the next
  // check would refuse it.
  if (bitmap == context.bitmap) return bitmap;
  // A bitmap belongs to one memory context at a time.
  if (context.overSurface || (bitmap->selections > 0 && !bitmap->stock)) return nullptr;
  GdiBitmap* previous = context.bitmap;
  HoldGdiObject(bitmap);
  context.bitmap = bitmap;
  // Blits read and write through target, so it has to change together with bitmap.
  context.target = bitmap->View();
  ReleaseGdiObject(previous);
  return previous;
}

HGDIOBJ SelectFont(DeviceContext& context, GdiFont* font) {
  GdiFont* previous = context.font;
  // Held before the old one is released: when both are the same font, its count does not drop to
  // zero in between.
  HoldGdiObject(font);
  context.font = font;
  ReleaseGdiObject(previous);
  return previous;
}

}  // namespace

DeviceContext* FindDeviceContext(HDC dc) {
  if (dc == nullptr || LiveContexts().count(dc) == 0) return nullptr;
  return dc;
}

HDC CreateSurfaceDC(const PixelBuffer& target) {
  auto* context = new DeviceContext;
  context->target = target;
  context->overSurface = true;
  return NewContext(context);
}

void DestroySurfaceDC(HDC dc) {
  DeviceContext* context = FindDeviceContext(dc);
  if (context && context->overSurface) FreeContext(context);
}

// Every memory context is compatible with every surface here: bitmaps are
// 32-bit and blits convert.
HDC CreateCompatibleDC(HDC dc) {
  // Null is accepted, but a handle that is no longer live is not.
  if (dc != nullptr && FindDeviceContext(dc) == nullptr) return nullptr;
  auto* context = new DeviceContext;
  context->bitmap = StockBitmap();
  context->target = context->bitmap->View();
  HoldGdiObject(context->bitmap);
  return NewContext(context);
}

BOOL DeleteDC(HDC dc) {
  DeviceContext* context = FindDeviceContext(dc);
  // Surface contexts are left to DestroySurfaceDC, which in turn ignores memory contexts.
  if (context == nullptr || context->overSurface) return FALSE;
  FreeContext(context);
  return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DeviceContext* context = FindDeviceContext(dc);
  GdiSelectable* selectable = FindGdiObject(object);
  if (context == nullptr || selectable == nullptr || selectable->deletePending) return nullptr;
  if (auto* bitmap = dynamic_cast<GdiBitmap*>(selectable)) return SelectBitmap(*context, bitmap);
  if (auto* font = dynamic_cast<GdiFont*>(selectable)) return SelectFont(*context, font);
  return nullptr;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  DeviceContext* context = FindDeviceContext(dc);
  if (context == nullptr) return kInvalidColour;
  COLORREF previous = context->textColour;
  context->textColour = colour;
  return previous;
}

int SetBkMode(HDC dc, int mode) {
  DeviceContext* context = FindDeviceContext(dc);
  // 0 can only mean failure, since TRANSPARENT and OPAQUE are 1 and 2.
  if (context == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int previous = context->bkMode;
  context->bkMode = mode;
  return previous;
}
