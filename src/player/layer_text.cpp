#include "player/layer_text.h"

#include <cstring>

#include "base/cp949_rule.h"
#include "platform/services.h"

namespace {

LayerLanguage g_layerLanguage = LayerLanguage::Korean;
constexpr std::string_view kEllipsis = "\xA1\xA6";  // "…"

// Where the row starting the text ends: after the last blank that fits, or
// as many whole characters as fit when no blank does.
size_t RowLength(std::string_view text, size_t rowBytes) {
  const size_t fits = Cp949CutLength(text, rowBytes);
  if (fits == text.size() || text[fits] == ' ') return fits;
  const size_t blank = text.substr(0, fits).rfind(' ');
  return blank == std::string_view::npos || blank == 0 ? fits : blank;
}

std::string WithEllipsis(const std::string& row, size_t rowBytes) {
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

LayerLanguage LanguageFromLang(const char* lang) {
  if (lang == nullptr || lang[0] == '\0' || std::strcmp(lang, "C") == 0 || std::strcmp(lang, "POSIX") == 0) {
    return LayerLanguage::Korean;
  }
  return std::strncmp(lang, "ko", 2) == 0 ? LayerLanguage::Korean : LayerLanguage::English;
}

void SetLayerLanguage(LayerLanguage language) { g_layerLanguage = language; }

LayerLanguage CurrentLayerLanguage() { return g_layerLanguage; }

std::string Said(const LayerText& text) {
  return Utf8ToCp949(g_layerLanguage == LayerLanguage::Korean ? text.korean : text.english);
}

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
    if (rows.size() + 1 == maxRows && rest.size() > rowBytes) {
      rows.push_back(WithEllipsis(rest, rowBytes));
      break;
    }
    const size_t length = RowLength(rest, rowBytes);
    if (length == 0) break;
    rows.push_back(rest.substr(0, length));
    rest.erase(0, length);
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  }
  return rows;
}

std::string FitRow(const std::string& text, size_t rowBytes) {
  const std::vector<std::string> rows = FitRows(text, rowBytes, 1);
  return rows.empty() ? "" : rows.front();
}
