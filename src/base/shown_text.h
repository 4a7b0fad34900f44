// How a text from outside the engine (a file name, a scene's line, a key of
// game.ini, a word of the environment) is shown on a terminal: every
// control byte as "\xHH", so that no text of a game can move the cursor,
// retitle the terminal or clear it. Controls are C0 (0x00-0x1f), DEL, and
// C1 (U+0080-U+009F) written in UTF-8; other bytes, CP949 among them, stay.
// So does a backslash: the lines are read by people, and game texts use it
// as the won sign.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A C0 control or DEL: a byte no text of a game may show as it is.
inline constexpr bool IsControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

// How many bytes the control at text[at] takes: 1 for C0 or DEL, 2 for a
// C1 control written in UTF-8, 0 when text[at] starts no control.
inline constexpr size_t ControlBytesAt(std::string_view text, size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (IsControlByte(byte)) return 1;
  if (byte != 0xc2 || at + 1 >= text.size()) return 0;
  const auto next = static_cast<unsigned char>(text[at + 1]);
  return next >= 0x80 && next <= 0x9f ? 2 : 0;
}

// The code point of the control at text[at], which ControlBytesAt found.
inline constexpr unsigned ControlCodePoint(std::string_view text, size_t at) {
  return static_cast<unsigned char>(text[at + ControlBytesAt(text, at) - 1]);
}

inline void AppendEscapedByte(std::string& out, unsigned char byte) {
  constexpr char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xf];
}

// The text with each control byte shown as "\xHH" ("\x1b", a C1 control
// "\xc2\x9b"); keepNewlines leaves '\n' as it is, for a stream of whole
// lines whose line ends are the engine's own.
inline std::string ShownText(std::string_view text, bool keepNewlines = false) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t at = 0; at < text.size(); ++at) {
    const size_t control = keepNewlines && text[at] == '\n' ? 0 : ControlBytesAt(text, at);
    if (control == 0) {
      shown += text[at];
      continue;
    }
    for (size_t i = 0; i < control; ++i) AppendEscapedByte(shown, static_cast<unsigned char>(text[at + i]));
    at += control - 1;
  }
  return shown;
}
