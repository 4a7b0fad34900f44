/*
 * Runs a drawing twice over two different fills to learn which pixels it writes, and keeps those
 * pixels so that later fades need not draw again. Keep has to come before FadeOnto, with a buffer
 * of the same size, because the kept rows are packed by that width and found by that height.
 * FadeOnto takes written pixels from the kept copy and the others from the surface as it is then.
 */
#include "platform/ddraw/kept_frame.h"

#include <algorithm>
#include <cstring>

namespace {

// Two fills no drawing can leave both of: it writes the same value into a
// pixel over either.
constexpr uint32_t kFirstFill = 0;
constexpr uint32_t kSecondFill = ~0u;

uint32_t* Row(const PixelBuffer& pixels, int y) { return reinterpret_cast<uint32_t*>(PixelAt(pixels, 0, y)); }

void Fill(const PixelBuffer& pixels, uint32_t value) {
  for (int y = 0; y < pixels.height; ++y) std::fill_n(Row(pixels, y), pixels.width, value);
}

}  // namespace

void KeptFrame::Keep(const PixelBuffer& pixels, const std::function<void()>& draw) {
  const int width = pixels.width;
  const size_t size = static_cast<size_t>(width) * pixels.height;
  std::vector<uint32_t> held(size);
  for (int y = 0; y < pixels.height; ++y) std::memcpy(&held[static_cast<size_t>(y) * width], Row(pixels, y), width * 4);
  under_.resize(size);
  Fill(pixels, kFirstFill);
  draw();
  for (int y = 0; y < pixels.height; ++y)
    std::memcpy(&under_[static_cast<size_t>(y) * width], Row(pixels, y), width * 4);
  Fill(pixels, kSecondFill);
  draw();
  unwritten_.clear();
  rowStarts_.assign(static_cast<size_t>(pixels.height) + 1, 0);
  for (int y = 0; y < pixels.height; ++y) {
    rowStarts_[y] = static_cast<uint32_t>(unwritten_.size());
    uint32_t* row = Row(pixels, y);
    const size_t offset = static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      // Both fills must survive for a pixel to count as unwritten: a drawing that writes 0 fails
      // the second test, one that writes 0xFFFFFFFF the first.
      const bool written = under_[offset + x] != kFirstFill || row[x] != kSecondFill;
      // Puts back what the fills wiped out, so the surface ends as if draw had run once over its
      // old content.
      row[x] = written ? under_[offset + x] : held[offset + x];
      if (written) continue;
      // Unwritten pixels 3, 4 and 5 of a row join into one span with left 3 and right 6. The test
      // of y keeps a span that ended the row above at this column from growing.
      if (!unwritten_.empty() && unwritten_.back().y == y && unwritten_.back().right == x) {
        ++unwritten_.back().right;
      } else {
        unwritten_.push_back(SpanRow{y, x, x + 1});
      }
    }
  }
  // One entry past the last row, so that FadeOnto can read rowStarts_[y + 1] for that row too.
  rowStarts_[pixels.height] = static_cast<uint32_t>(unwritten_.size());
}

void KeptFrame::FadeOnto(const PixelBuffer& pixels, const UniformFade& fade) const {
  const int width = pixels.width;
  for (int y = 0; y < pixels.height; ++y) {
    uint32_t* row = Row(pixels, y);
    const uint32_t* under = &under_[static_cast<size_t>(y) * width];
    int x = 0;
    for (uint32_t i = rowStarts_[y]; i < rowStarts_[y + 1]; ++i) {
      const SpanRow& left = unwritten_[i];
      // With width 10 and a span from 3 to 6, columns 0 to 2 and 6 to 9 come from under_, and 3 to
      // 5 are faded in place.
      fade.Row(under + x, row + x, left.left - x);
      fade.Row(row + left.left, left.right - left.left);
      x = left.right;
    }
    fade.Row(under + x, row + x, width - x);
  }
}

void KeptFrame::Forget() {
  under_ = {};
  unwritten_ = {};
  rowStarts_ = {};
}
