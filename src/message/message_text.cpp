// Laying a spoken text out into four lines by the CP949 byte rule, typing
// it out a character at a time, and drawing the speaker and the lines.
#include <algorithm>
#include <cstring>

#include "message/message_window.h"
#include "render/render_device.h"

namespace {

constexpr int kLineCount = 4;
constexpr int kLineSlot = 64;
constexpr int kCharDelay = 20;
constexpr int kNormalBudget = 2;
constexpr int kFastBudget = 60;
constexpr int kTextX = 96;
constexpr int kSpeakerY = 371;
constexpr int kFirstLineY = 396;
constexpr int kLineHeight = 18;
constexpr COLORREF kTextColour = 0;

bool IsHigh(char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }

// Two bytes with bit 7 set make one character.
bool PairAt(const char* text, int pos) { return IsHigh(text[pos]) && IsHigh(text[pos + 1]); }

// Where a text of 64 bytes or more is cut: after 63 bytes, or after 62 when
// a two-byte character starts at byte 62.
int CutLength(const char* text) {
  int pos = 0;
  while (pos < kLineSlot - 2) pos += PairAt(text, pos) ? 2 : 1;
  if (pos == kLineSlot - 1) return pos;
  return PairAt(text, pos) ? pos : pos + 1;
}

int LineY(int line) { return kFirstLineY + kLineHeight * line; }

}  // namespace

void MessageWindow::SetText(const char* text) {
  if (state != Idle) return;
  std::memset(typedBytes, 0, sizeof typedBytes);
  std::memset(lineBytes, 0, sizeof lineBytes);
  std::memset(lines, 0, sizeof lines);
  std::memset(shownText, 0, sizeof shownText);
  currentLine = 0;
  char work[512] = {};
  if (text != nullptr) std::strncpy(work, text, sizeof work - 1);
  const char* rest = work;
  for (int line = 0; line < kLineCount; ++line) {
    const int length = static_cast<int>(std::strlen(rest));
    const bool last = length < kLineSlot || line == kLineCount - 1;
    // The last line keeps the whole remainder while it fits its slot; a
    // longer remainder is cut like any other line.
    const int taken = length < kLineSlot ? length : CutLength(rest);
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
  stepBudget = fastForward == 1 ? kFastBudget : kNormalBudget;
}

int MessageWindow::TypeStep(int line) {
  if (line < 0 || line >= kLineCount) return 0;
  if (typedBytes[line] >= lineBytes[line]) {
    if (currentLine >= lastLine) return 0;
    ++currentLine;
    return 1;
  }
  const int width = PairAt(lines[line], typedBytes[line]) ? 2 : 1;
  const int delay = charDelay--;
  if (delay <= 0) {
    typedBytes[line] += width;
    charDelay = kCharDelay;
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
