/*
 * Turns CP949 characters into one-bit glyphs placed in a fixed cell, using FreeType.
 * FindFontRenderer takes the first candidate file that opens and keeps the result per face name,
 * height and boldness. Open sizes the face, which settles the cell height and baseline that
 * rendering relies on; GlyphFor then renders a character on first request and answers from a cache
 * afterwards. A character the face lacks goes to a fallback renderer, opened with the same height
 * and boldness and kept by file path.
 */
#include "platform/gdi/font_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>

#include "platform/services.h"
#include "platform/text/cp949.h"

namespace {

constexpr int kDefaultHeight = 16;
// The largest font collections (all of Korean, Chinese and Japanese in one
// file) are under 100 MB; anything past this is no font.
constexpr uint64_t kMaxFontFileBytes = uint64_t{1} << 30;
constexpr int kBoldWeight = 600;
constexpr char32_t kWonSign = 0x20A9;
constexpr char32_t kHangulGa = 0xAC00;  // 가, in every font with Hangul

// One FreeType library for the process, kept to the end: fonts may be
// used until the last static object goes away.
FT_Library Library() {
  // Initialised on first use; a failure is kept as null, and Open then returns null too.
  static FT_Library library = [] {
    FT_Library made = nullptr;
    return FT_Init_FreeType(&made) == 0 ? made : nullptr;
  }();
  return library;
}

// Rounds to nearest for a non-negative numerator and positive denominator: 7 / 2 gives (7 + 1) / 2
// = 4.
int RoundDiv(int64_t numerator, int64_t denominator) {
  return static_cast<int>((numerator + denominator / 2) / denominator);
}

// Ascent and ascent + descent in font units: the Windows metrics when the
// font has them (they define the GDI cell), else the typographic ones.
struct VerticalMetrics {
  int64_t ascent = 0;
  int64_t total = 0;
};

VerticalMetrics MetricsOf(FT_Face face) {
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
    return {os2->usWinAscent, int64_t{os2->usWinAscent} + os2->usWinDescent};
  }
  // The descender is normally negative, so subtracting adds it: 800 and -200 total 1000. A total
  // of zero is passed over because Size divides by it.
  if (face->ascender - face->descender > 0) return {face->ascender, int64_t{face->ascender} - face->descender};
  return {face->units_per_EM, face->units_per_EM};
}

// U+FFFD, the Unicode replacement character, counts too, so a character that decodes to it stays
// blank.
bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || c == 0xFFFD; }

// Unpacks the bitmap to one byte per pixel, rows top-down. With a negative pitch the rows are
// taken in reverse: y 0 of a 10-row bitmap reads stored row 9.
void CopyInk(const FT_Bitmap& bitmap, Glyph& glyph) {
  glyph.width = static_cast<int>(bitmap.width);
  glyph.height = static_cast<int>(bitmap.rows);
  glyph.ink.assign(static_cast<size_t>(glyph.width) * glyph.height, 0);
  int pitch = std::abs(bitmap.pitch);
  for (int y = 0; y < glyph.height; ++y) {
    const unsigned char* row =
        bitmap.buffer + static_cast<ptrdiff_t>(bitmap.pitch >= 0 ? y : glyph.height - 1 - y) * pitch;
    for (int x = 0; x < glyph.width; ++x) {
      // Mono rows hold eight pixels a byte, leftmost in the high bit: x = 10 reads byte 1 shifted
      // right by 5. Gray pixels count as ink from 128 up.
      bool set = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x / 8] >> (7 - x % 8)) & 1) != 0 : row[x] >= 128;
      glyph.ink[static_cast<size_t>(y) * glyph.width + x] = set ? 1 : 0;
    }
  }
}

// Lists the horizontal stretches of ink, row by row: a row 0 1 1 0 1 gives a run at 1 of length 2
// and one at 4 of length 1. A run does not cross rows.
void FindRuns(Glyph& glyph) {
  glyph.runs.clear();
  for (int y = 0; y < glyph.height; ++y) {
    const uint8_t* row = glyph.ink.data() + static_cast<size_t>(y) * glyph.width;
    for (int x = 0; x < glyph.width;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < glyph.width && row[x]) ++x;
      glyph.runs.push_back(InkRun{y, start, x - start});
    }
  }
}

}  // namespace

