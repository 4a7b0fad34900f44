// The engine's KEY = VALUE files, the game's game.ini and the player's
// settings.ini, read by one rule: UTF-8 when they begin with a byte order
// mark, LF or CR LF line ends, blank lines and lines starting with '#' or
// ';' skipped, blanks around keys and values dropped, keys in any ASCII
// letter case. A reader names the first few bad lines one by one and
// counts the rest in one line, so that a file of millions of bad lines
// prints a few lines, not millions; a key quoted in a line is cut short.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/ascii.h"

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
inline constexpr size_t kNamedBadLines = 5;
inline constexpr size_t kQuotedBytes = 40;

struct KeyValueLine {
  int number = 0;  // from 1
  bool hasEquals = false;
  std::string_view writtenKey;  // as the file has it, for messages
  std::string key;              // lower case
  std::string_view value;       // empty without '='
};

class KeyValueReader {
 public:
  explicit KeyValueReader(std::string_view bytes)
      : utf8_(bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark),
        rest_(utf8_ ? bytes.substr(kByteOrderMark.size()) : bytes) {}

  // The file began with a byte order mark.
  bool Utf8() const { return utf8_; }

  // The next line that is neither blank nor a comment; false at the end.
  bool Next(KeyValueLine* line) {
    while (!rest_.empty()) {
      ++number_;
      const size_t end = rest_.find('\n');
      std::string_view text = rest_.substr(0, end);
      rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      text = TrimBlanks(text);
      if (text.empty() || text.front() == '#' || text.front() == ';') continue;
      const size_t equals = text.find('=');
      line->number = number_;
      line->hasEquals = equals != std::string_view::npos;
      line->writtenKey = TrimBlanks(text.substr(0, equals));
      line->key = LowercaseAscii(line->writtenKey);
      line->value = line->hasEquals ? TrimBlanks(text.substr(equals + 1)) : std::string_view();
      return true;
    }
    return false;
  }

  // Counts a bad line; true while it is among those named one by one.
  bool NameBadLine() { return ++badLines_ <= kNamedBadLines; }
  // The line that counts the bad lines not named; empty when there were none.
  std::string UnnamedBadLines() const {
    if (badLines_ <= kNamedBadLines) return "";
    const size_t unnamed = badLines_ - kNamedBadLines;
    return std::to_string(unnamed) + (unnamed == 1 ? " more bad line" : " more bad lines") + " past the first " +
           std::to_string(kNamedBadLines) + ", not named one by one";
  }

 private:
  bool utf8_;
  std::string_view rest_;
  int number_ = 0;
  size_t badLines_ = 0;
};

// UTF-8 text as a message quotes it: past kQuotedBytes cut before a
// character, with "…" after.
inline std::string Quoted(std::string_view utf8) {
  if (utf8.size() <= kQuotedBytes) return std::string(utf8);
  size_t cut = kQuotedBytes;
  while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
  return std::string(utf8.substr(0, cut)) + "\xE2\x80\xA6";
}
