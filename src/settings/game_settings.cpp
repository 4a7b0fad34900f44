#include "settings/game_settings.h"

#include <algorithm>
#include <optional>
#include <set>

#include "base/ascii.h"
#include "base/shown_path.h"
#include "platform/services.h"
#include "settings/narration.h"

namespace {

// "Lirae -별다래 게임제작동호회 공모용-"
constexpr const char* kWindowTitle =
    "Lirae -\xBA\xB0\xB4\xD9\xB7\xA1 \xB0\xD4\xC0\xD3\xC1\xA6\xC0\xDB\xB5\xBF\xC8\xA3\xC8\xB8 "
    "\xB0\xF8\xB8\xF0\xBF\xEB-";
constexpr const char kFileName[] = "game.ini";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool HasControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

class SettingsReader {
 public:
  SettingsReader(const std::string& fileName, std::vector<SettingsProblem>* problems)
      : fileName_(fileName), problems_(problems), settings_(BuiltInSettings()) {}

  GameSettings Run(std::string_view bytes) {
    utf8_ = bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark;
    if (utf8_) bytes.remove_prefix(kByteOrderMark.size());
    while (!bytes.empty()) {
      ++line_;
      const size_t end = bytes.find('\n');
      std::string_view text = bytes.substr(0, end);
      bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      TakeLine(TrimBlanks(text));
    }
    return settings_;
  }

 private:
  void TakeLine(std::string_view text) {
    if (text.empty() || text.front() == '#' || text.front() == ';') return;
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
      Problem("not KEY = VALUE; the line is ignored");
      return;
    }
    const std::string key = LowercaseAscii(TrimBlanks(text.substr(0, equals)));
    const std::string_view value = TrimBlanks(text.substr(equals + 1));
    std::string* target = Target(key);
    if (target == nullptr) {
      Problem("unknown key '" + Shown(key) +
              "' (the keys are title and narration1 to narration10); the line is ignored");
      return;
    }
    if (!given_.insert(key).second) {
      Problem(key + " is given again; the first value is kept");
      return;
    }
    if (std::optional<std::string> cp949 = Checked(key, value)) *target = std::move(*cp949);
  }

  std::string* Target(const std::string& key) {
    if (key == "title") return &settings_.windowTitle;
    for (size_t i = 0; i < settings_.narration.size(); ++i) {
      if (key == "narration" + std::to_string(i + 1)) return &settings_.narration[i];
    }
    return nullptr;
  }

  // The value in CP949 within its limit, or nothing (with the reason said).
  std::optional<std::string> Checked(const std::string& key, std::string_view value) {
    const char* builtIn = key == "title" ? "the built-in title is used" : "the built-in line is used";
    std::string cp949(value);
    if (utf8_) {
      cp949 = Utf8ToCp949(value);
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
    const size_t limit = key == "title" ? kTitleBytes : kNarrationBytes;
    if (cp949.size() > limit) {
      Problem(key + " is " + std::to_string(cp949.size()) + " bytes in CP949, more than the " + std::to_string(limit) +
              " it may hold; " + builtIn);
      return std::nullopt;
    }
    if (key == "title" && cp949.empty()) {
      Problem("title is empty; the built-in title is used");
      return std::nullopt;
    }
    return cp949;
  }

  std::string Shown(std::string_view text) const { return utf8_ ? std::string(text) : Cp949ToUtf8(text); }

  void Problem(const std::string& reason) { problems_->push_back({fileName_, line_, reason}); }

  const std::string& fileName_;
  std::vector<SettingsProblem>* problems_;
  GameSettings settings_;
  bool utf8_ = false;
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
  for (size_t i = 0; i < settings.narration.size(); ++i) settings.narration[i] = kNarrationLines[i];
  return settings;
}

GameSettings ParseGameSettings(std::string_view bytes, const std::string& fileName,
                               std::vector<SettingsProblem>* problems) {
  return SettingsReader(fileName, problems).Run(bytes);
}

GameSettings LoadGameSettings(std::vector<SettingsProblem>* problems) {
  const std::optional<std::string> path = ResolveGamePath(kFileName);
  if (!path) return BuiltInSettings();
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
