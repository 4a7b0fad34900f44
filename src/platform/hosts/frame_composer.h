// The client area as the window shows it: each presented frame placed
// where the device aimed it (black around it), and the areas where it
// differs from what was shown before. A frame's serial tells a repeat
// without looking at its pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host.h"
#include "platform/hosts/window_scaler.h"

class FrameComposer {
 public:
  // True when the client's size changed: what was shown is gone.
  bool Resize(int clientWidth, int clientHeight);
  bool SameAsShown(const FrameView& frame, const RECT& destination) const;
  void Keep(const FrameView& frame, const RECT& destination);
  // The areas where the frame, placed in window's client area, differs
  // from the client as shown, which then takes them.
  std::vector<PixelArea> Compose(const FrameView& frame, const RECT& destination, HWND window);
  bool Empty() const { return shown_.empty(); }
  ImageView Shown() const { return ImageView{shown_.data(), width_, height_, width_}; }

 private:
  ImageView Placed(const FrameView& frame, const RECT& destination, HWND window);

  int width_ = 0;
  int height_ = 0;
  uint64_t shownSerial_ = 0;
  int shownWidth_ = 0;
  int shownHeight_ = 0;
  RECT shownDestination_{0, 0, 0, 0};
  // The client area as on the window, and a frame that does not cover it
  // exactly, placed.
  std::vector<uint32_t> shown_;
  std::vector<uint32_t> composed_;
};
