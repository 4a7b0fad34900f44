// Copies between surfaces: BltFast (opaque or with an exact source colour
// key), Blt (stretching), and Blt onto the primary, which hands the frame
// to the host.
#include "platform/ddraw_objects.h"
#include "platform/driver_profile.h"
#include "platform/host.h"

namespace {

// The size of the copy is that of area alone; whoever fills this in must first make sure that it
// fits into the destination at x, y.
struct CopyJob {
  PixelBuffer from;
  RECT area;  // inside from
  PixelBuffer to;
  int x;  // destination of area's top-left corner
  int y;
};

// The pitch is in bytes and may exceed the row's pixels. Widening before the multiplication keeps
// large offsets from overflowing int.
uint8_t* PixelAt(const PixelBuffer& buffer, int x, int y) {
  return buffer.pixels + static_cast<ptrdiff_t>(y) * buffer.pitch + static_cast<ptrdiff_t>(x) * BytesPerPixel(buffer.format);
}

void CopyOpaque(const CopyJob& job) {
  const FormatConverter convert(job.from.format, job.to.format);
  const int width = job.area.right - job.area.left;
  // Rows go one at a time because the two buffers may have different pitches.
  for (int row = 0; row < job.area.bottom - job.area.top; ++row) {
    convert.Row(PixelAt(job.from, job.area.left, job.area.top + row), PixelAt(job.to, job.x, job.y + row), width);
  }
}

// Copies the runs of pixels that differ from the key, so keyed areas cost
// one comparison a pixel and everything else is copied in blocks.
template <int Bytes>
void CopyKeyedRows(const CopyJob& job, const FormatConverter& convert, uint32_t key, uint32_t colourBits) {
  const int width = job.area.right - job.area.left;
  const uint32_t maskedKey = key & colourBits;
  for (int row = 0; row < job.area.bottom - job.area.top; ++row) {
    const uint8_t* source = PixelAt(job.from, job.area.left, job.area.top + row);
    uint8_t* dest = PixelAt(job.to, job.x, job.y + row);
    // With key pixels K in the row K K A B K, i skips to 2, the run 2 to 4 is converted, and the
    // last K leaves an empty run that is passed over.
    int i = 0;
    while (i < width) {
      while (i < width && (LoadPixelValue(source + i * Bytes, Bytes) & colourBits) == maskedKey) ++i;
      const int start = i;
      while (i < width && (LoadPixelValue(source + i * Bytes, Bytes) & colourBits) != maskedKey) ++i;
      // The two offsets differ when the pixel sizes do: a run from 3 to 8, going from 16 to 32
      // bits, is read at byte 6 and written at byte 12.
      if (i > start) convert.Row(source + start * Bytes, dest + start * BytesPerPixel(job.to.format), i - start);
    }
  }
}

// The key is a raw value in the source's format, so pixels are compared before they are converted.
void CopyKeyed(const CopyJob& job, uint32_t key) {
  const FormatConverter convert(job.from.format, job.to.format);
  const uint32_t colourBits = PixelCodec(job.from.format).ColourBits();
  switch (BytesPerPixel(job.from.format)) {
    case 1:
      return CopyKeyedRows<1>(job, convert, key, colourBits);
    case 2:
      return CopyKeyedRows<2>(job, convert, key, colourBits);
    case 3:
      return CopyKeyedRows<3>(job, convert, key, colourBits);
    default:
      return CopyKeyedRows<4>(job, convert, key, colourBits);
  }
}

// A copy of the area in its own memory, for copies within one surface.
struct DetachedArea {
  std::vector<uint8_t> memory;
  // Points into memory, so this object must outlive the job that uses it.
  PixelBuffer buffer;
  RECT area;
};

// Redirects the job to a private copy. Without it an overlapping copy would read pixels it had
// already written: moving a row right by one could smear its first pixel along the row.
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
  // Changed only after the loop, which still reads through the old values. An area of 10 by 4 at
  // (5, 5) becomes 0, 0, 10, 4.
  job.from = copy.buffer;
  job.area = RECT{0, 0, width, height};
}

// Blt tests only its source with this, since the primary is a valid destination there.
bool Copyable(SurfaceKind kind) { return kind != SurfaceKind::Primary && kind != SurfaceKind::ZBuffer; }

}  // namespace

