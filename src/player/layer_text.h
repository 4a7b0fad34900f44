// The layer's own words, Korean first: every text in both languages (UTF-8
// here), said in the language the player's settings or LANG chose, and
// fitted to rows of the game's font (7 px a byte) at word boundaries.
#pragma once

#include <string>
#include <vector>

struct LayerText {
  const char* korean;
  const char* english;
};

enum class LayerLanguage { Korean, English };

// The language LANG asks for when the settings say nothing: English only
// when LANG names a language other than Korean.
LayerLanguage LanguageFromLang(const char* lang);
void SetLayerLanguage(LayerLanguage language);
LayerLanguage CurrentLayerLanguage();

// The text in the current language, in CP949 for the canvas.
std::string Said(const LayerText& text);
// Said with its "{}" replaced by part (CP949): a name or a number.
std::string SaidWith(const LayerText& text, const std::string& part);

// CP949 text in rows of at most rowBytes bytes, broken at blanks where a
// row has one (a word longer than a row is cut between characters), runs of
// blanks shown as one. More than maxRows rows: the last one ends in an
// ellipsis.
std::vector<std::string> FitRows(const std::string& text, size_t rowBytes, size_t maxRows);

// Runs of blanks as one, none at the end (a scene's padding).
std::string SquashBlanks(const std::string& text);

// One row: FitRows with a single row.
std::string FitRow(const std::string& text, size_t rowBytes);
