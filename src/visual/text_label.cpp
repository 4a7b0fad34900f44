#include <algorithm>

#include "render/render_device.h"
#include "visual/picture.h"

namespace {

constexpr int kStartRow = 80;
constexpr int kFramesPerRow = 20;
constexpr int kDarkeningEnd = 400;
constexpr int kBlackEnd = 600;

// The label's colour after n active frames: light yellow darkening to
// black, black, then lightening back. Past the schedule's end it stays at
// the light yellow it reached.
COLORREF ScheduleColour(int n) {
  int red = 0;
  int blue = 0;
  if (n <= kDarkeningEnd) {
    red = std::clamp(255 - n, 0, 255);
    blue = std::clamp(214 - n, 0, 214);
  } else if (n > kBlackEnd) {
    red = std::clamp(n - 745, 0, 255);
    blue = std::clamp(n - 786, 0, 214);
  }
  return RGB(red, red, blue);
}

}  // namespace

void TextLabel::SetText(const char* text) {
  SetName(text);
  Release();
}

int TextLabel::Advance(int frame) {
  if (!AdvanceFrameWindow(frame, startFrame, endFrame, activeFrames, visible)) return 0;
  const int n = activeFrames;
  y = kStartRow - n / kFramesPerRow;
  textColour = ScheduleColour(n);
  return 1;
}

int TextLabel::Draw(RenderDevice& device) { return device.PrintTextCentred(y, name, textColour); }