// There is no clipping or scaling: a rectangle that does not fit is refused, and all checks come
// before the first pixel is written.
HRESULT DirectDrawSurface::BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags) {
  DirectDrawSurface* from = source ? AsSurface(source) : nullptr;
  if (!from) return DDERR_INVALIDPARAMS;
  if (lost_ || from->lost_) return DDERR_SURFACELOST;
  if (!Copyable(kind_) || !Copyable(from->kind_)) return DDERR_INVALIDPARAMS;
  const RECT area = sourceRect ? *sourceRect : from->WholeRect();
  if (!from->RectInside(area)) return DDERR_INVALIDPARAMS;
  // Added in 64 bits because a 32-bit sum would wrap: x 0xFFFFFFFF with a width of 2 would come
  // out as 1 and pass.
  if (uint64_t{x} + (area.right - area.left) > static_cast<uint64_t>(width_) ||
      uint64_t{y} + (area.bottom - area.top) > static_cast<uint64_t>(height_)) {
    return DDERR_INVALIDPARAMS;
  }
  CopyJob job{from->Pixels(), area, Pixels(), static_cast<int>(x), static_cast<int>(y)};
  DetachedArea detached;
  if (from == this) Detach(job, detached);
  // The flag has no effect on a source without a key; the copy is then opaque. Only the low value
  // of the key is used, so one colour is matched, not a range.
  if ((flags & DDBLTFAST_SRCCOLORKEY) && from->hasColourKey_) {
    CopyKeyed(job, from->colourKey_.dwColorSpaceLowValue);
  } else {
    CopyOpaque(job);
  }
  ContentChanged();
  return DD_OK;
}

// The flags and the last argument are not read, so colour keys play no part here.
HRESULT DirectDrawSurface::Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD, void*) {
  DirectDrawSurface* from = source ? AsSurface(source) : nullptr;
  if (!from) return DDERR_INVALIDPARAMS;
  if (lost_ || from->lost_) return DDERR_SURFACELOST;
  if (!Copyable(from->kind_) || kind_ == SurfaceKind::ZBuffer) return DDERR_INVALIDPARAMS;
  const RECT area = sourceRect ? *sourceRect : from->WholeRect();
  if (!from->RectInside(area)) return DDERR_INVALIDPARAMS;
  // Must come before the target check: a screen position may well lie outside the surface's own
  // rectangle.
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
  // Without a destination the frame goes to the screen's top-left corner at its own size, so an
  // empty source is refused just below.
  const RECT dest = destRect ? *destRect : RECT{0, 0, width, height};
  if (dest.right <= dest.left || dest.bottom <= dest.top) return DDERR_INVALIDPARAMS;
  frame_.resize(static_cast<size_t>(width) * height);
  const PixelBuffer frameBuffer{reinterpret_cast<uint8_t*>(frame_.data()), width, height, width * 4,
                                PixelFormatXrgb8888()};
  CopyOpaque(CopyJob{source.Pixels(), sourceRect, frameBuffer, 0, 0});
  for (uint32_t& pixel : frame_) pixel &= 0x00FFFFFFu;  // filler bits of the source never reach the host
  // The view points into frame_, which the next present overwrites.
  CurrentHost().PresentFrame(FrameView{frame_.data(), width, height, width}, dest);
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
  // Needed for scaling as well, since later rows may read from rows already written.
  if (&source == this) Detach(job, detached);
  if (width == sourceWidth && height == sourceHeight) {
    CopyOpaque(job);
    ContentChanged();
    return DD_OK;
  }
  const FormatConverter convert(job.from.format, job.to.format);
  for (int row = 0; row < height; ++row) {
    // Rounds down: 3 rows stretched to 6 read 0, 0, 1, 1, 2, 2, and 4 shrunk to 2 read 0 and 2. As
    // row stays below height, the result stays inside the area. job.area is used because Detach
    // may have moved it to the origin.
    const int sourceRow = job.area.top + static_cast<int>(int64_t{row} * sourceHeight / height);
    uint8_t* dest = PixelAt(job.to, job.x, job.y + row);
    for (int col = 0; col < width; ++col) {
      const int sourceCol = job.area.left + static_cast<int>(int64_t{col} * sourceWidth / width);
      convert.Row(PixelAt(job.from, sourceCol, sourceRow), dest + col * BytesPerPixel(job.to.format), 1);
    }
  }
  ContentChanged();
  return DD_OK;
}
