/*
 * Draws text through device contexts. TextOutA and DrawTextA check their arguments and pack the
 * call into a TextDrawing; Draw logs it, then hands it to the context's recorder or draws it at
 * once. DrawTextDrawing splits the text into lines, characters and finally horizontal runs of ink,
 * which are clipped before they touch memory. A TextDrawing holds its own text, colour and
 * renderer, so later changes to the context do not alter a recorded one.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/gdi/font_renderer.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/text/cp949.h"

namespace {

struct ClipBox {
  int left, top, right, bottom;
};

ClipBox TargetBox(const PixelBuffer& target) { return {0, 0, target.width, target.height}; }

// The result may be empty, with left at or past right: a rect from 700 to 800 on a 640 wide target
// gives left 700 and right 640. DrawGlyph then finds no pixels to fill.
ClipBox Intersect(const ClipBox& a, const RECT& b) {
  return {std::max(a.left, static_cast<int>(b.left)), std::max(a.top, static_cast<int>(b.top)),
          std::min(a.right, static_cast<int>(b.right)), std::min(a.bottom, static_cast<int>(b.bottom))};
}

FontRenderer* RendererOf(GdiFont* font) {
  if (font == nullptr) return nullptr;
  // The flag is set even when no renderer is found, so a failed search is not repeated for each
  // text drawn with the font.
  if (!font->looked) {
    font->renderer = FindFontRenderer(font->faceName, font->height, font->weight);
    font->looked = true;
  }
  return font->renderer;
}

// Does no clipping: the run must already lie inside the target, and value must already be packed
// in the target's format.
void FillRun(const PixelBuffer& target, int x, int y, int count, uint32_t value) {
  const int bytes = BytesPerPixel(target.format);
  uint8_t* start = PixelAt(target, x, y);
  if (bytes == 4) {
    std::fill_n(reinterpret_cast<uint32_t*>(start), count, value);
    return;
  }
  for (int i = 0; i < count; ++i) StorePixelValue(start + i * bytes, bytes, value);
}

// Positions are 64-bit: callers may place text anywhere an int reaches.
void DrawGlyph(const PixelBuffer& target, int64_t x, int64_t y, const Glyph& glyph, const ClipBox& clip,
               uint32_t value) {
  for (const InkRun& run : glyph.runs) {
    const int64_t py = y + run.row;
    if (py < clip.top || py >= clip.bottom) continue;
    // The run is cut to the clip box on both sides. With x = -3, a run at left 1 and length 6
    // covers -2 up to 4; a clip starting at 0 leaves four pixels, 0 to 3.
    const int64_t left = std::max<int64_t>(x + run.left, clip.left);
    const int64_t right = std::min<int64_t>(x + run.left + run.length, clip.right);
    if (left < right) {
      FillRun(target, static_cast<int>(left), static_cast<int>(py), static_cast<int>(right - left), value);
    }
  }
}

// Pixels of a line on the grid: one cell per character of the code page.
int64_t LineWidth(const FontRenderer& font, std::string_view line) {
  // Steps through the line exactly as DrawLine does, so the width used for centring matches what
  // is drawn. A drawn length of 0 ends the loop, and the byte length of a character also selects
  // its cell width.
  int64_t width = 0;
  for (size_t pos = 0, bytes; (bytes = Cp949DrawnLength(line, pos)) > 0; pos += bytes) width += font.CellWidth(bytes);
  return width;
}

void DrawLine(const PixelBuffer& target, FontRenderer& font, int64_t x, int64_t y, std::string_view line,
              const ClipBox& clip, uint32_t value) {
  for (size_t pos = 0, bytes; (bytes = Cp949DrawnLength(line, pos)) > 0; pos += bytes) {
    const Glyph& glyph = font.GlyphFor(line.substr(pos, bytes));
    // The glyph's left and top place its ink within the cell, while the pen below advances by the
    // cell width whatever the ink measures.
    DrawGlyph(target, x + glyph.left, y + glyph.top, glyph, clip, value);
    x += font.CellWidth(bytes);
    // Nothing further right can show, so the rest of a long line needs no glyph lookups.
    if (x >= clip.right) return;
  }
}

// Lines end at \n, with an optional \r before it.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  // There is always at least one visit: empty text gives one empty line, and "a\n" gives "a" and
  // then an empty line. DrawTextA's height depends on this count.
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    visit(line);
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

}  // namespace

// Only height, weight and face name are kept; the other parameters are ignored. No renderer is
// looked for until text is first drawn or measured with the font.
HFONT CreateFontA(int height, int, int, int, int weight, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                  const char* faceName) {
  auto* font = new GdiFont;
  font->height = height;
  font->weight = weight;
  font->faceName = faceName ? faceName : "";
  RegisterGdiObject(font);
  return font;
}

void DrawTextDrawing(const PixelBuffer& target, const TextDrawing& text) {
  if (text.font == nullptr || target.pixels == nullptr) return;
  FontRenderer& font = *text.font;
  // A COLORREF has red in its lowest byte, so 0x000000FF is pure red; the channels are taken apart
  // here and repacked in the target's own format.
  const uint32_t value =
      PackRgb(target.format, text.colour & 0xFF, (text.colour >> 8) & 0xFF, (text.colour >> 16) & 0xFF);
  if (!text.inRect) {
    DrawLine(target, font, text.x, text.y, text.text, TargetBox(target), value);
    return;
  }
  const ClipBox clip = Intersect(TargetBox(target), text.rect);
  int64_t y = text.rect.top;
  ForEachLine(text.text, [&](std::string_view line) {
    if (y < clip.bottom) {
      // Computed in 64 bits, since the edges may be far apart. A rect 200 wide and a line of 160
      // leave 40 to share; a line wider than the rect makes this negative.
      const int64_t spare = int64_t{text.rect.right} - text.rect.left - LineWidth(font, line);
      const int64_t x = text.rect.left + ((text.format & DT_CENTER) ? CentringOffset(spare) : 0);
      DrawLine(target, font, x, y, line, clip, value);
    }
    y += font.CellHeight();
  });
}

namespace {

// Into the memory, or to the surface that defers its drawing; logged
// either way.
void Draw(DeviceContext& context, TextDrawing text) {
  if (text.inRect) {
    context.drawing.Add('D', text.rect, text.format, text.colour, text.font);
  } else {
    context.drawing.Add('T', text.x, text.y, text.colour, text.font);
  }
  // The log must take the text before the recorder does, because Record receives it by move.
  context.drawing.AddText(text.text);
  if (context.recorder) return context.recorder->Record(std::move(text));
  DrawTextDrawing(context.target, text);
}

}  // namespace

BOOL TextOutA(HDC dc, int x, int y, const char* text, int byteCount) {
  DeviceContext* context = FindDeviceContext(dc);
  // A null text is accepted only with a count of 0, which then draws nothing and succeeds.
  if (context == nullptr || byteCount < 0 || (text == nullptr && byteCount > 0)) return FALSE;
  FontRenderer* font = RendererOf(context->font);
  // Without any font the game goes on silently (the lookup said why).
  if (font == nullptr || byteCount == 0 || context->target.pixels == nullptr) return TRUE;
  TextDrawing drawing;
  drawing.x = x;
  drawing.y = y;
  drawing.colour = context->textColour;
  drawing.font = font;
  drawing.text.assign(text, static_cast<size_t>(byteCount));
  Draw(*context, std::move(drawing));
  return TRUE;
}

int DrawTextA(HDC dc, const char* text, int byteCount, RECT* rect, UINT format) {
  DeviceContext* context = FindDeviceContext(dc);
  if (context == nullptr || rect == nullptr || text == nullptr || byteCount < -1) return 0;
  std::string_view all(text, byteCount == -1 ? std::strlen(text) : static_cast<size_t>(byteCount));
  FontRenderer* font = RendererOf(context->font);
  const int lineHeight = font ? font->CellHeight() : std::abs(context->font->height);
  int64_t lines = 0;
  // Every line counts towards the returned height, even those below the rect: "a\r\nb" with 16
  // pixel cells returns 32.
  ForEachLine(all, [&](std::string_view) { ++lines; });
  TextDrawing drawing;
  drawing.inRect = true;
  drawing.rect = *rect;
  drawing.format = format;
  drawing.colour = context->textColour;
  // May be null: the call is still logged, and DrawTextDrawing returns without drawing.
  drawing.font = font;
  drawing.text.assign(all);
  Draw(*context, std::move(drawing));
  // The product is formed in 64 bits and capped, so a huge text cannot turn the height negative.
  return static_cast<int>(std::min<int64_t>(lines * lineHeight, INT32_MAX));
}

int lstrlenA(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }
