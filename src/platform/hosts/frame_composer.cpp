/*
 * Keeps a copy of the client area's pixels and reduces each new frame to the areas that differ
 * from it. Resize has to come before Compose, since the buffers are laid out by the width and
 * height it sets. Compose has Placed lay out the frame, compares the result with the copy and
 * brings the copy up to date.
 */
#include "platform/hosts/frame_composer.h"

#include <algorithm>

bool FrameComposer::Resize(int clientWidth, int clientHeight) {
  width_ = clientWidth;
  height_ = clientHeight;
  const size_t size = static_cast<size_t>(width_) * height_;
  if (shown_.size() == size) return false;
  shown_.assign(size, 0);
  return true;
}

// Serial 0 never counts as a repeat. The destination is compared too, as the same pixels aimed
// elsewhere change the client area.
bool FrameComposer::SameAsShown(const FrameView& frame, const RECT& destination) const {
  return frame.serial != 0 && frame.serial == shownSerial_ && frame.width == shownWidth_ &&
         frame.height == shownHeight_ && EqualRect(&destination, &shownDestination_);
}

void FrameComposer::Keep(const FrameView& frame, const RECT& destination) {
  shownSerial_ = frame.serial;
  shownWidth_ = frame.width;
  shownHeight_ = frame.height;
  shownDestination_ = destination;
}

std::vector<PixelArea> FrameComposer::Compose(const FrameView& frame, const RECT& destination, HWND window) {
  const ImageView placed = Placed(frame, destination, window);
  std::vector<PixelArea> changed = ChangedAreas(Shown(), placed);
  // Copying just the changed areas is enough to make shown_ equal to the placed frame. The two may
  // differ in pitch, so rows are copied one by one.
  for (const PixelArea& area : changed) {
    for (int y = area.y; y < area.y + area.height; ++y) {
      std::copy_n(placed.pixels + static_cast<size_t>(y) * placed.pitch + area.x, area.width,
                  shown_.data() + static_cast<size_t>(y) * width_ + area.x);
    }
  }
  return changed;
}

// The frame goes where the device aimed it, relative to the client area,
// black around it; as it is when it covers the client exactly.
ImageView FrameComposer::Placed(const FrameView& frame, const RECT& destination, HWND window) {
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const int left = destination.left - origin.x;
  const int top = destination.top - origin.y;
  // A larger frame qualifies as well: its pitch skips the surplus columns. The view borrows the
  // frame's pixels, so it lasts only as long as they do.
  if (left == 0 && top == 0 && frame.width >= width_ && frame.height >= height_) {
    return ImageView{frame.pixels, width_, height_, frame.pitch};
  }
  composed_.assign(static_cast<size_t>(width_) * height_, 0);
  // Clips the frame to the client. At left -40, a 640 wide frame in a 640 wide client starts at
  // its column 40 and copies min(640, 680) - 40 = 600 pixels to column 0. A width of zero or less
  // leaves everything black.
  const int fromX = std::max(0, -left);
  const int fromY = std::max(0, -top);
  const int width = std::min(frame.width, width_ - left) - fromX;
  for (int y = fromY; y < frame.height && top + y < height_ && width > 0; ++y) {
    std::copy_n(frame.pixels + static_cast<size_t>(y) * frame.pitch + fromX, width,
                composed_.data() + static_cast<size_t>(top + y) * width_ + left + fromX);
  }
  return ImageView{composed_.data(), width_, height_, width_};
}
