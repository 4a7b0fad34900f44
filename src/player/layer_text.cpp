/*
 * Supplies the layer's wording in the chosen language and breaks CP949 text into rows measured in
 * bytes. Said picks and converts a text, FitRows squashes its blanks and cuts it with RowLength,
 * and Write draws in the size now set. Language and size are globals, so a row width worked out
 * from LayerByteWidth holds only until the size changes.
 */
#include "player/layer_text.h"

#include <cstring>

#include "base/cp949_rule.h"
#include "base/game_numbers.h"
#include "platform/services.h"
#include "player/layer_look.h"

namespace {

LayerLanguage g_layerLanguage = LayerLanguage::Korean;
bool g_largeLayerText = false;
constexpr int kGameTextHeight = 14;
constexpr std::string_view kEllipsis = "\xA1\xA6";  // "…"

// Where the row starting the text ends: after the last blank that fits, or
// as many whole characters as fit when no blank does.
size_t RowLength(std::string_view text, size_t rowBytes) {
  const size_t fits = Cp949CutLength(text, rowBytes);
  // A blank just past the fitting part means a word ends exactly at the edge, so the full width is
  // used.
  if (fits == text.size() || text[fits] == ' ') return fits;
  // "ab cdef" in 5 bytes breaks at the blank and gives "ab". Searching bytes is sound here, as the
  // second byte of a CP949 character is not a blank.
  const size_t blank = text.substr(0, fits).rfind(' ');
  return blank == std::string_view::npos || blank == 0 ? fits : blank;
}

std::string WithEllipsis(const std::string& row, size_t rowBytes) {
  // The ellipsis takes two bytes of the row, so a row of 10 keeps at most 8 bytes of text.
  const size_t room = rowBytes < kEllipsis.size() ? 0 : rowBytes - kEllipsis.size();
  std::string cut = row.substr(0, Cp949CutLength(row, room));
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  return cut + std::string(kEllipsis);
}

}  // namespace

std::string SquashBlanks(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// "C.UTF-8" (many systems' default) names no language, as "C" does.
LayerLanguage LanguageFromLang(const char* lang) {
  if (lang == nullptr || lang[0] == '\0' || std::strcmp(lang, "POSIX") == 0 || std::strcmp(lang, "C") == 0 ||
      std::strncmp(lang, "C.", 2) == 0) {
    return LayerLanguage::Korean;
  }
  // The first two letters decide, so "ko_KR.UTF-8" is Korean and "en_US.UTF-8" English.
  return std::strncmp(lang, "ko", 2) == 0 ? LayerLanguage::Korean : LayerLanguage::English;
}

void SetLayerLanguage(LayerLanguage language) { g_layerLanguage = language; }

LayerLanguage CurrentLayerLanguage() { return g_layerLanguage; }

std::string Said(const LayerText& text) {
  return Utf8ToCp949(g_layerLanguage == LayerLanguage::Korean ? text.korean : text.english);
}

// Replaces the first "{}" after the conversion, so each language can place it differently and part
// must already be CP949. A text without "{}" comes back without part.
std::string SaidWith(const LayerText& text, const std::string& part) {
  std::string said = Said(text);
  const size_t at = said.find("{}");
  return at == std::string::npos ? said : said.replace(at, 2, part);
}

std::vector<std::string> FitRows(const std::string& text, size_t rowBytes, size_t maxRows) {
  std::vector<std::string> rows;
  if (rowBytes == 0 || maxRows == 0) return rows;
  std::string rest = SquashBlanks(text);
  while (!rest.empty()) {
    // Just the last row allowed gets an ellipsis, and only when the remaining text is too long for
    // it.
    if (rows.size() + 1 == maxRows && rest.size() > rowBytes) {
      rows.push_back(WithEllipsis(rest, rowBytes));
      break;
    }
    const size_t length = RowLength(rest, rowBytes);
    // Nothing fits when a two-byte character meets a row of one byte; without this the loop would
    // not end.
    if (length == 0) break;
    rows.push_back(rest.substr(0, length));
    rest.erase(0, length);
    // The blank at the break belongs to neither row. Squashing left at most one there.
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  }
  return rows;
}

void SetLargeLayerText(bool large) { g_largeLayerText = large; }

int LayerTextHeight() { return g_largeLayerText ? kLargeTextHeight : kGameTextHeight; }

// A byte is half as wide as the text is high: 7 pixels in the game's font, so a two-byte character
// is 14 wide.
int LayerByteWidth() { return LayerTextHeight() / 2; }

void Write(LayerCanvas& canvas, int x, int y, const std::string& textCp949, COLORREF colour) {
  if (g_largeLayerText) return canvas.LargeText(x, y, textCp949, colour);
  canvas.Text(x, y, textCp949, colour);
}

void WriteHelp(LayerCanvas& canvas, const std::string& textCp949, size_t maxRows) {
  const size_t rowBytes = static_cast<size_t>(kScreenWidth / LayerByteWidth() - 2);
  const std::vector<std::string> rows = FitRows(textCp949, rowBytes, maxRows);
  // The last row stays on the help line and earlier ones stack above it: two rows in the game's
  // font start at 456 - 16 = 440.
  int y = kHelpLineY - static_cast<int>(rows.size() - 1) * (LayerTextHeight() + 2);
  for (const std::string& row : rows) {
    Write(canvas, 8, y, row, kLayerGrey);
    y += LayerTextHeight() + 2;
  }
}

std::string FitRow(const std::string& text, size_t rowBytes) {
  const std::vector<std::string> rows = FitRows(text, rowBytes, 1);
  return rows.empty() ? "" : rows.front();
}
