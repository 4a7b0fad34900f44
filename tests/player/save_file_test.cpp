/*
 * Encodes a filled-in save record to bytes and decodes it again, first unchanged and then damaged
 * in many ways. The sample record feeds both halves: the round trips compare its fields, and the
 * damage cases search its encoded text for fragments such as "song 3". Changing a sample value
 * therefore means changing the fragments that quote it. Decoding reports a refusal by returning
 * false and filling in a reason.
 */
#include "player/save_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

SaveRecord SampleRecord() {
  SaveRecord record;
  GameSnapshot& game = record.game;
  game.sceneName = "scene\\scn002.txt";
  game.commandIndex = 12;
  game.initEnded = 1;
  // Runs from -40 in steps of 3, which gives negative and positive values. The damage cases look
  // for the leading -40.
  for (int i = 0; i < 50; ++i) game.variables[i] = i * 3 - 40;
  // The smallest int, written as a subtraction because 2147483648 does not fit an int before the
  // minus sign is applied.
  game.variables[49] = -2147483647 - 1;
  game.conditionFlag = 1;
  game.backgroundName = "data\\bg_town.bmp";
  game.song = 3;
  game.messageHidden = 1;
  // Only slot 1 is filled, so the decoder must keep the slot number and leave slot 0 absent.
  game.characters[1] = CharacterSnapshot{true, 2, "\xBF\xB9\xB8\xB0", 236, -5, 1, 2, 31, 7};  // 예린
  record.savedAt = 1766616000;
  record.savedText = "2026-12-24 22:40";
  record.description = "\xC3\xB9\xC2\xB0 \xB3\xAF";  // 첫째 날
  record.thumbnailWidth = 2;
  record.thumbnailHeight = 2;
  // Two by two pixels of three bytes make 12 bytes. The line breaks, the zero and the letters of
  // "end" among them show that the picture is read by its length and not searched for a line end
  // or the closing word.
  record.thumbnail = {'\n', 0, 255, 1, 2, 3, 'e', 'n', 'd', '\n', 10, 11};
  return record;
}

TEST(SaveFileTest, ARecordComesBackAsItWasWritten) {
  const SaveRecord record = SampleRecord();
  SaveRecord back;
  std::string reason;
  ASSERT_TRUE(DecodeSave(EncodeSave(record), &back, &reason)) << reason;
  const GameSnapshot& game = back.game;
  EXPECT_EQ(game.sceneName, record.game.sceneName);
  EXPECT_EQ(game.commandIndex, 12);
  EXPECT_EQ(game.initEnded, 1);
  EXPECT_TRUE(std::equal(std::begin(game.variables), std::end(game.variables), record.game.variables));
  EXPECT_EQ(game.conditionFlag, 1);
  EXPECT_EQ(game.backgroundName, record.game.backgroundName);
  EXPECT_EQ(game.song, 3);
  EXPECT_EQ(game.messageHidden, 1);
  EXPECT_FALSE(game.characters[0].present);
  const CharacterSnapshot& c = game.characters[1];
  EXPECT_TRUE(c.present);
  EXPECT_EQ(c.kind, 2);
  EXPECT_EQ(c.name, record.game.characters[1].name);
  EXPECT_EQ(c.x, 236);
  EXPECT_EQ(c.y, -5);
  EXPECT_EQ(c.visible, 1);
  EXPECT_EQ(c.mouthFrame, 2);
  EXPECT_EQ(c.eyePhase, 31);
  EXPECT_EQ(c.frameCounter, 7);
  EXPECT_EQ(back.savedAt, record.savedAt);
  EXPECT_EQ(back.savedText, record.savedText);
  EXPECT_EQ(back.description, record.description);
  EXPECT_EQ(back.thumbnail, record.thumbnail);
}

TEST(SaveFileTest, ANoneBackgroundNoSongAndTheLongestVariablesRoundTrip) {
  SaveRecord record = SampleRecord();
  // Each value is 11 characters long, so the 50 of them make the longest variables line that can
  // be written, and the reader's limit on line length must still let it pass.
  std::fill(std::begin(record.game.variables), std::end(record.game.variables), -2147483647 - 1);
  record.game.backgroundName.clear();
  // Stands for no song, and must come back as -1 although other numbers outside the song range are
  // refused.
  record.game.song = -1;
  record.description.clear();
  SaveRecord back;
  std::string reason;
  ASSERT_TRUE(DecodeSave(EncodeSave(record), &back, &reason)) << reason;
  EXPECT_TRUE(back.game.backgroundName.empty());
  EXPECT_EQ(back.game.song, -1);
  EXPECT_TRUE(back.description.empty());
  EXPECT_TRUE(std::equal(std::begin(back.game.variables), std::end(back.game.variables), record.game.variables));
}

// Replaces the first occurrence of from in the sample's bytes.
std::string Altered(const std::string& from, const std::string& to) {
  std::string bytes = EncodeSave(SampleRecord());
  const size_t at = bytes.find(from);
  // If the fragment is not found the bytes stay intact and decode successfully, so the case that
  // asked for the change fails and shows that its fragment is out of date.
  if (at != std::string::npos) bytes.replace(at, from.size(), to);
  return bytes;
}

TEST(SaveFileTest, RefusesDamagedForeignAndOtherVersions) {
  const std::string whole = EncodeSave(SampleRecord());
  // The cuts count from the end: 4 bytes remove just the closing "end" line, while 9 also reach
  // into the picture. The numeric cases put a value out of range, such as slot 4 or song 6, and
  // the variable case uses a number too large for an int.
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "not a save file of this engine"},
      {"foreign", "\x89PNG\r\n\x1a\n....\n", "not a save file of this engine"},
      {"version", Altered("LIRAE-SAVE 1", "LIRAE-SAVE 2"), "format version 2 is not 1"},
      {"cut in the header", whole.substr(0, whole.find("variables") + 20), "truncated"},
      {"cut in the picture", whole.substr(0, whole.size() - 9), "truncated in the picture"},
      {"no end", whole.substr(0, whole.size() - 4), "truncated before 'end'"},
      {"tail", whole + "x", "bytes after the end"},
      {"command", Altered("command 12", "command 65536"), "out of range"},
      {"initend", Altered("initend 1", "initend 2"), "out of range"},
      {"song", Altered("song 3", "song 6"), "out of range"},
      {"kind", Altered("character 1 2", "character 1 3"), "out of range"},
      {"slot order", Altered("character 1 2", "character 4 2"), "out of range"},
      {"variable", Altered(" -40 ", " 99999999999 "), "out of range"},
      {"few variables", Altered("variables -40 ", "variables "), "a number is missing"},
      {"missing field", Altered("condition 1\n", ""), "'condition' expected"},
      {"picture size", Altered("picture 2 2", "picture 641 2"), "out of range"},
      {"time", Altered("saved 1766616000", "saved x"), "the time is damaged"},
      {"long description", Altered("description ", "description " + std::string(512, 'x')), "too long"},
      {"long line", Altered("scene ", "scene " + std::string(1100, 'x')), "too long"},
      {"no name", Altered(" 7 \xBF\xB9\xB8\xB0", " 7 "), "a character's name is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveRecord out;
    std::string reason;
    EXPECT_FALSE(DecodeSave(c.bytes, &out, &reason));
    // Searches for the expected words instead of comparing the whole reason, so the message may
    // say more around them.
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

}  // namespace
