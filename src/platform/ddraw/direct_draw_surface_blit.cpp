// Copies between surfaces: BltFast (opaque or with an exact source colour
// key), Blt (stretching), and Blt onto the primary, which hands the frame
// to the host.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/ddraw/direct_draw_surface.h"
#include "platform/host.h"
#include "platform/pixels/stretch.h"

namespace {

struct CopyJob {
  PixelBuffer from;
  RECT area;  // inside from
  PixelBuffer to;
  int x;  // destination of area's top-left corner
  int y;
};

void CopyOpaque(const CopyJob& job) {
  const FormatConverter convert(job.from.format, job.to.format);
  const int width = job.area.right - job.area.left;
  for (int row = 0; row < job.area.bottom - job.area.top; ++row) {
    convert.Row(PixelAt(job.from, job.area.left, job.area.top + row), PixelAt(job.to, job.x, job.y + row), width);
  }
}

// Copies the opaque runs of the source rows under area; job.area is the
// same rectangle in job.from, which may be a detached copy of it.
void CopyKeyed(const CopyJob& job, const KeyedRuns& keyed, const RECT& area) {
  const FormatConverter convert(job.from.format, job.to.format);
  for (int row = 0; row < area.bottom - area.top; ++row) {
    const uint32_t first = keyed.rowStarts[area.top + row];
    const uint32_t last = keyed.rowStarts[area.top + row + 1];
    for (uint32_t i = first; i < last; ++i) {
      const int left = std::max<int>(keyed.runs[i].left, area.left);
      const int right = std::min<int>(keyed.runs[i].right, area.right);
      if (left >= right) continue;
      convert.Row(PixelAt(job.from, job.area.left + left - area.left, job.area.top + row),
                  PixelAt(job.to, job.x + left - area.left, job.y + row), right - left);
    }
  }
}

// A copy of the area in its own memory, for copies within one surface.
struct DetachedArea {
  std::vector<uint8_t> memory;
  PixelBuffer buffer;
  RECT area;
};

void Detach(CopyJob& job, DetachedArea& copy) {
  const int width = job.area.right - job.area.left;
  const int height = job.area.bottom - job.area.top;
  const int bytes = BytesPerPixel(job.from.format);
  copy.memory.resize(static_cast<size_t>(width) * height * bytes);
  copy.buffer = PixelBuffer{copy.memory.data(), width, height, width * bytes, job.from.format};
  for (int row = 0; row < height; ++row) {
    std::memcpy(copy.memory.data() + static_cast<size_t>(row) * width * bytes,
                PixelAt(job.from, job.area.left, job.area.top + row), static_cast<size_t>(width) * bytes);
  }
  job.from = copy.buffer;
  job.area = RECT{0, 0, width, height};
}

bool Copyable(SurfaceKind kind) { return kind != SurfaceKind::Primary && kind != SurfaceKind::ZBuffer; }

}  // namespace

HRESULT DirectDrawSurface::BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags) {
  DirectDrawSurface* from = source ? AsSurface(source) : nullptr;
  if (!from) return DDERR_INVALIDPARAMS;
  if (lost_ || from->lost_) return DDERR_SURFACELOST;
  if (!Copyable(kind_) || !Copyable(from->kind_)) return DDERR_INVALIDPARAMS;
  const RECT area = sourceRect ? *sourceRect : from->WholeRect();
  if (!from->RectInside(area)) return DDERR_INVALIDPARAMS;
  if (uint64_t{x} + (area.right - area.left) > static_cast<uint64_t>(width_) ||
      uint64_t{y} + (area.bottom - area.top) > static_cast<uint64_t>(height_)) {
    return DDERR_INVALIDPARAMS;
  }
  const bool keyed = (flags & DDBLTFAST_SRCCOLORKEY) && from->hasColourKey_;
  const uint32_t key = keyed ? from->colourKey_.dwColorSpaceLowValue : 0;
  const bool coversAll = drawing_.bytes.empty() && !keyed && from != this && x == 0 && y == 0 &&
                         area.right - area.left == width_ && area.bottom - area.top == height_;
  // A source that defers drawing of its own would be read out of turn.
  if (deferred_.Deferring() && from != this && !from->deferred_.Active()) {
    deferred_.AddCopy(*from, area, static_cast<int>(x), static_cast<int>(y), keyed);
  } else {
    CopyFrom(*from, area, static_cast<int>(x), static_cast<int>(y), keyed);
  }
  ContentDrawn('B', from->Id(), from->Version(), area, x, y, keyed, key);
  drawing_.coversAll = coversAll;
  return DD_OK;
}

