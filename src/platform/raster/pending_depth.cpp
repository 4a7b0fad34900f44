#include "platform/raster/pending_depth.h"

#include <algorithm>

namespace {

void FillRow(const PixelBuffer& buffer, int y, int left, int right, uint32_t value) {
  const int bytes = BytesPerPixel(buffer.format);
  uint8_t* row = buffer.pixels + static_cast<ptrdiff_t>(y) * buffer.pitch;
  if (bytes == 4) {
    return std::fill(reinterpret_cast<uint32_t*>(row) + left, reinterpret_cast<uint32_t*>(row) + right, value);
  }
  if (bytes == 2) {
    return std::fill(reinterpret_cast<uint16_t*>(row) + left, reinterpret_cast<uint16_t*>(row) + right,
                     static_cast<uint16_t>(value));
  }
  for (int x = left; x < right; ++x) StorePixelValue(row + static_cast<ptrdiff_t>(x) * bytes, bytes, value);
}

}  // namespace

bool PendingDepth::Overlaps(const SpanRow& row) const {
  if (rows_.empty()) return false;
  const RowCover& cover = rows_[row.y];
  for (int i = 0; i < cover.count; ++i) {
    if (row.left < cover.right[i] && cover.left[i] < row.right) return true;
  }
  return false;
}

void PendingDepth::Gather(const SpanRow& row, uint32_t depth) {
  if (rows_.empty()) {
    rows_.resize(static_cast<size_t>(depth_.height));
    gatheredDepth_ = depth;
  }
  RowCover& cover = rows_[row.y];
  if (depth != gatheredDepth_ || cover.count == 2) {
    WriteOut();
    FillRow(depth_, row.y, row.left, row.right, depth);
    return;
  }
  cover.left[cover.count] = row.left;
  cover.right[cover.count] = row.right;
  ++cover.count;
}

void PendingDepth::WriteOut() {
  if (written_) return;
  written_ = true;
  for (int y = 0; y < depth_.height; ++y) FillRow(depth_, y, 0, depth_.width, value_);
  for (size_t y = 0; y < rows_.size(); ++y) {
    const RowCover& cover = rows_[y];
    for (int i = 0; i < cover.count; ++i) {
      FillRow(depth_, static_cast<int>(y), cover.left[i], cover.right[i], gatheredDepth_);
    }
  }
  rows_.clear();
}

// Every row is gathered edge to edge from its first pixel to its last.
bool PendingDepth::CoversAll() const {
  for (const RowCover& cover : rows_) {
    if (cover.count == 0) return false;
    const int first = cover.count == 2 && cover.left[1] < cover.left[0] ? 1 : 0;
    const int second = 1 - first;
    int reached = cover.left[first] == 0 ? cover.right[first] : -1;
    if (cover.count == 2 && reached == cover.left[second]) reached = cover.right[second];
    if (reached != depth_.width) return false;
  }
  return true;
}

std::optional<uint32_t> PendingDepth::Resolve() {
  if (written_) return std::nullopt;
  if (rows_.empty()) return value_;
  if (CoversAll()) return gatheredDepth_;
  WriteOut();
  return std::nullopt;
}
