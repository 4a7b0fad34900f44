// The frame under a fade, kept while the drawing under it repeats: a fade
// step over a frame that does not change is then one pass from the kept
// pixels, faded into the surface. Drawing that only replaces pixels (copies
// and text) gives the same pixels wherever it writes, whatever the surface
// held; where it writes nothing the surface keeps what it had, so those
// pixels are found and taken from the surface each time instead.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/pixels/pixel_buffer.h"
#include "platform/raster/rasterizer.h"
#include "platform/raster/uniform_fade.h"

class KeptFrame {
 public:
  bool Kept() const { return !under_.empty(); }
  // Draws into pixels with draw, which writes pixels whatever they held,
  // and keeps what it wrote. draw is called twice.
  void Keep(const PixelBuffer& pixels, const std::function<void()>& draw);
  // pixels as the kept drawing over them leaves them, faded.
  void FadeOnto(const PixelBuffer& pixels, const UniformFade& fade) const;
  void Forget();

 private:
  std::vector<uint32_t> under_;      // the drawing's pixels, rows packed
  std::vector<SpanRow> unwritten_;   // what the drawing leaves, by row and column
  std::vector<uint32_t> rowStarts_;  // a row's first entry in unwritten_
};