void DirectDrawSurface::CopyFrom(DirectDrawSurface& from, const RECT& area, int x, int y, bool keyed) {
  const KeyedRuns* runs = keyed ? &from.OpaqueRuns() : nullptr;
  CopyJob job{from.Pixels(), area, Pixels(), x, y};
  DetachedArea detached;
  if (&from == this) Detach(job, detached);
  if (runs) {
    CopyKeyed(job, *runs, area);
  } else {
    CopyOpaque(job);
  }
}

HRESULT DirectDrawSurface::Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD, void*) {
  DirectDrawSurface* from = source ? AsSurface(source) : nullptr;
  if (!from) return DDERR_INVALIDPARAMS;
  if (lost_ || from->lost_) return DDERR_SURFACELOST;
  if (!Copyable(from->kind_) || kind_ == SurfaceKind::ZBuffer) return DDERR_INVALIDPARAMS;
  const RECT area = sourceRect ? *sourceRect : from->WholeRect();
  if (!from->RectInside(area)) return DDERR_INVALIDPARAMS;
  if (kind_ == SurfaceKind::Primary) return PresentFrom(destRect, *from, area);
  const RECT target = destRect ? *destRect : WholeRect();
  if (!RectInside(target)) return DDERR_INVALIDPARAMS;
  return StretchFrom(target, *from, area);
}

// The primary has no memory: the frame goes to the host, which owns the
// window. The destination is in screen coordinates; clipping to the window
// is the host's business.
HRESULT DirectDrawSurface::PresentFrom(const RECT* destRect, DirectDrawSurface& source, const RECT& sourceRect) {
  const int width = sourceRect.right - sourceRect.left;
  const int height = sourceRect.bottom - sourceRect.top;
  const RECT dest = destRect ? *destRect : RECT{0, 0, width, height};
  if (dest.right <= dest.left || dest.bottom <= dest.top) return DDERR_INVALIDPARAMS;
  if (source.dc_ == nullptr && !source.locked_ && present_.Untouched(source.AsFrameSource(sourceRect))) {
    ++source.presents_;
    present_.ShownAgain(source.AsFrameSource(sourceRect));
    CurrentHost().PresentFrame(present_.Frame(width, height), dest);
    return DD_OK;
  }
  const bool repeat = present_.Repeats(source.AsFrameSource(sourceRect), source.drawing_);
  // A repeat's memory already holds what it deferred.
  if (repeat) source.DropDeferred();
  const bool changed = !repeat && present_.TakeFrame(source.Pixels(), sourceRect);
  ++source.presents_;
  present_.Shown(source.AsFrameSource(sourceRect), source.drawing_, changed);
  // The next frame, drawn the same, would show this one again; or, after
  // a fade, would fade again.
  const bool faded = std::exchange(source.fadedWhole_, false);
  const bool repeatable = (!changed || present_.DrawingCoversAll()) && present_.DrawingKnown();
  source.deferred_.SetDeferring((repeatable || faded) && source.dc_ == nullptr);
  CurrentHost().PresentFrame(present_.Frame(width, height), dest);
  return DD_OK;
}

// Nearest-pixel scaling; a plain copy when the sizes agree.
HRESULT DirectDrawSurface::StretchFrom(const RECT& destRect, DirectDrawSurface& source, const RECT& sourceRect) {
  const int sourceWidth = sourceRect.right - sourceRect.left;
  const int sourceHeight = sourceRect.bottom - sourceRect.top;
  const int width = destRect.right - destRect.left;
  const int height = destRect.bottom - destRect.top;
  CopyJob job{source.Pixels(), sourceRect, Pixels(), destRect.left, destRect.top};
  DetachedArea detached;
  if (&source == this) Detach(job, detached);
  if (width == sourceWidth && height == sourceHeight) {
    CopyOpaque(job);
    ContentDrawn('S', source.Id(), source.Version(), sourceRect, destRect);
    return DD_OK;
  }
  const FormatConverter convert(job.from.format, job.to.format);
  for (int row = 0; row < height; ++row) {
    const int sourceRow = job.area.top + static_cast<int>(StretchSourceOffset(row, height, sourceHeight));
    uint8_t* dest = PixelAt(job.to, job.x, job.y + row);
    for (int col = 0; col < width; ++col) {
      const int sourceCol = job.area.left + static_cast<int>(StretchSourceOffset(col, width, sourceWidth));
      convert.Row(PixelAt(job.from, sourceCol, sourceRow), dest + col * BytesPerPixel(job.to.format), 1);
    }
  }
  ContentDrawn('S', source.Id(), source.Version(), sourceRect, destRect);
  return DD_OK;
}
