// CP949 (Unified Hangul Code) text conversion, through iconv.
#pragma once

#include <string>
#include <string_view>

// Undecodable bytes become U+FFFD.
std::u32string Cp949ToCodePoints(std::string_view text);
std::string Cp949ToUtf8(std::string_view text);
// Characters without a CP949 code become '?'.
std::string Utf8ToCp949(std::string_view text);
// True when every byte sequence of text is valid CP949.
bool IsValidCp949(std::string_view text);
