// The bridge between DirectDraw surfaces and our GDI: a surface's GetDC
// makes a device context over its pixels, ReleaseDC gives it up. Also the
// GDI objects behind the handles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pixels/drawing_log.h"
#include "platform/pixels/pixel_buffer.h"
#include "platform/win32.h"

class FontRenderer;

HDC CreateSurfaceDC(const PixelBuffer& target);
void DestroySurfaceDC(HDC dc);

// Objects count the device contexts holding them: one deleted while still
// selected goes only once it is deselected, so no context ever points at
// freed memory. Stock objects are never deleted.
struct GdiSelectable : GdiObject {
  int selections = 0;
  bool deletePending = false;
  bool stock = false;
};

// A device-independent bitmap in 32-bit 0x00RRGGBB pixels, rows top-down.
struct GdiBitmap : GdiSelectable {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  PixelBuffer View();
};

struct GdiFont : GdiSelectable {
  int height = 0;  // positive: cell height; negative: em height
  int weight = 0;
  std::string faceName;
  FontRenderer* renderer = nullptr;  // found at first use; owned by the font system
  bool looked = false;
};

// Text drawn through a context, kept so that it can be drawn later.
struct TextDrawing {
  bool inRect = false;  // DrawTextA into rect with format, else TextOutA at (x, y)
  int x = 0;
  int y = 0;
  RECT rect{0, 0, 0, 0};
  UINT format = 0;
  COLORREF colour = 0;
  FontRenderer* font = nullptr;
  std::string text;
};

void DrawTextDrawing(const PixelBuffer& target, const TextDrawing& text);

// Takes a surface context's drawing instead of its pixels while the
// surface defers its drawing; Flush draws everything taken so far, after
// which the context draws into the memory again.
class DrawingRecorder {
 public:
  virtual void Record(TextDrawing text) = 0;
  virtual void Flush() = 0;

 protected:
  ~DrawingRecorder() = default;
};

struct DeviceContext {
  PixelBuffer target;
  DrawingRecorder* recorder = nullptr;
  bool overSurface = false;
  GdiBitmap* bitmap = nullptr;
  GdiFont* font = nullptr;
  COLORREF textColour = 0;
  int bkMode = OPAQUE;
  DrawingLog drawing;  // what was drawn through the context
};

// The 32-bit format of bitmap pixels (and of memory contexts' targets).
DDPIXELFORMAT BitmapPixelFormat();
// A new bitmap handle owning the pixels (0x00RRGGBB, top-down).
HBITMAP CreateGdiBitmap(int width, int height, std::vector<uint32_t> pixels);

// Handle checks against the objects alive now, so a stale or foreign
// handle fails the call instead of being followed.
void RegisterGdiObject(GdiObject* object);
GdiSelectable* FindGdiObject(HGDIOBJ object);
DeviceContext* FindDeviceContext(HDC dc);
// Selection counting for SelectObject and context deletion.
void HoldGdiObject(GdiSelectable* object);
void ReleaseGdiObject(GdiSelectable* object);
