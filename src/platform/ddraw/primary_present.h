// The primary surface's side of a present. It keeps the frame it hands the
// host, 0x00RRGGBB and packed, under a serial that stays while the pixels
// do, so that the host knows a repeated frame without comparing; and how
// that frame was drawn, so that one drawn exactly as the frame before is
// known without even looking.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host.h"
#include "platform/pixels/drawing_log.h"
#include "platform/pixels/pixel_buffer.h"

// Where a frame came from: which surface and area, after how many presents
// of that surface, at which version of its content.
struct FrameSource {
  uint64_t surface = 0;  // the source's Id
  uint64_t presents = 0;
  RECT area{0, 0, 0, 0};
  uint64_t version = 0;
};

class PrimaryPresent {
 public:
  // True when the frame held was drawn from source just before its present
  // now, exactly as drawing says, and was itself the same as the frame
  // before it: drawing the same over the same gives the same again. Over
  // anything, when the drawing covered all of the surface first.
  bool Repeats(const FrameSource& source, const DrawingLog& drawing) const;
  // True when the frame held was taken from source, which nothing changed
  // since: its memory still holds that frame.
  bool Untouched(const FrameSource& source) const;
  // The frame held shown again from its untouched source: how it was drawn
  // still says how it was made.
  void ShownAgain(const FrameSource& source) { shownSource_ = source; }
  // Copies the area of pixels into the frame; true when that changed it,
  // as the first frame always does.
  bool TakeFrame(const PixelBuffer& pixels, const RECT& area);
  // Remembers how the frame now held was drawn, taking drawing and leaving
  // it empty; changed says whether the frame differs from the one before.
  void Shown(const FrameSource& source, DrawingLog& drawing, bool changed);
  // Whether the log knows how the frame held was drawn.
  bool DrawingKnown() const { return !shownDrawing_.unknown; }
  bool DrawingCoversAll() const { return shownDrawing_.coversAll; }
  FrameView Frame(int width, int height) const { return FrameView{frame_.data(), width, height, width, frameSerial_}; }

 private:
  std::vector<uint32_t> frame_;
  uint64_t frameSerial_ = 0;
  FrameSource shownSource_;
  DrawingLog shownDrawing_;
  bool shownRepeat_ = false;  // the frame held was the same as the one before it
};
