#include "player/player_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(PlayerSettingsTest, ReadsWhatItWrites) {
  PlayerSettings settings;
  settings.textSpeed = 400;
  settings.musicVolume = 25;
  settings.autoDelayMs = 0;
  settings.skipUnseen = 1;
  settings.wheelRollback = 1;
  settings.language = 2;
  std::vector<std::string> notes;
  const PlayerSettings back = ParseSettings(FormatSettings(settings), &notes);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(back.textSpeed, 400);
  EXPECT_EQ(back.musicVolume, 25);
  EXPECT_EQ(back.autoDelayMs, 0);
  EXPECT_EQ(back.skipUnseen, 1);
  EXPECT_EQ(back.wheelRollback, 1);
  EXPECT_EQ(back.language, 2);
  settings.textSpeed = kInstantTextSpeed;
  EXPECT_EQ(ParseSettings(FormatSettings(settings), &notes).textSpeed, kInstantTextSpeed);
  EXPECT_TRUE(notes.empty());
}

// A file written before the instant speed, the wheel and the language were
// kept reads as it did, the new settings at their defaults.
TEST(PlayerSettingsTest, AnOldFileKeepsItsValuesAndTheNewSettingsTheirDefaults) {
  std::vector<std::string> notes;
  const PlayerSettings settings = ParseSettings(
      "# the player's settings (see lirae --help)\ntext_speed = 150\nmusic_volume = 25\nauto_delay_ms = 1000\n"
      "skip_unseen = 0\n",
      &notes);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(settings.textSpeed, 150);
  EXPECT_EQ(settings.musicVolume, 25);
  EXPECT_EQ(settings.wheelRollback, 0);
  EXPECT_EQ(settings.language, 0);
}

// A bad line keeps its default and is named; the good ones still count.
TEST(PlayerSettingsTest, BadLinesAreNotedAndLeaveTheirDefaults) {
  const struct {
    const char* text;
    const char* note;
  } cases[] = {
      {"text_speed = 20", "line 1: text_speed must be 0 or from 25 to 800"},
      {"music_volume = 101", "line 1: music_volume must be from 0 to 100"},
      {"skip_unseen = yes", "line 1: skip_unseen must be from 0 to 1"},
      {"wheel_rollback = 2", "line 1: wheel_rollback must be from 0 to 1"},
      {"language = 3", "line 1: language must be from 0 to 2"},
      {"auto_delay_ms = 99999999999", "line 1: auto_delay_ms must be from 0 to 10000"},
      {"# comment\n\nvolume = 3", "line 3: unknown key 'volume'"},
      {"text_speed 100", "line 1: no '='"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> notes;
    const PlayerSettings settings = ParseSettings(std::string(c.text) + "\r\nmusic_volume = 50  # quiet\n", &notes);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], c.note);
    EXPECT_EQ(settings.textSpeed, 100);
    EXPECT_EQ(settings.musicVolume, 50);
  }
}

}  // namespace
