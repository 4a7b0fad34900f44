#include "player/player_settings.h"

#include <charconv>

#include "base/ascii.h"

namespace {

struct SettingField {
  const char* key;
  int PlayerSettings::*field;
  int low;
  int high;
  bool zeroToo = false;  // 0 stands for a setting of its own below low
};

// One row a setting (clang-format would pack the rows into columns).
// clang-format off
constexpr SettingField kFields[] = {
    {"text_speed", &PlayerSettings::textSpeed, 25, 800, true},
    {"music_volume", &PlayerSettings::musicVolume, 0, 100},
    {"auto_delay_ms", &PlayerSettings::autoDelayMs, 0, 10000},
    {"skip_unseen", &PlayerSettings::skipUnseen, 0, 1},
    {"wheel_rollback", &PlayerSettings::wheelRollback, 0, 1},
    {"language", &PlayerSettings::language, 0, 2},
    {"large_text", &PlayerSettings::largeText, 0, 1},
};
// clang-format on

// The reason the line is not taken, or nothing.
std::string TakeLine(std::string_view line, PlayerSettings* settings) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return "no '='";
  const std::string_view key = TrimBlanks(line.substr(0, equals));
  const std::string_view value = TrimBlanks(line.substr(equals + 1));
  for (const SettingField& field : kFields) {
    if (key != field.key) continue;
    int number = 0;
    const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), number);
    const bool inRange = (number >= field.low && number <= field.high) || (field.zeroToo && number == 0);
    if (status != std::errc() || end != value.data() + value.size() || !inRange) {
      return std::string(key) + " must be " + (field.zeroToo ? "0 or " : "") + "from " + std::to_string(field.low) +
             " to " + std::to_string(field.high);
    }
    settings->*field.field = number;
    return "";
  }
  return "unknown key '" + std::string(key) + "'";
}

}  // namespace

PlayerSettings ParseSettings(std::string_view text, std::vector<std::string>* notes) {
  PlayerSettings settings;
  int lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = TrimBlanks(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const std::string reason = TakeLine(line, &settings);
    if (!reason.empty()) notes->push_back("line " + std::to_string(lineNumber) + ": " + reason);
  }
  return settings;
}

std::string FormatSettings(const PlayerSettings& settings) {
  std::string out = "# the player's settings (see lirae --help)\n";
  for (const SettingField& field : kFields) {
    out += std::string(field.key) + " = " + std::to_string(settings.*field.field) + "\n";
  }
  return out;
}
