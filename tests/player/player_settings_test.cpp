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
  std::vector<std::string> notes;
  const PlayerSettings back = ParseSettings(FormatSettings(settings), &notes);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(back.textSpeed, 400);
  EXPECT_EQ(back.musicVolume, 25);
  EXPECT_EQ(back.autoDelayMs, 0);
  EXPECT_EQ(back.skipUnseen, 1);
  EXPECT_EQ(back.wheelRollback, 1);
}

// A bad line keeps its default and is named; the good ones still count.
TEST(PlayerSettingsTest, BadLinesAreNotedAndLeaveTheirDefaults) {
  const struct {
    const char* text;
    const char* note;
  } cases[] = {
      {"text_speed = 20", "line 1: text_speed must be from 25 to 800"},
      {"music_volume = 101", "line 1: music_volume must be from 0 to 100"},
      {"skip_unseen = yes", "line 1: skip_unseen must be from 0 to 1"},
      {"wheel_rollback = 2", "line 1: wheel_rollback must be from 0 to 1"},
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
