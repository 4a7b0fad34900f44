/*
 * Converts wide text to UTF-8 or the Korean code page. Both routes build UTF-8 first; CP949 then
 * goes through Utf8ToCp949. The whole result exists in memory before it is measured against the
 * caller's buffer, so a buffer that is too short is left untouched.
 */
#include <algorithm>
#include <string>

#include "platform/text/cp949.h"
#include "platform/win32.h"

namespace {

void AppendUtf8(char32_t c, std::string& out) {
  // Surrogates and values past 0x10FFFF have no valid UTF-8 form.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | c >> 6));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // U+AC00 becomes EA B0 80: the top 4 bits, then two groups of 6.
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | c >> 18));
    out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

// CP_ACP is the Korean code page, as MultiByteToWideChar reads it; a
// character without a CP949 code becomes '?'. CP_UTF8 is also understood.
int WideCharToMultiByte(UINT codePage, DWORD, const wchar_t* wide, int wideCount, char* text, int byteCount,
                        const char*, BOOL* usedDefault) {
  if (usedDefault) *usedDefault = FALSE;
  if (codePage != CP_ACP && codePage != 949 && codePage != CP_UTF8) return 0;
  if (wide == nullptr || wideCount == 0 || wideCount < -1 || byteCount < 0) return 0;
  // The length leaves out the terminator, so it is appended after conversion and counts in the
  // returned size.
  const bool terminated = wideCount == -1;
  const size_t length = terminated ? std::char_traits<wchar_t>::length(wide) : static_cast<size_t>(wideCount);
  std::string utf8;
  for (size_t i = 0; i < length; ++i) AppendUtf8(static_cast<char32_t>(wide[i]), utf8);
  std::string converted = codePage == CP_UTF8 ? utf8 : Utf8ToCp949(utf8);
  // Comparing counts keeps question marks already in the input from being reported as
  // replacements. CP949 trail bytes start at 0x41, so none of them looks like '?'.
  if (usedDefault && codePage != CP_UTF8) {
    *usedDefault = std::count(converted.begin(), converted.end(), '?') > std::count(utf8.begin(), utf8.end(), '?');
  }
  if (terminated) converted.push_back('\0');
  const int needed = static_cast<int>(converted.size());
  // A zero byteCount asks only for the size, so text may be null here.
  if (byteCount == 0) return needed;
  if (text == nullptr || byteCount < needed) return 0;
  std::copy(converted.begin(), converted.end(), text);
  return needed;
}