struct FontRenderer::Face {
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

FontRenderer::FontRenderer(std::unique_ptr<Face> face) : face_(std::move(face)) {}
// Defined here, where Face is complete, because unique_ptr needs the full type to delete it.
FontRenderer::~FontRenderer() = default;

std::unique_ptr<FontRenderer> FontRenderer::Open(const FontFile& file, int height, bool bold) {
  FT_Library library = Library();
  if (library == nullptr) return nullptr;
  auto face = std::make_unique<Face>();
  if (FT_New_Face(library, file.path.c_str(), file.index, &face->face) != 0) return nullptr;
  std::unique_ptr<FontRenderer> renderer(new FontRenderer(std::move(face)));
  // Keeps the height as asked, 0 included, since FallbackFor hands it to Open again.
  renderer->height_ = height;
  renderer->bold_ = bold;
  if (!renderer->Size(height == 0 ? kDefaultHeight : height)) return nullptr;
  FT_Face ft = renderer->face_->face;
  // Bold is synthesised only for outline faces that are not bold already; otherwise the strokes
  // would be thickened twice.
  renderer->embolden_ = bold && FT_IS_SCALABLE(ft) && (ft->style_flags & FT_STYLE_FLAG_BOLD) == 0;
  return renderer;
}

// Picks the pixel size giving the GDI cell, and the baseline within it.
bool FontRenderer::Size(int height) {
  FT_Face face = face_->face;
  if (!FT_IS_SCALABLE(face)) {
    if (face->num_fixed_sizes <= 0) return false;
    int best = 0;
    // A bitmap font cannot be scaled, so the nearest stored size is taken, the earlier one on a
    // tie. The cell keeps the requested height all the same.
    for (int i = 1; i < face->num_fixed_sizes; ++i) {
      if (std::abs(face->available_sizes[i].height - std::abs(height)) <
          std::abs(face->available_sizes[best].height - std::abs(height))) {
        best = i;
      }
    }
    if (FT_Select_Size(face, best) != 0) return false;
    cellHeight_ = std::abs(height);
    // FreeType gives this in 1/64 pixel: 832 >> 6 is 13.
    baseline_ = static_cast<int>(face->size->metrics.ascender >> 6);
    return true;
  }
  VerticalMetrics metrics = MetricsOf(face);
  // A positive height is the whole cell, a negative one the em. With 1000 units per em, ascent 900
  // and total 1200, height 24 gives em 20 and baseline 18; height -20 gives em 20 and, from the
  // next line, cell 24.
  int emPixels = height > 0 ? RoundDiv(int64_t{height} * face->units_per_EM, metrics.total) : -height;
  cellHeight_ = height > 0 ? height : RoundDiv(int64_t{emPixels} * metrics.total, face->units_per_EM);
  baseline_ = RoundDiv(int64_t{emPixels} * metrics.ascent, face->units_per_EM);
  return emPixels > 0 && FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(emPixels)) == 0;
}

const Glyph& FontRenderer::GlyphFor(std::string_view character) {
  // The first byte goes high and the second low, so B0 A1 becomes 0xB0A1, while a single byte is
  // its own key. Empty input uses key 0.
  uint16_t key = static_cast<unsigned char>(character.empty() ? 0 : character[0]);
  if (character.size() >= 2) key = static_cast<uint16_t>((key << 8) | static_cast<unsigned char>(character[1]));
  auto found = cache_.find(key);
  if (found != cache_.end()) return found->second;
  return cache_.emplace(key, Render(character.substr(0, 2))).first->second;
}

Glyph FontRenderer::Render(std::string_view character) {
  Glyph glyph;
  std::u32string decoded = Cp949ToCodePoints(character);
  if (decoded.size() != 1 || IsControl(decoded[0])) return glyph;
  const int cellWidth = CellWidth(character.size());
  if (RenderCodePoint(decoded[0], cellWidth, glyph)) return glyph;
  // The fallback draws into this renderer's cell width and looks no further itself; if it fails as
  // well, the glyph stays blank.
  FontRenderer* fallback = FallbackFor(decoded[0]);
  if (fallback != nullptr) fallback->RenderCodePoint(decoded[0], cellWidth, glyph);
  return glyph;
}

