// A z-buffer that holds one value everywhere without it being written yet
// (a clear, or a full-screen quad at one depth): drawing at one depth is
// tested against the value once per row and its depth writes are gathered;
// whatever needs the memory itself writes everything out first. A fade
// over the whole screen thus never touches the z-buffer's memory.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/raster/rasterizer.h"

class PendingDepth {
 public:
  PendingDepth(uint32_t value, const PixelBuffer& depth) : depth_(depth), value_(value) {}

  bool Active() const { return !written_; }
  uint32_t Value() const { return value_; }
  // True when row meets pixels gathered before: their depth is no longer
  // the value.
  bool Overlaps(const SpanRow& row) const;
  // Row's pixels, which overlap nothing gathered before, now hold depth.
  void Gather(const SpanRow& row, uint32_t depth);
  // Writes the value, then the gathered rows, into the memory.
  void WriteOut();
  // What the z-buffer holds in effect once drawing is done: one value while
  // the memory is not written (the gathered rows covering all of it at one
  // depth give that depth), nothing once the memory holds the truth.
  std::optional<uint32_t> Resolve();

 private:
  // The gathered pixels of one row: at most two stretches, as the two
  // triangles of a quad leave them.
  struct RowCover {
    int count = 0;
    int left[2];
    int right[2];
  };

  bool CoversAll() const;

  PixelBuffer depth_;
  uint32_t value_;
  bool written_ = false;
  std::vector<RowCover> rows_;  // by row, once anything is gathered
  uint32_t gatheredDepth_ = 0;
};
