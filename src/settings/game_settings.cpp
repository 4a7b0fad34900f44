/*
 * Turns the text of game.ini into a GameSettings. A reader starts from the built-in values and
 * overwrites one only when a line's key is known, not yet given, and its value passes the checks.
 * Values are kept as CP949 whatever the file's encoding. Refused lines become problems in the
 * caller's list, while a missing or unreadable file gives the built-in settings.
 */
#include "settings/game_settings.h"

#include <algorithm>
#include <optional>
#include <set>

#include "base/key_value_file.h"
#include "base/shown_path.h"
#include "base/shown_text.h"
#include "platform/services.h"
#include "settings/narration.h"

namespace {

// "Lirae -별다래 게임제작동호회 공모용-"
constexpr const char* kWindowTitle =
    "Lirae -\xBA\xB0\xB4\xD9\xB7\xA1 \xB0\xD4\xC0\xD3\xC1\xA6\xC0\xDB\xB5\xBF\xC8\xA3\xC8\xB8 "
    "\xB0\xF8\xB8\xF0\xBF\xEB-";
constexpr const char kFileName[] = "game.ini";

bool HasControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return IsControlByte(static_cast<unsigned char>(c)); });
}

// Holds the file name by reference and the problem list by pointer, so both must outlive it; the
// settings it builds are its own until Run returns a copy.
class SettingsReader {
 public:
  SettingsReader(std::string_view bytes, const std::string& fileName, std::vector<SettingsProblem>* problems)
      : reader_(bytes), fileName_(fileName), problems_(problems), settings_(BuiltInSettings()) {}

  GameSettings Run() {
    for (KeyValueLine line; reader_.Next(&line);) {
      line_ = line.number;
      TakeLine(line);
    }
    // Asked only after the last line, since the count of problems past the named few is complete
    // only then.
    if (const std::string unnamed = reader_.UnnamedBadLines(); !unnamed.empty()) {
      problems_->push_back({fileName_, 0, unnamed});
    }
    return settings_;
  }

 private:
  void TakeLine(const KeyValueLine& line) {
    if (!line.hasEquals) {
      Problem("not KEY = VALUE; the line is ignored");
      return;
    }
    std::string* target = Target(line.key);
    if (target == nullptr) {
      Problem("unknown key '" + Quoted(Shown(line.writtenKey)) +
              "' (the keys are title and narration1 to narration10); the line is ignored");
      return;
    }
    if (!given_.insert(line.key).second) {
      Problem(line.key + " is given again; the first value is kept");
      return;
    }
    if (std::optional<std::string> cp949 = Checked(line.key, line.value)) *target = std::move(*cp949);
  }

  std::string* Target(const std::string& key) {
    if (key == "title") return &settings_.windowTitle;
    // Keys count from 1 and the array from 0: narration1 fills entry 0 and narration10 entry 9,
    // while narration0, narration01 or narration11 match nothing.
    for (size_t i = 0; i < settings_.narration.size(); ++i) {
      if (key == "narration" + std::to_string(i + 1)) return &settings_.narration[i];
    }
    return nullptr;
  }

  // The value in CP949 within its limit, or nothing (with the reason said).
  std::optional<std::string> Checked(const std::string& key, std::string_view value) {
    const char* builtIn = key == "title" ? "the built-in title is used" : "the built-in line is used";
    std::string cp949(value);
    if (reader_.Utf8()) {
      cp949 = Utf8ToCp949(value);
      // A character without a CP949 code does not survive the way there and back, so comparing
      // with the original finds any loss in the conversion.
      if (Cp949ToUtf8(cp949) != value) {
        Problem(key + " holds characters CP949 cannot write (or is not UTF-8); " + builtIn);
        return std::nullopt;
      }
    } else if (!IsValidCp949(value)) {
      Problem(key + " is not CP949 text (a UTF-8 file must begin with a byte order mark); " + builtIn);
      return std::nullopt;
    }
    if (HasControlByte(cp949)) {
      Problem(key + " holds a control character; " + builtIn);
      return std::nullopt;
    }
    // Measured in CP949 bytes, not characters: a Hangul syllable takes two, so 45 of them make 90
    // and fit a narration line, while 46 make 92 and are refused.
    const size_t limit = key == "title" ? kTitleBytes : kNarrationBytes;
    if (cp949.size() > limit) {
      Problem(key + " is " + std::to_string(cp949.size()) + " bytes in CP949, more than the " + std::to_string(limit) +
              " it may hold; " + builtIn);
      return std::nullopt;
    }
    // Only the title must have text; an empty narration value is accepted and replaces the
    // built-in line with nothing.
    if (key == "title" && cp949.empty()) {
      Problem("title is empty; the built-in title is used");
      return std::nullopt;
    }
    return cp949;
  }

  std::string Shown(std::string_view text) const { return reader_.Utf8() ? std::string(text) : Cp949ToUtf8(text); }

  void Problem(const std::string& reason) {
    if (reader_.NameBadLine()) problems_->push_back({fileName_, line_, reason});
  }

  KeyValueReader reader_;
  const std::string& fileName_;
  std::vector<SettingsProblem>* problems_;
  GameSettings settings_;
  int line_ = 0;
  std::set<std::string> given_;
};

}  // namespace

GameSettings g_gameSettings = BuiltInSettings();

std::string SettingsProblem::Printed() const {
  std::string printed = ShownPath(file);
  if (line > 0) printed.append(":").append(std::to_string(line));
  return printed.append(": ").append(text);
}

GameSettings BuiltInSettings() {
  GameSettings settings;
  settings.windowTitle = kWindowTitle;
  // Both arrays hold ten entries and must keep the same length, as one index walks both.
  for (size_t i = 0; i < settings.narration.size(); ++i) settings.narration[i] = kNarrationLines[i];
  return settings;
}

GameSettings ParseGameSettings(std::string_view bytes, const std::string& fileName,
                               std::vector<SettingsProblem>* problems) {
  return SettingsReader(bytes, fileName, problems).Run();
}

GameSettings LoadGameSettings(std::vector<SettingsProblem>* problems) {
  const std::optional<std::string> path = ResolveGamePath(kFileName);
  if (!path) return BuiltInSettings();
  // With no slash in the path find_last_of gives npos, and npos + 1 wraps to 0, so the whole path
  // is kept.
  const std::string shownName = path->substr(path->find_last_of('/') + 1);
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!ReadDataFile(*path, kSettingsFileBytes, &bytes, &reason)) {
    problems->push_back({shownName, 0, reason + "; the built-in settings are used"});
    return BuiltInSettings();
  }
  return ParseGameSettings(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), shownName,
                           problems);
}
