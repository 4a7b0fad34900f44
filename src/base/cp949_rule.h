// The game's CP949 byte rule, used wherever text is cut, measured in
// characters or revealed: a byte with bit 7 set followed by another such
// byte is one two-byte character; every other byte is a character of its
// own. (Drawing and conversion decode the code page itself.)
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr bool IsHighByte(char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }

// Bytes of the character starting at pos; 0 at or past the end.
inline constexpr size_t Cp949CharLength(std::string_view text, size_t pos) {
  if (pos >= text.size()) return 0;
  if (pos + 1 < text.size() && IsHighByte(text[pos]) && IsHighByte(text[pos + 1])) return 2;
  return 1;
}

// The longest prefix of text of at most limit bytes that does not split a
// two-byte character.
inline constexpr size_t Cp949CutLength(std::string_view text, size_t limit) {
  size_t length = 0;
  while (length < text.size()) {
    const size_t step = Cp949CharLength(text, length);
    if (length + step > limit) break;
    length += step;
  }
  return length;
}
