// CP949 conversion through iconv: the public conversions and the code
// points that drawing needs.
#pragma once

#include <string>
#include <string_view>

#include "base/cp949_rule.h"
#include "platform/services.h"

// Undecodable bytes become U+FFFD.
std::u32string Cp949ToCodePoints(std::string_view text);

// Bytes of the character starting at pos as drawing reads it, 0 at or past
// the end: the byte rule's characters, and also a lead byte with the ASCII
// trail byte the code page pairs it with (the syllables it adds, such as
// 8C 63). Cutting and revealing keep the byte rule.
size_t Cp949DrawnLength(std::string_view text, size_t pos);
