// Laying a spoken text out into four lines by the CP949 byte rule, typing
// it out a character at a time, and drawing the speaker and the lines.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/cp949_rule.h"
#include "base/game_numbers.h"
#include "message/message_window.h"
#include "render/render_device.h"

namespace {

constexpr int kLineCount = 4;
constexpr int kLineSlot = 64;
constexpr int kTextX = 96;
constexpr int kSpeakerY = 371;
constexpr int kFirstLineY = 396;
constexpr int kLineHeight = 18;
constexpr COLORREF kTextColour = 0;

int LineY(int line) { return kFirstLineY + kLineHeight * line; }

}  // namespace

void MessageWindow::SetText(const char* text) {
  if (state != Idle) return;
  std::memset(typedBytes, 0, sizeof typedBytes);
  std::memset(lineBytes, 0, sizeof lineBytes);
  std::memset(lines, 0, sizeof lines);
  std::memset(shownText, 0, sizeof shownText);
  currentLine = 0;
  char work[kSceneLineBytes] = {};
  if (text != nullptr) std::strncpy(work, text, sizeof work - 1);
  const char* rest = work;
  for (int line = 0; line < kLineCount; ++line) {
    const int length = static_cast<int>(std::strlen(rest));
    const bool last = length < kLineSlot || line == kLineCount - 1;
    // A line holds what fits in 63 bytes without splitting a two-byte
    // character: a longer text is cut after 63 bytes, or after 62 when a
    // two-byte character starts at byte 62. The last line is cut alike.
    const auto taken = static_cast<int>(Cp949CutLength(rest, kLineSlot - 1));
    std::memcpy(lines[line], rest, taken);
    lineBytes[line] = taken;
    rest += taken;
    if (last) {
      lastLine = line;
      break;
    }
  }
  state = Starting;
}

void MessageWindow::RunTyping() {
  while (stepBudget > 0) {
    --stepBudget;
    if (TypeStep(currentLine) == 0) {
      state = Waiting;
      fastForward = 0;
    }
  }
  stepBudget = fastForward == 1 ? kFastTypingBudget : kTypingBudget;
}

int MessageWindow::TypeStep(int line) {
  if (line < 0 || line >= kLineCount) return 0;
  if (typedBytes[line] >= lineBytes[line]) {
    if (currentLine >= lastLine) return 0;
    ++currentLine;
    return 1;
  }
  const std::string_view slot(lines[line], kLineSlot);
  const auto width = static_cast<int>(Cp949CharLength(slot, static_cast<size_t>(typedBytes[line])));
  const int delay = charDelay--;
  if (delay <= 0) {
    typedBytes[line] += width;
    charDelay = kTypingCharDelay;
  }
  return 1;
}

void MessageWindow::DrawLines(RenderDevice& device) {
  std::memset(shownText, 0, sizeof shownText);
  if (state != Typing && state != Waiting) return;
  device.PrintText(kTextX, kSpeakerY, speaker, kTextColour);
  const int current = std::clamp(currentLine, 0, kLineCount - 1);
  if (state == Waiting) {
    for (int line = current; line >= 0; --line) device.PrintText(kTextX, LineY(line), lines[line], kTextColour);
    return;
  }
  const int typed = std::clamp(typedBytes[current], 0, kLineSlot - 1);
  std::memcpy(shownText, lines[current], typed);
  for (int line = current - 1; line >= 0; --line) device.PrintText(kTextX, LineY(line), lines[line], kTextColour);
  device.PrintText(kTextX, LineY(current), shownText, kTextColour);
}
