/*
 * Encodes save records to bytes, decodes them again and checks that they come back unchanged, then
 * feeds DecodeSave damaged bytes and checks the reason it gives for refusing them. SampleRecord
 * supplies one well-filled record, which the round-trip tests use as it is or change before
 * encoding. The refusal tests change the encoded bytes instead, through Altered, whose search
 * texts repeat the sample's values as the encoder spells them. A change to a sample value or to
 * the spelling of a field therefore has to be carried into those texts as well.
 */
#include "player/save_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>

namespace {

SaveRecord SampleRecord() {
  SaveRecord record;
  GameSnapshot& game = record.game;
  game.sceneName = "scene\\scn002.txt";
  game.commandIndex = 12;
  game.initEnded = 1;
  // The values run in steps of three from -40 at index 0, through -1 at 13 and 2 at 14, so signs
  // are mixed and neighbours differ. The leading -40 is what the "variable" and "few variables"
  // cases search for.
  for (int i = 0; i < 50; ++i) game.variables[i] = i * 3 - 40;
  // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
  // would not be an int expression.
  game.variables[49] = -2147483647 - 1;
  game.conditionFlag = 1;
  game.backgroundName = "data\\bg_town.bmp";
  game.song = 3;
  game.messageHidden = 1;
  // Slot 1 is filled and slot 0 left absent, so a decoder that packed characters from the first
  // slot on would be caught. The run 2, 31, 7 is the mouth, eye and counter values that the face
  // cases replace.
  game.characters[1] = CharacterSnapshot{true, 2, "\xBF\xB9\xB8\xB0", 236, -5, 1, 2, 31, 7};  // 예린
  record.savedAt = 1766616000;
  record.savedText = "2026-12-24 22:40";
  record.description = "\xC3\xB9\xC2\xB0 \xB3\xAF";  // 첫째 날
  record.thumbnailWidth = kThumbnailWidth;
  record.thumbnailHeight = kThumbnailHeight;
  record.thumbnail.assign(size_t{kThumbnailWidth} * kThumbnailHeight * 3, 9);
  // The picture ends in line breaks, a zero byte and the letters "end", all of which mean
  // something in the text around it. Only a decoder that counts the picture's bytes, and does not
  // look for its end, gets past them.
  const uint8_t tricky[] = {'\n', 0, 255, 1, 2, 3, 'e', 'n', 'd', '\n', 10, 11};
  std::copy(std::begin(tricky), std::end(tricky), record.thumbnail.end() - std::size(tricky));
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
  // The sample never fills slot 0, so it has to come back absent while slot 1 keeps its own
  // number.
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
  // The smallest int takes 11 characters, the most a decimal int can need, so fifty of them make
  // the variables line as long as it gets.
  std::fill(std::begin(record.game.variables), std::end(record.game.variables), -2147483647 - 1);
  record.game.backgroundName.clear();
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
  // When the text is not found the bytes go back unaltered. They then decode without error and the
  // caller's EXPECT_FALSE fails, so an outdated search text shows up and does not pass unnoticed.
  std::string bytes = EncodeSave(SampleRecord());
  const size_t at = bytes.find(from);
  if (at != std::string::npos) bytes.replace(at, from.size(), to);
  return bytes;
}

TEST(SaveFileTest, RefusesDamagedForeignAndOtherVersions) {
  const std::string whole = EncodeSave(SampleRecord());
  // Each case damages one thing and names a part of the reason expected for it. The header cut
  // keeps 20 bytes from "variables" on, which ends inside the third number: "variables -40 -37
  // -3". Dropping four bytes loses the end mark but leaves the picture whole, while dropping nine
  // reaches into the picture. Several numbers are the first ones past a limit, such as command
  // 65536, eyes 151 and clock 602; their accepted neighbours are in
  // EveryStateTheEngineSavesLoadsBack.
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
      {"picture size", Altered("picture 128 96", "picture 641 2"), "the picture is 641 x 2, not 128 x 96"},
      {"time", Altered("saved 1766616000", "saved x"), "the time is damaged"},
      {"long description", Altered("description ", "description " + std::string(512, 'x')), "too long"},
      {"long line", Altered("scene ", "scene " + std::string(1100, 'x')), "too long"},
      {"no name", Altered(" 7 \xBF\xB9\xB8\xB0", " 7"), "a character's name is missing"},
      // What the load screen could not keep in a cell, and faces no drawing reaches.
      {"whole screen picture", Altered("picture 128 96", "picture 640 480"), "the picture is 640 x 480, not 128 x 96"},
      {"picture of no rows", Altered("picture 128 96", "picture 128 0"), "the picture is 128 x 0, not 128 x 96"},
      {"long time", Altered("22:40", std::string(300, '9')), "the time is too long"},
      {"mouth", Altered(" 2 31 7 ", " 2147483647 31 7 "), "a character's face is out of range"},
      {"mouth below", Altered(" 2 31 7 ", " -1 31 7 "), "a character's face is out of range"},
      {"eyes", Altered(" 2 31 7 ", " 2 151 7 "), "a character's face is out of range"},
      {"clock", Altered(" 2 31 7 ", " 2 31 602 "), "a character's face is out of range"},
      {"clock at the int's start", Altered(" 2 31 7 ", " 2 31 -2147483648 "), "a character's face is out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveRecord out;
    std::string reason;
    EXPECT_FALSE(DecodeSave(c.bytes, &out, &reason));
    // Looks for a part of the reason only, so the decoder may put more detail around it.
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

// The engine's own odd states, each written and read back whole: what the
// engine writes, it loads.
TEST(SaveFileTest, EveryStateTheEngineSavesLoadsBack) {
  // The limit counts bytes, not characters: the name is made of single high bytes, one short of
  // kSceneLineBytes.
  const std::string longestName(kSceneLineBytes - 1, '\xB0');
  const std::string longestFile(259, 'f');
  const struct {
    const char* what;
    // Changes the record in place. Two of the functions hold references to the long strings above,
    // which must therefore outlive the table.
    std::function<void(SaveRecord&)> make;
  } cases[] = {
      {"a character loaded with an empty name", [](SaveRecord& r) { r.game.characters[0].name.clear(); }},
      {"no characters",
       [](SaveRecord& r) {
         // Clears slot 1 of the sample too, not just the slot the loop below fills.
         for (CharacterSnapshot& c : r.game.characters) c = CharacterSnapshot{};
       }},
      {"every slot filled, the longest names",
       [&](SaveRecord& r) {
         for (int slot = 0; slot < kCharacterSlots; ++slot) {
           // Kinds cycle through 0, 1 and 2. Eye phase 150 and counter 601 are the last values
           // accepted, one below those refused in the table of damaged files. The positions and
           // the visible value have no such limit, hence the extremes and the -7.
           r.game.characters[slot] = CharacterSnapshot{true, slot % 3, longestName, INT_MIN, INT_MAX, -7, 3, 150, 601};
         }
       }},
      {"names of control and lone lead bytes",
       [](SaveRecord& r) { r.game.characters[0].name = "\x1b[2J\x01\x7f\xB0"; }},
      {"the faces' first values",
       [](SaveRecord& r) { r.game.characters[0] = CharacterSnapshot{true, 1, "a", 0, 0, 0, 0, 0, 0}; }},
      {"the variables at the int's ends",
       [](SaveRecord& r) {
         for (int i = 0; i < kVariableCount; ++i) r.game.variables[i] = i % 2 == 0 ? INT_MIN : INT_MAX;
       }},
      {"no background, no song, the window hidden",
       [](SaveRecord& r) {
         r.game.backgroundName.clear();
         r.game.song = -1;
         r.game.messageHidden = 1;
       }},
      {"the longest scene and picture names, the last command",
       [&](SaveRecord& r) {
         r.game.sceneName = longestFile;
         r.game.backgroundName = longestFile;
         // The last index that loads; 65536 is refused as out of range.
         r.game.commandIndex = 65535;
       }},
      {"the longest description", [](SaveRecord& r) { r.description = std::string(kSceneLineBytes - 1, 'd'); }},
      {"no description, no time",
       [](SaveRecord& r) {
         r.description.clear();
         r.savedText.clear();
       }},
      {"the longest time, a time before 1970",
       [](SaveRecord& r) {
         r.savedText = std::string(kMaxSavedTextBytes, '9');
         // One second before the epoch is a real time here and must not be taken for an error
         // value.
         r.savedAt = -1;
       }},
      {"no picture (no frame finished yet)",
       [](SaveRecord& r) {
         r.thumbnail.clear();
         // Both sizes go to zero along with the bytes. A picture with only its height at zero is
         // refused.
         r.thumbnailWidth = r.thumbnailHeight = 0;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveRecord record = SampleRecord();
    // The sample leaves slot 0 absent, so it is filled before make runs; the cases that only
    // change that slot's name need a character to be present there.
    record.game.characters[0] = CharacterSnapshot{true, 0, "yr", 1, 2, 3, 1, 2, 3};
    c.make(record);
    SaveRecord back;
    std::string reason;
    ASSERT_TRUE(DecodeSave(EncodeSave(record), &back, &reason)) << reason;
    EXPECT_EQ(back.game, record.game);
    EXPECT_EQ(back.savedAt, record.savedAt);
    EXPECT_EQ(back.savedText, record.savedText);
    EXPECT_EQ(back.description, record.description);
    // The sizes are compared apart from the bytes, as an empty picture could otherwise come back
    // with the usual 128 x 96.
    EXPECT_EQ(back.thumbnailWidth, record.thumbnailWidth);
    EXPECT_EQ(back.thumbnailHeight, record.thumbnailHeight);
    EXPECT_EQ(back.thumbnail, record.thumbnail);
  }
}

// An empty name was written as the engine writes it now, with its blank:
// such files of earlier runs load as they are.
TEST(SaveFileTest, AnEarlierFileWithAnEmptyNameLoads) {
  SaveRecord out;
  std::string reason;
  // Only the name is removed and the blank before it stays, which reads as an empty name. The "no
  // name" case above drops the blank as well and is refused.
  ASSERT_TRUE(DecodeSave(Altered(" 7 \xBF\xB9\xB8\xB0\n", " 7 \n"), &out, &reason)) << reason;
  EXPECT_TRUE(out.game.characters[1].present);
  EXPECT_EQ(out.game.characters[1].name, "");
  EXPECT_EQ(out.game.characters[1].frameCounter, 7);
}

}  // namespace
