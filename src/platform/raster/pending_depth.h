// A z-buffer whose memory is not written yet: every pixel holds one value
// (a clear, or a full-screen quad at one depth) but for a few stretches of
// each row drawn at depths of their own. Drawing at one depth is tested
// against the depths a row meets and its depth writes are noted, across
// draws; whatever needs the memory itself writes everything out first. A
// picture and a fade over the whole screen thus never touch the
// z-buffer's memory.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/raster/rasterizer.h"

class PendingDepth {
 public:
  // Stretches a row may hold; one more writes the memory out.
  static constexpr int kStretches = 4;
  // Most depths one row can meet: its stretches and the value.
  static constexpr int kMostMet = kStretches + 1;

  PendingDepth(uint32_t value, const PixelBuffer& depth) : depth_(depth), value_(value) {}

  bool Active() const { return !written_; }
  // Whether every pixel holds the value: no stretches anywhere.
  bool Uniform() const { return !written_ && rows_.empty(); }
  // The depths the row's pixels hold, each once, into met; how many.
  int DepthsUnder(const SpanRow& row, uint32_t met[kMostMet]) const;
  // The row's pixels now hold depth.
  void Cover(const SpanRow& row, uint32_t depth);
  // Writes the value, then the stretches, into the memory.
  void WriteOut();
  // After a draw: rows that all hold one depth edge to edge become the
  // value, and rows without stretches leave none behind. False once the
  // memory holds the truth.
  bool Settle();

 private:
  struct Stretch {
    int left, right;
    uint32_t depth;
  };
  // Sorted, apart, and never at the value.
  struct RowCover {
    int count = 0;
    Stretch stretch[kStretches];
  };

  PixelBuffer depth_;
  uint32_t value_;
  bool written_ = false;
  std::vector<RowCover> rows_;  // by row, once anything is covered
};
