/*
 * Works out the geometry of a message box from its text and type, without drawing anything.
 * LayOutBox wraps the text first, because the number and width of the lines decide the box's size,
 * and then places the buttons below the taller of icon and text. Wrapping and measuring both add
 * up the font's cell widths.
 */
#include "platform/hosts/box_layout.h"

#include <algorithm>
#include <string_view>

#include "platform/gdi/font_renderer.h"
#include "platform/text/cp949.h"

namespace {

// "예" / "아니요" / "확인"
constexpr const char* kYesCp949 = "\xBF\xB9";
constexpr const char* kNoCp949 = "\xBE\xC6\xB4\xCF\xBF\xE4";
constexpr const char* kOkCp949 = "\xC8\xAE\xC0\xCE";

constexpr int kMargin = 16;
constexpr int kTextWidth = 420;  // the widest a line may be
constexpr int kMinTextWidth = 200;
constexpr int kButtonWidth = 88;
constexpr int kButtonGap = 12;
constexpr int kLineGap = 4;
constexpr int kIconSize = 32;
constexpr int kIconGap = 12;

// Takes characters until the next would pass width, then cuts at the last blank seen, or between
// characters if there is none. With room for five one-byte characters, "ab cdef" stops before "e",
// is cut at the blank into "ab", and goes on with "cdef".
void WrapLine(FontRenderer& font, std::string_view line, int width, std::vector<std::string>& lines) {
  while (!line.empty()) {
    size_t end = 0;
    size_t lastBlank = std::string_view::npos;
    int used = 0;
    for (size_t bytes; (bytes = Cp949DrawnLength(line, end)) > 0; end += bytes) {
      // The first character is taken even when it is wider than the line; otherwise nothing would
      // be cut off and the loop would not advance.
      if (used + font.CellWidth(bytes) > width && end > 0) break;
      used += font.CellWidth(bytes);
      if (line[end] == ' ') lastBlank = end;
    }
    if (end >= line.size()) {
      lines.emplace_back(line);
      return;
    }
    if (line[end] == ' ') lastBlank = end;  // the blank that did not fit ends the line as well
    // A blank at position 0 does not count as a place to cut, as that would add an empty line.
    const size_t cut = lastBlank != std::string_view::npos && lastBlank > 0 ? lastBlank : end;
    lines.emplace_back(line.substr(0, cut));
    line.remove_prefix(cut);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  }
}

BoxIcon IconFor(UINT type) {
  if ((type & MB_ICONMASK) == MB_ICONERROR) return BoxIcon::kError;
  return (type & MB_TYPEMASK) == MB_YESNO ? BoxIcon::kQuestion : BoxIcon::kInformation;
}

}  // namespace

int BoxTextWidth(FontRenderer& font, std::string_view textCp949) {
  int width = 0;
  for (size_t pos = 0, bytes; (bytes = Cp949DrawnLength(textCp949, pos)) > 0; pos += bytes)
    width += font.CellWidth(bytes);
  return width;
}

std::vector<std::string> WrapBoxText(FontRenderer& font, const std::string& textCp949, int width) {
  std::vector<std::string> lines;
  std::string_view rest = textCp949;
  while (true) {
    const size_t lineEnd = rest.find('\n');
    std::string_view line = rest.substr(0, lineEnd);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) {
      // Empty lines are kept: "a\n" gives "a" and an empty line, and an empty text gives one empty
      // line.
      lines.emplace_back();
    } else {
      WrapLine(font, line, width, lines);
    }
    if (lineEnd == std::string_view::npos) break;
    rest.remove_prefix(lineEnd + 1);
  }
  return lines;
}

BoxLayout LayOutBox(FontRenderer& font, const std::string& textCp949, UINT type) {
  BoxLayout box;
  box.icon = IconFor(type);
  box.iconArea = BoxRect{kMargin, kMargin, kIconSize, kIconSize};
  box.lineHeight = font.CellHeight() + kLineGap;
  box.lines = WrapBoxText(font, textCp949, kTextWidth);
  // The minimum leaves room for the buttons: text starts at 60, so the narrowest box is 60 + 200 +
  // 16 = 276 wide, and two buttons with their gap need 188.
  int textWidth = kMinTextWidth;
  for (const std::string& line : box.lines) textWidth = std::max(textWidth, BoxTextWidth(font, line));
  // With a 16-pixel cell a single line is 20 high, so it starts (32 - 20) / 2 = 6 below the icon's
  // top.
  const int textHeight = static_cast<int>(box.lines.size()) * box.lineHeight;
  // A short text stands level with the icon's middle.
  const int textTop = kMargin + std::max(0, (kIconSize - textHeight) / 2);
  box.textArea = BoxRect{kMargin + kIconSize + kIconGap, textTop, textWidth, textHeight};
  if ((type & MB_TYPEMASK) == MB_YESNO) {
    box.buttons = {BoxButton{IDYES, kYesCp949, {}}, BoxButton{IDNO, kNoCp949, {}}};
    box.defaultButton = (type & MB_DEFMASK) == MB_DEFBUTTON2 ? 1 : 0;
    box.cancelButton = 1;
  } else {
    box.buttons = {BoxButton{IDOK, kOkCp949, {}}};
  }
  box.width = box.textArea.x + textWidth + kMargin;
  const int buttonHeight = font.CellHeight() + 12;
  const int count = static_cast<int>(box.buttons.size());
  const int rowWidth = count * kButtonWidth + (count - 1) * kButtonGap;
  const int top = kMargin + std::max(kIconSize, textHeight) + kMargin;
  for (int i = 0; i < count; ++i) {
    box.buttons[i].rect =
        BoxRect{(box.width - rowWidth) / 2 + i * (kButtonWidth + kButtonGap), top, kButtonWidth, buttonHeight};
  }
  box.height = top + buttonHeight + kMargin;
  return box;
}
