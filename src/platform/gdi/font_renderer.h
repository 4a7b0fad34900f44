// Glyphs for GDI text: a FreeType face rasterized one bit per pixel (the
// crisp look of the old bitmap-like fonts) on a fixed-pitch byte grid, a
// one-byte character taking half a cell and a two-byte character a whole
// one. A character the face lacks is drawn from another face that has it,
// in the same cell. Glyphs are rendered once and kept.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gdi/font_locator.h"

// The offset that centres something in a space spare pixels wider than
// it (negative when it is wider), rounding towards the left.
inline int64_t CentringOffset(int64_t spare) { return spare >= 0 ? spare / 2 : -((1 - spare) / 2); }

// A horizontal stretch of drawn pixels in a glyph.
struct InkRun {
  int row = 0;
  int left = 0;
  int length = 0;
};

struct Glyph {
  int left = 0;  // from the character cell's left edge
  int top = 0;   // from the cell's top edge
  int width = 0;
  int height = 0;
  std::vector<uint8_t> ink;  // width * height, 1 where the glyph is drawn
  std::vector<InkRun> runs;  // the same ink, row by row, for drawing
};

class FontRenderer {
 public:
  // GDI heights: positive is the cell height, negative the em height.
  // Null when the file is not a usable font.
  static std::unique_ptr<FontRenderer> Open(const FontFile& file, int height, bool bold);
  ~FontRenderer();
  FontRenderer(const FontRenderer&) = delete;
  FontRenderer& operator=(const FontRenderer&) = delete;

  int CellHeight() const { return cellHeight_; }
  int CellWidth(size_t characterBytes) const { return characterBytes >= 2 ? cellHeight_ : cellHeight_ / 2; }
  // A character of one or two CP949 bytes.
  const Glyph& GlyphFor(std::string_view character);
  // Whether this face itself has the character, without its fallbacks.
  bool HasGlyph(char32_t codePoint) const;

 private:
  struct Face;
  explicit FontRenderer(std::unique_ptr<Face> face);
  Glyph Render(std::string_view character);
  bool RenderCodePoint(char32_t codePoint, int cellWidth, Glyph& glyph) const;
  FontRenderer* FallbackFor(char32_t codePoint);
  bool Size(int height);

  std::unique_ptr<Face> face_;
  int height_ = 0;  // as asked for
  bool bold_ = false;
  int cellHeight_ = 0;
  int baseline_ = 0;
  bool embolden_ = false;
  std::unordered_map<uint16_t, Glyph> cache_;
  // Faces for the characters this one lacks, by file, opened at first need.
  std::unordered_map<std::string, std::unique_ptr<FontRenderer>> fallbacks_;
};

// The renderer for a font request, shared by every font asking the same;
// null when no font at all can be opened (said once on stderr).
FontRenderer* FindFontRenderer(const std::string& faceName, int height, int weight);
