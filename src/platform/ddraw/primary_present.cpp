/*
 * Holds the last frame shown as packed 0x00RRGGBB pixels and finds out whether the next one
 * differs. Repeats and Untouched answer from the recorded source and drawing alone, without
 * reading pixels; TakeFrame copies the pixels, comparing as it goes, and gives a changed frame a
 * new serial. Shown then records what the next answers are judged by, so it has to follow a taken
 * frame. A serial of 0 means no frame has been taken yet.
 */
#include "platform/ddraw/primary_present.h"

#include <cstring>
#include <utility>

#include "platform/ddraw/driver_profile.h"
#include "platform/win32.h"

namespace {

using U32x4 = uint32_t __attribute__((vector_size(16)));

constexpr uint32_t kRgbBits = 0x00FFFFFFu;

U32x4 LoadRgb(const uint32_t* from) {
  U32x4 pixels;
  // Copied rather than read through a vector pointer, because an area may start at an address that
  // is not a multiple of 16.
  std::memcpy(&pixels, from, sizeof pixels);
  return pixels & kRgbBits;
}

// True when a row of 32-bit pixels, without their top byte, equals the
// held row.
bool SameRgbRow(const uint32_t* from, const uint32_t* held, int count) {
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    // Differences of 16 pixels are gathered before one test; a row of 35 takes two such blocks and
    // then 3 single pixels. Only from is masked, as CopyRgbRow already cleared the top byte of
    // held.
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
  // One counter for all instances, so two of them never give different frames the same serial; the
  // first is 1, which leaves 0 to mean none.
  static uint64_t last = 0;
  return ++last;
}

// Copies the area of from into frame, 0x00RRGGBB and packed; true when
// that changed what frame held.
bool CopyFrame(const PixelBuffer& from, const RECT& area, std::vector<uint32_t>& frame) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  const size_t size = static_cast<size_t>(width) * height;
  // After a change of size the held pixels no longer line up with the new rows, so every row is
  // copied without a comparison.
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
    // This also ends the comparing: if row 5 is the first to differ, rows 0 to 4 are left as they
    // are and the rows from 6 on are copied untested.
    changed = true;
    CopyRgbRow(rgb, held, width);
  }
  return changed;
}

}  // namespace

bool PrimaryPresent::Repeats(const FrameSource& source, const DrawingLog& drawing) const {
  // Equal logs alone are not enough. A drawing that adds 10 to a pixel turns 50 into 60 and next
  // time 60 into 70, so either the last frame must have come out unchanged or both drawings must
  // cover everything.
  return frameSerial_ != 0 && (shownRepeat_ || (shownDrawing_.coversAll && drawing.coversAll)) &&
         !shownDrawing_.unknown && !drawing.unknown && shownSource_.surface == source.surface &&
         shownSource_.presents == source.presents && EqualRect(&shownSource_.area, &source.area) &&
         shownDrawing_.bytes == drawing.bytes;
}

bool PrimaryPresent::Untouched(const FrameSource& source) const {
  return frameSerial_ != 0 && shownSource_.surface == source.surface && shownSource_.presents == source.presents &&
         EqualRect(&shownSource_.area, &source.area) && shownSource_.version == source.version;
}

bool PrimaryPresent::TakeFrame(const PixelBuffer& pixels, const RECT& area) {
  // CopyFrame stands first so that it runs even for the first frame. The serial test matters when
  // that frame is empty or reports no change.
  const bool changed = CopyFrame(pixels, area, frame_) || frameSerial_ == 0;
  if (changed) frameSerial_ = NewFrameSerial();
  return changed;
}

void PrimaryPresent::Shown(const FrameSource& source, DrawingLog& drawing, bool changed) {
  shownRepeat_ = !changed;
  // The swap leaves the older log in drawing, so it has to be cleared before the caller records
  // the next frame into it.
  std::swap(shownDrawing_, drawing);
  drawing.Clear();
  shownSource_ = source;
}
