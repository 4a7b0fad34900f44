// Copies between surfaces: BltFast (opaque or with an exact source colour
// key), Blt (stretching), and Blt onto the primary, which hands the frame
// to the host.
#include <algorithm>
#include <cstring>

#include "platform/ddraw/ddraw_objects.h"
#include "platform/ddraw/driver_profile.h"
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

// Finds the runs of pixels whose colour bits differ from the key's.
template <int Bytes>
void FindOpaqueRuns(const PixelBuffer& pixels, uint32_t key, uint32_t colourBits, KeyedRuns& out) {
  const uint32_t maskedKey = key & colourBits;
  auto opaque = [&](const uint8_t* row, int x) {
    return (LoadPixelValue(row + x * Bytes, Bytes) & colourBits) != maskedKey;
  };
  out.runs.clear();
  out.rowStarts.assign(1, 0);
  for (int y = 0; y < pixels.height; ++y) {
    const uint8_t* row = PixelAt(pixels, 0, y);
    for (int x = 0; x < pixels.width;) {
      while (x < pixels.width && !opaque(row, x)) ++x;
      const int left = x;
      while (x < pixels.width && opaque(row, x)) ++x;
      if (x > left) out.runs.push_back(OpaqueRun{left, x});
    }
    out.rowStarts.push_back(static_cast<uint32_t>(out.runs.size()));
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
  // A source that puts off drawing of its own would be read out of turn.
  if (deferring_ && from != this && !from->PutsOff()) {
    from->AddRef();
    PutOff(DeferredCopy{from, area, static_cast<int>(x), static_cast<int>(y), keyed});
  } else {
    CopyFrom(*from, area, static_cast<int>(x), static_cast<int>(y), keyed);
  }
  ContentDrawn('B', from->Id(), from->Version(), area, x, y, keyed, key);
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

const KeyedRuns& DirectDrawSurface::OpaqueRuns() {
  const uint32_t key = colourKey_.dwColorSpaceLowValue;
  if (keyedRunsVersion_ == version_ && keyedRunsKey_ == key) return keyedRuns_;
  keyedRunsVersion_ = version_;
  keyedRunsKey_ = key;
  const PixelBuffer pixels = Pixels();
  const uint32_t colourBits = PixelCodec(format_).ColourBits();
  switch (BytesPerPixel(format_)) {
    case 1:
      FindOpaqueRuns<1>(pixels, key, colourBits, keyedRuns_);
      break;
    case 2:
      FindOpaqueRuns<2>(pixels, key, colourBits, keyedRuns_);
      break;
    case 3:
      FindOpaqueRuns<3>(pixels, key, colourBits, keyedRuns_);
      break;
    default:
      FindOpaqueRuns<4>(pixels, key, colourBits, keyedRuns_);
      break;
  }
  return keyedRuns_;
}

namespace {

using U32x4 = uint32_t __attribute__((vector_size(16)));

constexpr uint32_t kRgbBits = 0x00FFFFFFu;

U32x4 LoadRgb(const uint32_t* from) {
  U32x4 pixels;
  std::memcpy(&pixels, from, sizeof pixels);
  return pixels & kRgbBits;
}

// True when a row of 32-bit pixels, without their top byte, equals the
// held row.
bool SameRgbRow(const uint32_t* from, const uint32_t* held, int count) {
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    U32x4 differ{};
    for (int j = i; j < i + 16; j += 4) {
      U32x4 kept;
      std::memcpy(&kept, held + j, sizeof kept);
      differ |= kept ^ LoadRgb(from + j);
    }
    if ((differ[0] | differ[1] | differ[2] | differ[3]) != 0) return false;
  }
  for (; i < count; ++i) {
    if ((from[i] & kRgbBits) != held[i]) return false;
  }
  return true;
}

// Filler bits of the source never reach the host.
void CopyRgbRow(const uint32_t* from, uint32_t* to, int count) {
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const U32x4 pixels = LoadRgb(from + i);
    std::memcpy(to + i, &pixels, sizeof pixels);
  }
  for (; i < count; ++i) to[i] = from[i] & kRgbBits;
}

bool IsRgb8888(const DDPIXELFORMAT& format) {
  return BytesPerPixel(format) == 4 && format.dwRBitMask == 0x00FF0000u && format.dwGBitMask == 0x0000FF00u &&
         format.dwBBitMask == 0x000000FFu;
}

uint64_t NewFrameSerial() {
  static uint64_t last = 0;
  return ++last;
}

}  // namespace