// False when the face has no glyph for codePoint.
bool FontRenderer::RenderCodePoint(char32_t codePoint, int cellWidth, Glyph& glyph) const {
  FT_Face face = face_->face;
  // The backslash byte is the won sign in the Korean code page's fonts.
  if (codePoint == U'\\' && FT_Get_Char_Index(face, kWonSign) != 0) codePoint = kWonSign;
  FT_UInt index = FT_Get_Char_Index(face, codePoint);
  if (index == 0) return false;
  // From here on a failure returns true with a blank glyph: the face does have the character, so
  // Render must not go looking for a fallback.
  if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0) return true;
  FT_GlyphSlot slot = face->glyph;
  // Must come before FT_Render_Glyph, which turns the outline in the slot into a bitmap.
  if (embolden_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Embolden(slot);
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return true;
  if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO && slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return true;
  // A glyph whose own advance differs from its cell is centred in it.
  int advance = static_cast<int>((slot->advance.x + 32) >> 6);
  glyph.left = static_cast<int>(CentringOffset(cellWidth - advance)) + slot->bitmap_left;
  // bitmap_top counts upwards from the baseline: baseline 13 and bitmap_top 11 put the first ink
  // row at 2 in the cell.
  glyph.top = baseline_ - slot->bitmap_top;
  CopyInk(slot->bitmap, glyph);
  FindRuns(glyph);
  return true;
}

FontRenderer* FontRenderer::FallbackFor(char32_t codePoint) {
  std::optional<FontFile> file = FindFallbackFontFile(codePoint, bold_);
  if (!file) return nullptr;
  auto found = fallbacks_.find(file->path);
  // A null from Open is stored as well, so a file that failed is not opened again for the next
  // character.
  if (found == fallbacks_.end()) found = fallbacks_.emplace(file->path, Open(*file, height_, bold_)).first;
  return found->second.get();
}

bool FontRenderer::HasGlyph(char32_t codePoint) const { return FT_Get_Char_Index(face_->face, codePoint) != 0; }

namespace {

// Checked once, for the first font found: without any font that has
// Hangul, every Korean character would vanish without a word.
void SayIfNoFontHasHangul(const FontRenderer& renderer, bool bold) {
  static bool checked = false;
  if (checked) return;
  // Set before the search, so later calls return at once whatever it finds.
  checked = true;
  if (renderer.HasGlyph(kHangulGa) || FindFallbackFontFile(kHangulGa, bold)) return;
  std::fprintf(stderr,
               "lirae: no installed font has Hangul; Korean text will not be drawn (fonts-nanum has one; "
               "LIRAE_FONT may name one)\n");
}

}  // namespace

FontRenderer* FindFontRenderer(const std::string& faceName, int height, int weight) {
  using Key = std::tuple<std::string, int, bool>;
  // Never deleted and never erased from, so the pointers handed out stay valid even while static
  // objects are being destroyed.
  static auto* renderers = new std::map<Key, std::unique_ptr<FontRenderer>>;
  static bool warned = false;
  // Weights 600 and 700 share one renderer; 400 gets another.
  bool bold = weight >= kBoldWeight;
  Key key{faceName, height, bold};
  auto found = renderers->find(key);
  if (found != renderers->end()) return found->second.get();
  std::unique_ptr<FontRenderer> renderer;
  for (const FontFile& file : FindFontFiles(faceName, bold)) {
    std::string reason;
    // Refuses directories, pipes and oversized files before FreeType opens them, and moves on to
    // the next candidate.
    if (!IsReadableDataFile(file.path, kMaxFontFileBytes, &reason)) {
      std::fprintf(stderr, "lirae: cannot use font file %s: %s\n", file.path.c_str(), reason.c_str());
      continue;
    }
    renderer = FontRenderer::Open(file, height, bold);
    if (renderer) break;
    std::fprintf(stderr, "lirae: cannot use font file %s\n", file.path.c_str());
  }
  if (renderer) SayIfNoFontHasHangul(*renderer, bold);
  if (!renderer && !warned) {
    std::fprintf(stderr, "lirae: no usable font found; text will not be drawn\n");
    warned = true;
  }
  // A null result is cached too, so a failed search is not repeated for the same key.
  return renderers->emplace(key, std::move(renderer)).first->second.get();
}
