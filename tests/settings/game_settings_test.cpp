/*
 * Feeds settings text to ParseGameSettings and checks both of its results: the settings, which
 * start from the built-in values, and the list of problems. Text is read as UTF-8 when it begins
 * with a byte order mark and as CP949 otherwise, and the settings hold CP949 in both cases. A bad
 * line never stops the parse; it adds a problem and leaves the value as it was.
 */
#include "settings/game_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "별" in CP949 and in UTF-8.
constexpr const char kStarCp949[] = "\xBA\xB0";
constexpr const char kStarUtf8[] = "\xEB\xB3\x84";
// The UTF-8 byte order mark; without it the same UTF-8 star is reported as not being CP949 text.
constexpr const char kBom[] = "\xEF\xBB\xBF";

// The two files differ in encoding, line ends and comment sign but must give equal settings. They
// also show that a key's letter case does not matter, that blanks around a value go, and that
// narration10 lands at index 9.
TEST(GameSettingsTest, EntriesReplaceTheBuiltInValuesInEitherEncoding) {
  const std::string cp949 =
      std::string("# my game\r\ntitle = ") + kStarCp949 + " night\r\n\r\nNarration1=one\r\nnarration10 =  ten  \r\n";
  const std::string utf8 =
      std::string(kBom) + "; my game\ntitle = " + kStarUtf8 + " night\nNarration1=one\nnarration10 =  ten  \n";
  for (const std::string& file : {cp949, utf8}) {
    std::vector<SettingsProblem> problems;
    const GameSettings settings = ParseGameSettings(file, "game.ini", &problems);
    // The message after << is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front().Printed();
    EXPECT_EQ(settings.windowTitle, std::string(kStarCp949) + " night");
    EXPECT_EQ(settings.narration[0], "one");
    EXPECT_EQ(settings.narration[9], "ten");
    EXPECT_EQ(settings.narration[1], BuiltInSettings().narration[1]) << "lines not given stay built in";
  }
}

TEST(GameSettingsTest, NoEntriesIsTheBuiltInGame) {
  std::vector<SettingsProblem> problems;
  const GameSettings settings = ParseGameSettings("", "game.ini", &problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(settings.windowTitle, BuiltInSettings().windowTitle);
  EXPECT_EQ(settings.narration, BuiltInSettings().narration);
  // rfind with position 0 can match only at the start, so this asks whether the title begins with
  // the text.
  EXPECT_EQ(settings.windowTitle.rfind("Lirae -", 0), 0u);
}

struct BadEntry {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string file;  // after "narration2 = fine\n" on line 1
  // Compared as a prefix of the printed problem, so an entry may stop before the message ends.
  std::string problem;
};

// The two length cases are one byte over their limits: 91 against 90 for a narration line, 256
// against 255 for the title.
const BadEntry kBadEntries[] = {
    {"NoEquals", "title My game\n", "game.ini:2: not KEY = VALUE; the line is ignored"},
    {"UnknownKey", "titel = x\n", "game.ini:2: unknown key 'titel' (the keys are title and narration1 to narration10)"},
    {"NarrationEleven", "narration11 = x\n", "game.ini:2: unknown key 'narration11'"},
    {"GivenAgain", "narration2 = again\n", "game.ini:2: narration2 is given again; the first value is kept"},
    {"NarrationTooLong", "narration3 = " + std::string(91, 'x') + "\n",
     "game.ini:2: narration3 is 91 bytes in CP949, more than the 90 it may hold; the built-in line is used"},
    {"TitleTooLong", "title = " + std::string(256, 'x') + "\n",
     "game.ini:2: title is 256 bytes in CP949, more than the 255"},
    {"EmptyTitle", "title =\n", "game.ini:2: title is empty; the built-in title is used"},
    {"NotCp949", "narration3 = \xEB\xB3\x84\n",
     "game.ini:2: narration3 is not CP949 text (a UTF-8 file must begin with a byte order mark)"},
    {"ControlByte", "narration3 = a\tb\n",
     "game.ini:2: narration3 holds a control character; the built-in line is used"},
    // A key is quoted up to 40 bytes, "…" after.
    {"LongUnknownKey", std::string(5000, 'k') + " = x\n",
     "game.ini:2: unknown key '" + std::string(40, 'k') + "\xE2\x80\xA6' (the keys are"},
};

class BadEntryTest : public testing::TestWithParam<BadEntry> {};

TEST_P(BadEntryTest, IsNamedByFileAndLineAndLeavesTheBuiltInValue) {
  std::vector<SettingsProblem> problems;
  const GameSettings settings = ParseGameSettings("narration2 = fine\n" + GetParam().file, "game.ini", &problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].Printed().rfind(GetParam().problem, 0), 0u) << problems[0].Printed();
  EXPECT_EQ(settings.narration[1], "fine");
  EXPECT_EQ(settings.narration[2], BuiltInSettings().narration[2]);
  EXPECT_EQ(settings.windowTitle, BuiltInSettings().windowTitle);
}

INSTANTIATE_TEST_SUITE_P(Entries, BadEntryTest, testing::ValuesIn(kBadEntries),
                         [](const testing::TestParamInfo<BadEntry>& info) { return std::string(info.param.name); });

// Each kind of bad line counts alike: the first five are named, then one
// problem of the whole file counts the rest; good entries among them count.
TEST(GameSettingsTest, BadLinesPastTheFirstFiveAreCountedInOneProblem) {
  std::string file = "title = mine\n";
  for (int i = 0; i < 3000; ++i) file += i % 2 == 0 ? "no equals\n" : "narration" + std::to_string(11 + i) + " = x\n";
  file += "narration1 = one\ntitle = again\n";
  std::vector<SettingsProblem> problems;
  const GameSettings settings = ParseGameSettings(file, "game.ini", &problems);
  ASSERT_EQ(problems.size(), 6u);
  EXPECT_EQ(problems[0].Printed(), "game.ini:2: not KEY = VALUE; the line is ignored");
  EXPECT_EQ(problems[4].Printed(), "game.ini:6: not KEY = VALUE; the line is ignored");
  EXPECT_EQ(problems[5].Printed(), "game.ini: 2996 more bad lines past the first 5, not named one by one");
  EXPECT_EQ(settings.windowTitle, "mine");
  EXPECT_EQ(settings.narration[0], "one");
}

TEST(GameSettingsTest, Utf8CharacterWithoutCp949CodeKeepsTheBuiltInLine) {
  std::vector<SettingsProblem> problems;
  // U+1F600, which CP949 has no code for.
  const GameSettings settings =
      ParseGameSettings(std::string(kBom) + "narration4 = \xF0\x9F\x98\x80\n", "GAME.INI", &problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].Printed(),
            "GAME.INI:1: narration4 holds characters CP949 cannot write (or is not UTF-8); the built-in line is used");
  EXPECT_EQ(settings.narration[3], BuiltInSettings().narration[3]);
}

}  // namespace
