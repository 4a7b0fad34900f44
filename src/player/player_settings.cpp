/*
 * Turns the settings text into numbers and back, both ways driven by one table of keys, fields and
 * ranges. Parsing starts from the defaults and hands each line to TakeLine, which stores the
 * number or returns the reason for a note. Formatting writes the table's rows afresh, so comments
 * and unknown keys of an earlier text are not carried over.
 */
#include "player/player_settings.h"

#include <charconv>

#include "base/key_value_file.h"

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

// The reason the line is not taken, or nothing. A value may be followed
// by a comment.
std::string TakeLine(const KeyValueLine& line, PlayerSettings* settings) {
  if (!line.hasEquals) return "no '='";
  const std::string_view value = TrimBlanks(line.value.substr(0, line.value.find('#')));
  for (const SettingField& field : kFields) {
    if (line.key != field.key) continue;
    int number = 0;
    // The end must be checked too: from_chars stops at the first character that is no digit, so
    // "80%" would otherwise pass as 80.
    const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), number);
    // For text_speed 0 and 25 pass, while 24 is refused.
    const bool inRange = (number >= field.low && number <= field.high) || (field.zeroToo && number == 0);
    if (status != std::errc() || end != value.data() + value.size() || !inRange) {
      return std::string(field.key) + " must be " + (field.zeroToo ? "0 or " : "") + "from " +
             std::to_string(field.low) + " to " + std::to_string(field.high);
    }
    // A key given twice keeps its last good value; a bad repeat leaves the earlier one.
    settings->*field.field = number;
    return "";
  }
  return "unknown key '" + Quoted(line.writtenKey) + "'";
}

}  // namespace

PlayerSettings ParseSettings(std::string_view text, std::vector<std::string>* notes) {
  PlayerSettings settings;
  KeyValueReader reader(text);
  for (KeyValueLine line; reader.Next(&line);) {
    const std::string reason = TakeLine(line, &settings);
    // NameBadLine is asked only about refused lines, so good ones never count against the notes.
    if (reason.empty() || !reader.NameBadLine()) continue;
    notes->push_back("line " + std::to_string(line.number) + ": " + reason);
  }
  if (const std::string unnamed = reader.UnnamedBadLines(); !unnamed.empty()) notes->push_back(unnamed);
  return settings;
}

std::string FormatSettings(const PlayerSettings& settings) {
  std::string out = "# the player's settings (see lirae --help)\n";
  for (const SettingField& field : kFields) {
    // No range is checked here: a number outside its row's range would be refused at the next
    // parse.
    out += std::string(field.key) + " = " + std::to_string(settings.*field.field) + "\n";
  }
  return out;
}
