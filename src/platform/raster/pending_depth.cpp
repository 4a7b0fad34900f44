/*
 * Keeps a z-buffer as one value plus a short sorted list of stretches for each row, and turns it
 * into memory only on request or when a row breaks into too many pieces. DepthsUnder reads the
 * list for a span, Cover edits it, and Settle folds it back into the single value once all rows
 * agree. After WriteOut the list is empty and the memory is the truth, so DepthsUnder and Cover
 * make sense only while Active() holds.
 */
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

void AddOnce(uint32_t depth, uint32_t* met, int& count) {
  if (std::find(met, met + count, depth) == met + count) met[count++] = depth;
}

}  // namespace

// Walks the stretches left to right; a gap between them still holds value_. With value_ 10 and a
// stretch 2..5 at depth 7, a row 0..8 meets 10, then 7, and the gap after 5 adds nothing new. An
// empty row returns 0.
int PendingDepth::DepthsUnder(const SpanRow& row, uint32_t met[kMostMet]) const {
  int count = 0;
  int reached = row.left;  // pixels before are accounted for
  if (!rows_.empty()) {
    const RowCover& cover = rows_[row.y];
    for (int i = 0; i < cover.count && reached < row.right; ++i) {
      const Stretch& s = cover.stretch[i];
      if (s.right <= reached || s.left >= row.right) continue;
      if (s.left > reached) AddOnce(value_, met, count);
      AddOnce(s.depth, met, count);
      reached = s.right;
    }
  }
  if (reached < row.right) AddOnce(value_, met, count);
  return count;
}

void PendingDepth::Cover(const SpanRow& row, uint32_t depth) {
  if (rows_.empty()) rows_.resize(static_cast<size_t>(depth_.height));
  RowCover& cover = rows_[row.y];
  // Quick ways for the usual rows: one over all the row held (a fade), and
  // one that carries on the last stretch (a quad's second triangle).
  Stretch* last = cover.count > 0 ? &cover.stretch[cover.count - 1] : nullptr;
  if (!last || (row.left <= cover.stretch[0].left && row.right >= last->right)) {
    // A depth equal to value_ leaves the count at 0, because stretches never hold the value.
    cover.count = depth != value_;
    cover.stretch[0] = Stretch{row.left, row.right, depth};
    return;
  }
  if (row.left == last->right && depth == last->depth) {
    last->right = row.right;
    return;
  }
  // The old stretches cut by the row, the row's own in its place, and
  // neighbours of one depth joined.
  Stretch next[2 * kStretches + 1];
  int count = 0;
  auto add = [&](Stretch s) {
    if (s.left >= s.right) return;
    if (count > 0 && next[count - 1].right == s.left && next[count - 1].depth == s.depth) {
      next[count - 1].right = s.right;
      return;
    }
    next[count++] = s;
  };
  bool placed = false;
  for (int i = 0; i < cover.count; ++i) {
    const Stretch& s = cover.stretch[i];
    if (s.right <= row.left) {
      add(s);
      continue;
    }
    if (!placed) {
      add(Stretch{s.left, std::min(s.right, row.left), s.depth});
      // At the value the row only leaves a hole: covering 3..5 of a stretch 0..8 leaves 0..3 and
      // 5..8.
      if (depth != value_) add(Stretch{row.left, row.right, depth});
      placed = true;
    }
    add(Stretch{std::max(s.left, row.right), s.right, s.depth});
  }
  if (!placed && depth != value_) add(Stretch{row.left, row.right, depth});
  // The old stretches are still in place here, so WriteOut stores the state before this row and
  // the fill puts the new depth on top. WriteOut also clears rows_, so cover must not be used
  // after it.
  if (count > kStretches) {
    WriteOut();
    FillRow(depth_, row.y, row.left, row.right, depth);
    return;
  }
  cover.count = count;
  std::copy(next, next + count, cover.stretch);
}

void PendingDepth::WriteOut() {
  if (written_) return;
  written_ = true;
  // The value goes down first, since the stretches overwrite parts of it.
  for (int y = 0; y < depth_.height; ++y) FillRow(depth_, y, 0, depth_.width, value_);
  for (size_t y = 0; y < rows_.size(); ++y) {
    const RowCover& cover = rows_[y];
    for (int i = 0; i < cover.count; ++i) {
      FillRow(depth_, static_cast<int>(y), cover.stretch[i].left, cover.stretch[i].right, cover.stretch[i].depth);
    }
  }
  rows_.clear();
}

bool PendingDepth::Settle() {
  if (written_) return false;
  if (rows_.empty()) return true;
  if (std::all_of(rows_.begin(), rows_.end(), [](const RowCover& cover) { return cover.count == 0; })) {
    rows_.clear();
    return true;
  }
  // Checking the first row alone spares the full scan in the common case where it is not one
  // edge-to-edge stretch.
  const RowCover& first = rows_[0];
  if (first.count != 1 || first.stretch[0].left != 0 || first.stretch[0].right != depth_.width) return true;
  const uint32_t depth = first.stretch[0].depth;
  for (const RowCover& cover : rows_) {
    if (cover.count != 1 || cover.stretch[0].left != 0 || cover.stretch[0].right != depth_.width ||
        cover.stretch[0].depth != depth) {
      return true;
    }
  }
  value_ = depth;
  rows_.clear();
  return true;
}
