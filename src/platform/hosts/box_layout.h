// Where the parts of the real host's message box go: its icon, its CP949
// text wrapped to the box's width on the game font's character grid
// beside it, and one button an answer, centred in a row below.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32.h"

class FontRenderer;

struct BoxRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

struct BoxButton {
  int answer = IDOK;  // IDYES, IDNO or IDOK
  std::string labelCp949;
  BoxRect rect;
};

// The type's icon; a box that names none shows the question mark when it
// asks Yes or No, else the information mark.
enum class BoxIcon { kError, kQuestion, kInformation };

struct BoxLayout {
  int width = 0;
  int height = 0;
  int lineHeight = 0;
  BoxIcon icon = BoxIcon::kInformation;
  BoxRect iconArea;
  BoxRect textArea;
  std::vector<std::string> lines;  // CP949
  std::vector<BoxButton> buttons;  // left to right
  int defaultButton = 0;
  int cancelButton = 0;  // Escape and the close button answer this one
};

// How wide a CP949 text is drawn in the font, in pixels.
int BoxTextWidth(FontRenderer& font, std::string_view textCp949);

// Lines of at most width pixels: broken at line breaks, then after the
// last blank that fits, else between characters.
std::vector<std::string> WrapBoxText(FontRenderer& font, const std::string& textCp949, int width);

// The box for a text and a MessageBox type (MB_OK or MB_YESNO, with
// MB_DEFBUTTON2 making No the default, and MB_ICONERROR).
BoxLayout LayOutBox(FontRenderer& font, const std::string& textCp949, UINT type);
