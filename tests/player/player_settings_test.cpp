#include "player/player_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/key_value_file.h"

namespace {

constexpr const char kEllipsis[] = "\xE2\x80\xA6";
constexpr const char kEAcute[] = "\xC3\xA9";

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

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
    std::string text;
    std::string note;
  } cases[] = {
      {"text_speed = 20", "line 1: text_speed must be 0 or from 25 to 800"},
      {"music_volume = 101", "line 1: music_volume must be from 0 to 100"},
      {"skip_unseen = yes", "line 1: skip_unseen must be from 0 to 1"},
      {"wheel_rollback = 2", "line 1: wheel_rollback must be from 0 to 1"},
      {"language = 3", "line 1: language must be from 0 to 2"},
      {"auto_delay_ms = 99999999999", "line 1: auto_delay_ms must be from 0 to 10000"},
      {"# comment\n\nvolume = 3", "line 3: unknown key 'volume'"},
      {"text_speed 100", "line 1: no '='"},
      // A key is quoted up to 40 bytes, cut before a character, "…" after.
      {std::string(200, 'k') + " = 1", "line 1: unknown key '" + std::string(40, 'k') + kEllipsis + "'"},
      {"a" + Repeated(kEAcute, 30) + " = 1", "line 1: unknown key 'a" + Repeated(kEAcute, 19) + kEllipsis + "'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> notes;
    const PlayerSettings settings = ParseSettings(c.text + "\r\nmusic_volume = 50  # quiet\n", &notes);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], c.note);
    EXPECT_EQ(settings.textSpeed, 100);
    EXPECT_EQ(settings.musicVolume, 50);
  }
}

}  // namespace

// The file is read as game.ini is: a byte order mark and keys in any
// letter case are taken.
TEST(PlayerSettingsTest, AByteOrderMarkAndKeysInAnyCaseAreTaken) {
  std::vector<std::string> notes;
  const PlayerSettings settings =
      ParseSettings(std::string(kByteOrderMark) + "TEXT_SPEED = 400\r\nMusic_Volume=25\n; a comment\n", &notes);
  EXPECT_TRUE(notes.empty()) << notes.front();
  EXPECT_EQ(settings.textSpeed, 400);
  EXPECT_EQ(settings.musicVolume, 25);
}

// The first bad lines are named, one note counts the rest, and the good
// lines before and after them still count.
TEST(PlayerSettingsTest, BadLinesPastTheFirstFewAreCountedInOneNote) {
  const struct {
    int badLines;
    std::vector<std::string> lastNotes;  // from the fifth on
  } cases[] = {
      {5, {"line 6: no '='"}},
      {6, {"line 6: no '='", "1 more bad line past the first 5, not named one by one"}},
      {200000, {"line 6: no '='", "199995 more bad lines past the first 5, not named one by one"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.badLines);
    std::string text = "music_volume = 7\n";
    for (int i = 0; i < c.badLines; ++i) text += "x\n";
    text += "text_speed = 400\n";
    std::vector<std::string> notes;
    const PlayerSettings settings = ParseSettings(text, &notes);
    ASSERT_EQ(notes.size(), 4 + c.lastNotes.size());
    EXPECT_EQ(notes[0], "line 2: no '='");
    EXPECT_EQ(std::vector<std::string>(notes.begin() + 4, notes.end()), c.lastNotes);
    EXPECT_EQ(settings.musicVolume, 7);
    EXPECT_EQ(settings.textSpeed, 400);
  }
}
