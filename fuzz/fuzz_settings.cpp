// Arbitrary bytes as a settings file: every value taken lies in its range,
// a few notes at most are said, and the settings written out read back the
// same without a note.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/key_value_file.h"
#include "player/player_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> notes;
  const PlayerSettings settings = ParseSettings(std::string_view(reinterpret_cast<const char*>(data), size), &notes);
  const bool textSpeedTaken =
      settings.textSpeed == kInstantTextSpeed || (settings.textSpeed >= 25 && settings.textSpeed <= 800);
  const auto within = [](int value, int low, int high) { return value >= low && value <= high; };
  if (!textSpeedTaken || !within(settings.musicVolume, 0, 100) || !within(settings.autoDelayMs, 0, 10000) ||
      !within(settings.skipUnseen, 0, 1) || !within(settings.wheelRollback, 0, 1) || !within(settings.language, 0, 2) ||
      !within(settings.largeText, 0, 1)) {
    __builtin_trap();
  }
  if (notes.size() > kNamedBadLines + 1) __builtin_trap();
  notes.clear();
  const std::string written = FormatSettings(settings);
  if (FormatSettings(ParseSettings(written, &notes)) != written || !notes.empty()) __builtin_trap();
  return 0;
}
