// CP949 (Unified Hangul Code) text conversion, through iconv.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Undecodable bytes become U+FFFD.
std::u32string Cp949ToCodePoints(std::string_view text);
std::string Cp949ToUtf8(std::string_view text);
// Characters without a CP949 code become '?'.
std::string Utf8ToCp949(std::string_view text);
// True when every byte sequence of text is valid CP949.
bool IsValidCp949(std::string_view text);

// Bytes of the character starting at pos by the game's byte rule: a byte
// with bit 7 set followed by another such byte is one two-byte character,
// every other byte is a character of its own. 0 at or past the end.
size_t Cp949CharLength(std::string_view text, size_t pos);
