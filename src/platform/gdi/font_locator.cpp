#include "platform/gdi/font_locator.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "base/ascii.h"

namespace {

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

bool IsFile(const char* path) {
  struct stat info {};
  return path != nullptr && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool HasFamily(FcPattern* font, const std::string& family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (EqualsIgnoringAsciiCase(reinterpret_cast<const char*>(name), family)) return true;
  }
  return false;
}

bool SupportsKorean(FcPattern* font) {
  FcLangSet* languages = nullptr;
  if (FcPatternGetLangSet(font, FC_LANG, 0, &languages) != FcResultMatch) return false;
  return FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("ko")) == FcLangEqual;
}

// fontconfig always answers with its nearest font; the test says whether
// that answer is what this step of the search wanted.
template <typename Accept>
void AddMatch(Pattern pattern, Accept accept, std::vector<FontFile>& found) {
  if (!pattern) return;
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern font(FcFontMatch(nullptr, pattern.get(), &result));
  if (!font || !accept(font.get())) return;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(font.get(), FC_FILE, 0, &file) != FcResultMatch) return;
  FcPatternGetInteger(font.get(), FC_INDEX, 0, &index);
  const char* path = reinterpret_cast<const char*>(file);
  if (IsFile(path)) found.push_back(FontFile{path, index});
}

Pattern Parse(const std::string& query) {
  return Pattern(FcNameParse(reinterpret_cast<const FcChar8*>(query.c_str())));
}

// Built field by field: a face name may hold characters the name syntax
// gives meaning to.
Pattern FacePattern(const std::string& faceName, bool bold) {
  Pattern pattern(FcPatternCreate());
  if (!pattern) return pattern;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName.c_str()));
  if (bold) FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_BOLD);
  return pattern;
}

bool HasCharacter(FcPattern* font, char32_t codePoint) {
  FcCharSet* characters = nullptr;
  return FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) == FcResultMatch &&
         FcCharSetHasChar(characters, codePoint);
}

// A pattern asking for a font that has codePoint.
Pattern CoveringPattern(const std::string& query, char32_t codePoint) {
  Pattern pattern = Parse(query);
  FcCharSet* characters = FcCharSetCreate();
  if (!pattern || characters == nullptr) {
    if (characters) FcCharSetDestroy(characters);
    return Pattern();
  }
  FcCharSetAddChar(characters, codePoint);
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, characters);
  FcCharSetDestroy(characters);
  return pattern;
}

}  // namespace

// fontconfig 2.14 loses a few bytes while parsing its configuration files,
// and D-Bus the connection SDL opened when SDL's video fails to start;
// keep sanitized builds' leak reports about our own code.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
// Without a table of the suppressions used, standard error reads as in a plain build.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

std::vector<FontFile> FindFontFiles(const std::string& faceName, bool bold) {
  std::vector<FontFile> found;
  const char* chosen = std::getenv("LIRAE_FONT");
  if (chosen != nullptr && *chosen != '\0') found.push_back(FontFile{chosen, 0});
  if (!FcInit()) return found;
  std::string weight = bold ? ":weight=bold" : "";
  if (!faceName.empty()) {
    AddMatch(
        FacePattern(faceName, bold), [&faceName](FcPattern* font) { return HasFamily(font, faceName); }, found);
  }
  AddMatch(Parse("monospace:spacing=mono:lang=ko" + weight), SupportsKorean, found);
  AddMatch(Parse(":lang=ko" + weight), SupportsKorean, found);
  AddMatch(
      Parse(weight.empty() ? ":" : weight), [](FcPattern*) { return true; }, found);
  return found;
}

std::optional<FontFile> FindFallbackFontFile(char32_t codePoint, bool bold) {
  if (!FcInit()) return std::nullopt;
  const std::string weight = bold ? ":weight=bold" : "";
  struct Step {
    std::string query;
    std::string family;  // the family the answer must be, if any
  } const steps[] = {{"NanumGothic" + weight, "NanumGothic"},
                     {"NanumMyeongjo" + weight, "NanumMyeongjo"},
                     {":lang=ko" + weight, ""},
                     {weight.empty() ? ":" : weight, ""}};
  std::vector<FontFile> found;
  for (const Step& step : steps) {
    AddMatch(
        CoveringPattern(step.query, codePoint),
        [&](FcPattern* font) {
          return (step.family.empty() || HasFamily(font, step.family)) && HasCharacter(font, codePoint);
        },
        found);
    if (!found.empty()) return found.front();
  }
  return std::nullopt;
}