// The frame this primary holds was drawn from source just before its
// present now, exactly as this one, and was itself the same as the frame
// before it: drawing the same over the same gives the same again.
bool DirectDrawSurface::RepeatsShownFrame(const DirectDrawSurface& source, const RECT& sourceRect) const {
  return shownRepeat_ && !shownDrawing_.unknown && !source.drawing_.unknown && shownSource_ == source.id_ &&
         shownSourcePresents_ == source.presents_ && EqualRect(&shownSourceRect_, &sourceRect) &&
         shownDrawing_.bytes == source.drawing_.bytes;
}

namespace {

// Copies the area of from into frame, 0x00RRGGBB and packed; true when
// that changed what frame held.
bool CopyFrame(const PixelBuffer& from, const RECT& area, std::vector<uint32_t>& frame) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  const size_t size = static_cast<size_t>(width) * height;
  bool changed = frame.size() != size;
  frame.resize(size);
  const bool direct = IsRgb8888(from.format);
  const FormatConverter convert(from.format, PixelFormatXrgb8888());
  std::vector<uint32_t> converted(direct ? 0 : static_cast<size_t>(width));
  for (int row = 0; row < height; ++row) {
    const uint8_t* pixels = PixelAt(from, area.left, area.top + row);
    if (!direct) convert.Row(pixels, reinterpret_cast<uint8_t*>(converted.data()), width);
    const uint32_t* rgb = direct ? reinterpret_cast<const uint32_t*>(pixels) : converted.data();
    uint32_t* held = frame.data() + static_cast<size_t>(row) * width;
    // Writers leave the filler bits clear, so a plain comparison mostly
    // settles it; the masked one decides when it does not.
    if (!changed && (std::memcmp(rgb, held, width * sizeof(uint32_t)) == 0 || SameRgbRow(rgb, held, width))) continue;
    changed = true;
    CopyRgbRow(rgb, held, width);
  }
  return changed;
}

}  // namespace

// The primary has no memory: the frame goes to the host, which owns the
// window. The destination is in screen coordinates; clipping to the window
// is the host's business. The copy the host gets keeps its serial while its
// pixels stay the same, so a repeated frame is known without comparing;
// one drawn exactly as the frame before is known without even looking.
HRESULT DirectDrawSurface::PresentFrom(const RECT* destRect, DirectDrawSurface& source, const RECT& sourceRect) {
  const int width = sourceRect.right - sourceRect.left;
  const int height = sourceRect.bottom - sourceRect.top;
  const RECT dest = destRect ? *destRect : RECT{0, 0, width, height};
  if (dest.right <= dest.left || dest.bottom <= dest.top) return DDERR_INVALIDPARAMS;
  const bool repeat = frameSerial_ != 0 && RepeatsShownFrame(source, sourceRect);
  // A repeat's memory already holds what it put off.
  if (repeat) source.DropDeferred();
  const bool changed = !repeat && (CopyFrame(source.Pixels(), sourceRect, frame_) || frameSerial_ == 0);
  if (changed) frameSerial_ = NewFrameSerial();
  shownRepeat_ = !changed;
  std::swap(shownDrawing_, source.drawing_);
  source.drawing_.Clear();
  // The next frame, drawn the same, would show this one again.
  source.deferring_ = !changed && !shownDrawing_.unknown && source.dc_ == nullptr;
  shownSource_ = source.id_;
  shownSourcePresents_ = ++source.presents_;
  shownSourceRect_ = sourceRect;
  CurrentHost().PresentFrame(FrameView{frame_.data(), width, height, width, frameSerial_}, dest);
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
