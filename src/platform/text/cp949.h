// CP949 conversion through iconv: the public conversions and the code
// points that drawing needs.
#pragma once

#include <string>
#include <string_view>

#include "base/cp949_rule.h"
#include "platform/services.h"

// Undecodable bytes become U+FFFD.
std::u32string Cp949ToCodePoints(std::string_view text);
