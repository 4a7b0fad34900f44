/*
 * Copies a rectangle of pixels between two device contexts, converting the pixel format and
 * scaling when the two sizes differ. StretchBlt rejects what it cannot do, has both contexts'
 * recorders draw what they hold, then gives the rectangles to Copy. Copy clips against the
 * destination and chooses a routine for each row: unscaled rows are converted as one run, scaled
 * ones pixel by pixel through ARGB. BitBlt is the same call with equal sizes.
 */
#include <algorithm>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/pixels/stretch.h"

namespace {

struct Span {
  int begin = 0;
  int end = 0;
};

// Destination offsets 0..size-1 at origin whose pixels lie inside limit.
Span ClipSpan(int64_t origin, int size, int limit) {
  // With origin -5, size 20 and limit 10, begin is 5 and end is 15: offsets 5 to 14 land on pixels
  // 0 to 9. A rectangle wholly outside gives an empty span, since end is never below begin.
  int64_t begin = std::clamp<int64_t>(-origin, 0, size);
  int64_t end = std::clamp<int64_t>(limit - origin, begin, size);
  return Span{static_cast<int>(begin), static_cast<int>(end)};
}

bool Inside(int64_t v, int limit) { return v >= 0 && v < limit; }

struct BlitArea {
  int x, y, width, height;      // destination
  int sx, sy, sWidth, sHeight;  // source
};

void CopyUnscaledRow(const PixelBuffer& dest, const PixelBuffer& source, const BlitArea& a, int dy, Span columns,
                     const FormatConverter& convert) {
  int srcY = a.sy + dy;  // checked by the caller
  // Columns whose source falls outside the source are left alone.
  Span inSource = ClipSpan(a.sx, a.width, source.width);
  // Both spans count offsets from the rectangle's left edge, so they can be intersected directly.
  // With sx at -3, offsets 0 to 2 have no source and stay undrawn.
  int begin = std::max(columns.begin, inSource.begin);
  int end = std::min(columns.end, inSource.end);
  if (end <= begin) return;
  convert.Row(PixelAt(source, a.sx + begin, srcY), PixelAt(dest, a.x + begin, a.y + dy), end - begin);
}

void CopyScaledRow(const PixelBuffer& dest, const PixelBuffer& source, const BlitArea& a, int dy, Span columns,
                   const std::vector<int64_t>& sourceColumns, const PixelCodec& from, const PixelCodec& to) {
  // Copy has already found this row inside the source.
  int srcY = static_cast<int>(a.sy + StretchSourceOffset(dy, a.height, a.sHeight));
  int sourceBytes = BytesPerPixel(source.format);
  int destBytes = BytesPerPixel(dest.format);
  const uint8_t* sourceRow = PixelAt(source, 0, srcY);
  uint8_t* destRow = PixelAt(dest, a.x, a.y + dy);
  for (int dx = columns.begin; dx < columns.end; ++dx) {
    int64_t srcX = sourceColumns[dx];
    if (!Inside(srcX, source.width)) continue;
    uint32_t argb = from.ToArgb(LoadPixelValue(sourceRow + static_cast<ptrdiff_t>(srcX) * sourceBytes, sourceBytes));
    StorePixelValue(destRow + static_cast<ptrdiff_t>(dx) * destBytes, destBytes, to.FromArgb(argb));
  }
}

void Copy(const PixelBuffer& dest, const PixelBuffer& source, const BlitArea& a) {
  Span columns = ClipSpan(a.x, a.width, dest.width);
  Span rows = ClipSpan(a.y, a.height, dest.height);
  bool scaled = a.width != a.sWidth || a.height != a.sHeight;
  std::vector<int64_t> sourceColumns;
  if (scaled) {
    // Indexed by the unclipped offset, but filled only for the visible columns, the same ones
    // CopyScaledRow reads. Working them out once saves repeating the scaling for each row.
    sourceColumns.resize(static_cast<size_t>(a.width));
    for (int dx = columns.begin; dx < columns.end; ++dx) {
      sourceColumns[dx] = a.sx + StretchSourceOffset(dx, a.width, a.sWidth);
    }
  }
  const PixelCodec from(source.format);
  const PixelCodec to(dest.format);
  const FormatConverter convert(source.format, dest.format);
  for (int dy = rows.begin; dy < rows.end; ++dy) {
    // Rows with no source behind them leave the destination as it was.
    if (!Inside(a.sy + StretchSourceOffset(dy, a.height, a.sHeight), source.height)) continue;
    if (scaled) {
      CopyScaledRow(dest, source, a, dy, columns, sourceColumns, from, to);
    } else {
      CopyUnscaledRow(dest, source, a, dy, columns, convert);
    }
  }
}

}  // namespace

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, DWORD rop) {
  DeviceContext* to = FindDeviceContext(dest);
  DeviceContext* from = FindDeviceContext(source);
  if (to == nullptr || from == nullptr || rop != SRCCOPY) return FALSE;
  // Mirroring by negative sizes is not supported.
  if (width < 0 || height < 0 || sw < 0 || sh < 0) return FALSE;
  // An empty rectangle succeeds without drawing, so Copy only sees sizes above zero.
  if (width == 0 || height == 0 || sw == 0 || sh == 0) return TRUE;
  if (to->target.pixels == nullptr || from->target.pixels == nullptr) return FALSE;
  // Both memories must hold their drawing, and bitmaps carry no version:
  // what such a copy drew cannot be told again.
  for (DeviceContext* context : {from, to}) {
    if (context->recorder) context->recorder->Flush();
  }
  to->drawing.unknown = true;
  Copy(to->target, from->target, BlitArea{x, y, width, height, sx, sy, sw, sh});
  return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  return StretchBlt(dest, x, y, width, height, source, sx, sy, width, height, rop);
}
