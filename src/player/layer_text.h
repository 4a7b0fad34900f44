// The layer's own words, Korean first: every text in both languages (UTF-8
// here), said in the language the player's settings or LANG chose, fitted
// to rows at word boundaries and written in the game's font (7 px a byte)
// or the larger text (10 px).
#pragma once

#include <string>
#include <vector>

#include "story/story_layer.h"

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

// The layer's screens in the game's font or, when the player asked, in the
// canvas's larger text: its height and width a byte, and the writing.
void SetLargeLayerText(bool large);
int LayerTextHeight();
int LayerByteWidth();
void Write(LayerCanvas& canvas, int x, int y, const std::string& textCp949, COLORREF colour);
// A screen's help at its foot, in up to maxRows rows ending at the usual
// help line.
void WriteHelp(LayerCanvas& canvas, const std::string& textCp949, size_t maxRows);
