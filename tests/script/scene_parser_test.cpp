/*
 * Checks the parser that turns one line of a scene into a typed command record, without a game or
 * a file. ParseSceneLine picks the record by the first word, fills its fields from the rest and
 * returns null when the line is no command. A bad argument does not reject the line: the field
 * gets a default or a cut value, and a note goes to the optional observer, so several tests look
 * at both. Index and source line are handed in and stored with the record.
 */
#include "script/scene_parser.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Keeps the notes in the order they come, so a test can count them or ask for one by issue and
// argument. Has does not compare the note's value.
struct NoteLog : LineObserver {
  void Note(const LineNote& note) override { notes.push_back(note); }
  bool Has(LineIssue issue, int argument) const {
    for (const LineNote& note : notes) {
      if (note.issue == issue && note.argument == argument) return true;
    }
    return false;
  }
  std::vector<LineNote> notes;
};

// Returns null both for a line that is no command and for one that gives another type of record.
// The fixed 7 and 42 are the index and source line, which the tests using this helper do not look
// at.
template <typename Record>
std::unique_ptr<Record> Parse(const std::string& line, LineObserver* observer = nullptr) {
  std::unique_ptr<ScriptCommand> command = ParseSceneLine(line.c_str(), 7, 42, observer);
  if (!command) return nullptr;
  auto* record = dynamic_cast<Record*>(command.get());
  if (!record) return nullptr;
  // Released only after the cast has succeeded. Until then command owns the record and frees it on
  // the early return; afterwards the returned pointer is the sole owner.
  command.release();
  return std::unique_ptr<Record>(record);
}

struct KindCase {
  const char* line;
  int kind;  // 0: not a command
};

// GoogleTest finds this by name and prints the script line; without it a failing parameter would
// show as the raw bytes of the struct.
void PrintTo(const KindCase& c, std::ostream* out) { *out << testing::PrintToString(std::string(c.line)); }

class CommandWordTest : public testing::TestWithParam<KindCase> {};

TEST_P(CommandWordTest, FirstWordIsComparedWholeAndCaseSensitively) {
  const KindCase& c = GetParam();
  std::unique_ptr<ScriptCommand> command = ParseSceneLine(c.line, 3, 9);
  if (c.kind == 0) {
    EXPECT_EQ(command, nullptr) << c.line;
    return;
  }
  ASSERT_NE(command, nullptr) << c.line;
  EXPECT_EQ(command->kind, c.kind);
  EXPECT_EQ(command->index, 3);
  EXPECT_EQ(command->sourceLine, 9);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandWordTest,
    testing::Values(KindCase{"##loadchar 0 A 1\n", LoadChar}, KindCase{"##loadbg data\\bg.bmp\n", LoadBg},
                    KindCase{"##loadwav 1 a.wav", LoadWav}, KindCase{"##initend\r\n", InitEnd},
                    KindCase{"##appear 0 1 2 1", Appear}, KindCase{"##appearpan 0 1 2 1", AppearPan},
                    KindCase{"##say 0 \\x\\", Say}, KindCase{"##face 0 1", Face},
                    KindCase{"##fadeinout 1 2 3", FadeInOut}, KindCase{"##wavout 1 2", WavOut},
                    KindCase{"##midplay 2", MidPlay}, KindCase{"##getval 3", GetVal}, KindCase{"##setval 3 4", SetVal},
                    KindCase{"##modifyval 3 4", ModifyVal}, KindCase{"##autosave", AutoSave},
                    KindCase{"##nextscene 2", NextScene}, KindCase{"##selection 2 \\a\\ \\b\\", Selection},
                    KindCase{"##if a 1 == b 2", If}, KindCase{"##else", Else}, KindCase{"##endif\t", EndIf},
                    // Not commands: other case, glued digit, blank after the number signs, the header.
                    KindCase{"##Say 0 \\x\\", 0}, KindCase{"##loadchar1 0 A 1", 0}, KindCase{"## say 0 \\x\\", 0},
                    KindCase{"##SceneDescriptor", 0}, KindCase{"##", 0}, KindCase{"##appearx 0 1 2 1", 0},
                    KindCase{"", 0}));

TEST(SceneParser, CommandWordsAndKindsMatchBothWays) {
  // Kinds run from 1 to 20 without a gap; 0 and 21, just outside, have no word.
  for (int kind = 1; kind <= 20; ++kind) EXPECT_EQ(CommandKindOf(CommandWordOf(kind)), kind);
  EXPECT_EQ(CommandWordOf(0), "");
  EXPECT_EQ(CommandWordOf(21), "");
  EXPECT_TRUE(IsCommandLine("##x"));
  // A command has to begin in the first column, while FirstWord skips leading blanks. This matches
  // the loader, which takes an indented header but no indented command.
  EXPECT_FALSE(IsCommandLine("  ##say 1 \\a\\"));
  EXPECT_FALSE(IsCommandLine("#"));
  EXPECT_EQ(FirstWord("  ##SceneDescriptor  x"), "##SceneDescriptor");
}

TEST(SceneParser, LoadCharReadsSlotNameAndType) {
  auto record = Parse<LoadCharCommand>("##loadchar 2 \xC0\xCC\xB8\xA7 1\n");  // 이름
  ASSERT_TRUE(record);
  EXPECT_EQ(record->slot, 2);
  EXPECT_EQ(record->name, "\xC0\xCC\xB8\xA7");
  EXPECT_EQ(record->type, 1);
}

TEST(SceneParser, WordsAndTheRestOfTheFields) {
  auto bg = Parse<LoadBgCommand>("##loadbg   data\\room.bmp  trailing\n");
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->fileName, "data\\room.bmp");
  auto wav = Parse<LoadWavCommand>("##loadwav 3 se.wav");
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->number, 3);
  EXPECT_EQ(wav->fileName, "se.wav");
  auto appear = Parse<AppearCommand>("##appear 1 -50 +20 1");
  ASSERT_TRUE(appear);
  EXPECT_EQ(appear->slot, 1);
  EXPECT_EQ(appear->x, -50);
  EXPECT_EQ(appear->y, 20);
  EXPECT_EQ(appear->visible, 1);
  auto next = Parse<NextSceneCommand>("##nextscene -1");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->scene, -1);
  auto song = Parse<MidPlayCommand>("##midplay 5");
  ASSERT_TRUE(song);
  EXPECT_EQ(song->song, 5);
  auto get = Parse<GetValCommand>("##getval 9");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->variable, 9);
}

TEST(SceneParser, SixteenBitFieldsKeepTheLowBits) {
  NoteLog log;
  // 65539 - 65536 = 3, and -1 becomes 65535. Both numbers are changed, so both are noted, under
  // their place after the command word.
  auto set = Parse<SetValCommand>("##setval 65539 -1", &log);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->variable, 3);
  EXPECT_EQ(set->value, 65535);
  EXPECT_TRUE(log.Has(LineIssue::NumberTruncated, 1));
  EXPECT_TRUE(log.Has(LineIssue::NumberTruncated, 2));
  auto setBig = Parse<SetValCommand>("##setval 1 65536");
  EXPECT_EQ(setBig->value, 0);
  auto modify = Parse<ModifyValCommand>("##modifyval 4 -1");
  EXPECT_EQ(modify->delta, -1);
  // The first three fields are unsigned 16-bit numbers and the last keeps its sign: 70000 becomes
  // 4464, -1 becomes 65535, 65537 becomes 1, and -5 stays.
  auto pan = Parse<AppearPanCommand>("##appearpan 70000 -1 65537 -5");
  EXPECT_EQ(pan->slot, 70000 - 65536);
  EXPECT_EQ(pan->value1, 65535);
  EXPECT_EQ(pan->value2, 1);
  EXPECT_EQ(pan->value3, -5);
  auto face = Parse<FaceCommand>("##face 1 -2");
  EXPECT_EQ(face->face, 65534);
  auto wav = Parse<WavOutCommand>("##wavout -1 -1");
  EXPECT_EQ(wav->number, 65535);
  EXPECT_EQ(wav->value, 65535);
  // 65636 - 65536 = 100, so an oversized number can wrap onto a speaker that has a meaning.
  auto say = Parse<SayCommand>("##say 65636 \\x\\");
  EXPECT_EQ(say->speaker, 100);
}

TEST(SceneParser, FadeInOutStoresALowZeroAsOne) {
  // The test for zero comes after the first number is cut to 16 bits, so 0, 65536 and a missing
  // number all end as 1. The other two fields keep their zeros and signs.
  const struct {
    const char* line;
    int value1, value2, value3;
  } cases[] = {{"##fadeinout 0 1 2", 1, 1, 2},
               {"##fadeinout 65536 5 6", 1, 5, 6},
               {"##fadeinout 7 -8 9", 7, -8, 9},
               {"##fadeinout", 1, 0, 0}};
  for (const auto& c : cases) {
    auto record = Parse<FadeInOutCommand>(c.line);
    ASSERT_TRUE(record) << c.line;
    EXPECT_EQ(record->value1, c.value1) << c.line;
    EXPECT_EQ(record->value2, c.value2) << c.line;
    EXPECT_EQ(record->value3, c.value3) << c.line;
  }
}

TEST(SceneParser, SayTextIsCutBetweenBackslashes) {
  // The text starts after the first backslash and ends at the next one, at a newline or at the end
  // of the line, whichever comes first; anything between the number and the first backslash is
  // skipped. Length counts bytes, so the first case has 4. A backslash where the number should
  // stand leaves the speaker at 0.
  const struct {
    const char* line;
    int speaker;
    const char* text;
  } cases[] = {
      {"##say 100 \\\xBE\xC8\xB3\xE7\\ after\n", 100, "\xBE\xC8\xB3\xE7"},  // 안녕
      {"##say 3 \\runs to the end\n", 3, "runs to the end"},
      {"##say 3 \\runs to the end", 3, "runs to the end"},
      {"##say 7 \\\\", 7, ""},
      {"##say \\no speaker\\", 0, "no speaker"},
      {"##say 2 x\\first\\second\\", 2, "first"},
  };
  for (const auto& c : cases) {
    auto record = Parse<SayCommand>(c.line);
    ASSERT_TRUE(record) << c.line;
    EXPECT_EQ(record->speaker, c.speaker) << c.line;
    EXPECT_EQ(record->text, c.text) << c.line;
    EXPECT_EQ(record->length, std::string(c.text).size()) << c.line;
  }
}

TEST(SceneParser, SayWithoutBackslashHasAnEmptyTextAndIsNoted) {
  NoteLog log;
  auto record = Parse<SayCommand>("##say 1 no delimiters here\n", &log);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->speaker, 1);
  EXPECT_EQ(record->text, "");
  EXPECT_EQ(record->length, 0);
  EXPECT_TRUE(log.Has(LineIssue::TextMissing, 0));
}

TEST(SceneParser, SelectionCutsAsManyChoicesAsTheCountSays) {
  // The count is stored as read, cut to 16 bits, but no more than three texts are kept. So 5 stays
  // 5 while the fourth text is dropped, 65538 becomes 2, and 0 takes no text even though one is
  // there.
  const struct {
    const char* line;
    int count;
    const char* choices[3];
  } cases[] = {
      {"##selection 2 \\Yes\\ \\No\\\n", 2, {"Yes", "No", ""}},
      {"##selection 3 \\A\\\\B\\\\C\\", 3, {"A", "B", "C"}},
      {"##selection 2 \\A\\ \\B\\ \\C\\", 2, {"A", "B", ""}},
      {"##selection 5 \\A\\ \\B\\ \\C\\ \\D\\", 5, {"A", "B", "C"}},
      {"##selection 65538 \\A\\ \\B\\", 2, {"A", "B", ""}},
      {"##selection 0 \\A\\", 0, {"", "", ""}},
  };
  for (const auto& c : cases) {
    auto record = Parse<SelectionCommand>(c.line);
    ASSERT_TRUE(record) << c.line;
    EXPECT_EQ(record->count, c.count) << c.line;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(record->choices[i], c.choices[i]) << c.line << " choice " << i;
  }
}

TEST(SceneParser, MissingChoicesStayEmptyAndAreNoted) {
  const struct {
    const char* line;
    int found;
    const char* choices[3];
  } cases[] = {
      {"##selection 3 \\A\\ \\B\\", 2, {"A", "B", ""}},
      // The newline ends the second text; nothing follows it.
      {"##selection 3 \\A\\ \\B\n", 2, {"A", "B", ""}},
      {"##selection 2 no texts", 0, {"", "", ""}},
  };
  for (const auto& c : cases) {
    NoteLog log;
    auto record = Parse<SelectionCommand>(c.line, &log);
    ASSERT_TRUE(record) << c.line;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(record->choices[i], c.choices[i]) << c.line;
    // A single note covers all the missing choices, and its value is the number of texts found,
    // not the number asked for.
    ASSERT_EQ(log.notes.size(), 1u) << c.line;
    EXPECT_EQ(log.notes[0].issue, LineIssue::ChoicesMissing);
    EXPECT_EQ(log.notes[0].value, c.found);
  }
}

TEST(SceneParser, IfReadsOperatorAndIdx) {
  // literal is 1 unless the word before the operand is exactly idx in lower case. An operator that
  // is unknown, such as =<, or missing counts as not equal. So the last case, which stops after
  // 65539, becomes variable 3 not equal to the number 0.
  const struct {
    const char* line;
    int variable, op, literal, operand;
  } cases[] = {
      {"##if val 3 == idx 7", 3, CompareEqual, 0, 7},
      {"##if val 3 == num 7", 3, CompareEqual, 1, 7},
      {"##if val 3 > num 7", 3, CompareGreater, 1, 7},
      {"##if val 3 < num 7", 3, CompareLess, 1, 7},
      {"##if val 3 >= num -7", 3, CompareGreaterEqual, 1, -7},
      {"##if val 3 <= IDX 7", 3, CompareLessEqual, 1, 7},
      {"##if val 3 != idx 50", 3, CompareNotEqual, 0, 50},
      {"##if val 3 =< num 7", 3, CompareNotEqual, 1, 7},
      {"##if val 65539", 3, CompareNotEqual, 1, 0},
  };
  for (const auto& c : cases) {
    auto record = Parse<IfCommand>(c.line);
    ASSERT_TRUE(record) << c.line;
    EXPECT_EQ(record->variable, c.variable) << c.line;
    EXPECT_EQ(record->op, c.op) << c.line;
    EXPECT_EQ(record->literal, c.literal) << c.line;
    EXPECT_EQ(record->operand, c.operand) << c.line;
  }
}

TEST(SceneParser, NumbersAreReadLikeScanfDecimal) {
  // Arguments are counted from 1 with the slot, so x is 2, y is 3 and visible is 4. In 2x the 2 is
  // taken, and the next read starts at the letter and fails, leaving y and visible at 0. In the
  // same way 0x10 gives y its 0 and stops visible. A number too large for an int is clamped and
  // reading goes on, so the last case still gets visible 1.
  const struct {
    const char* line;
    int x, y, visible;
    LineIssue issue;
    int argument;
  } cases[] = {
      // Stops at the first non-digit; the rest of the line is left unread.
      {"##appear 1 2x 3 4", 2, 0, 0, LineIssue::ArgumentNotNumber, 3},
      {"##appear 1 - 5 6 1", 0, 0, 0, LineIssue::ArgumentNotNumber, 2},
      {"##appear 1 +-5 6 1", 0, 0, 0, LineIssue::ArgumentNotNumber, 2},
      {"##appear 1 007 0x10 1", 7, 0, 0, LineIssue::ArgumentNotNumber, 4},
      {"##appear 1 5\n", 5, 0, 0, LineIssue::ArgumentMissing, 3},
      {"##appear 1 99999999999 -99999999999 1", INT_MAX, INT_MIN, 1, LineIssue::NumberClamped, 2},
  };
  for (const auto& c : cases) {
    NoteLog log;
    auto record = Parse<AppearCommand>(c.line, &log);
    ASSERT_TRUE(record) << c.line;
    EXPECT_EQ(record->x, c.x) << c.line;
    EXPECT_EQ(record->y, c.y) << c.line;
    EXPECT_EQ(record->visible, c.visible) << c.line;
    EXPECT_TRUE(log.Has(c.issue, c.argument)) << c.line;
  }
}

TEST(SceneParser, MissingArgumentsAreZeroOrEmptyAndEachIsNoted) {
  NoteLog log;
  auto record = Parse<LoadCharCommand>("##loadchar\n", &log);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->slot, 0);
  EXPECT_EQ(record->name, "");
  EXPECT_EQ(record->type, 0);
  ASSERT_EQ(log.notes.size(), 3u);
  // The first argument not found is noted as missing; those behind it are not tried and count as
  // unread.
  EXPECT_TRUE(log.Has(LineIssue::ArgumentMissing, 1));
  EXPECT_TRUE(log.Has(LineIssue::ArgumentUnread, 2));
  EXPECT_TRUE(log.Has(LineIssue::ArgumentUnread, 3));
}

TEST(SceneParser, ACompleteLineGivesNoNotes) {
  NoteLog log;
  // The line ending must not be taken for a further argument or cause a note.
  ASSERT_TRUE(Parse<IfCommand>("##if v 3 == idx 7\r\n", &log));
  ASSERT_TRUE(Parse<SayCommand>("##say 0 \\ok\\", &log));
  EXPECT_TRUE(log.notes.empty());
}

TEST(SceneParser, OverlongWordsAndTextsAreCutToTheirFields) {
  NoteLog log;
  const std::string name(600, 'n');
  auto record = Parse<LoadCharCommand>("##loadchar 1 " + name + " 2", &log);
  ASSERT_TRUE(record);
  // A word field holds 511 bytes. The other 89 are read past and not left for the next field, so
  // type still gets the 2.
  EXPECT_EQ(std::string(record->name), std::string(511, 'n'));
  EXPECT_EQ(record->type, 2);
  EXPECT_TRUE(log.Has(LineIssue::TextCut, 0));
  // A two-byte character that would straddle the end is left out whole.
  std::string text = std::string(510, 'a') + "\xB0\xA1";
  // The text has 512 bytes. A plain cut at 511 would keep the first byte of the pair alone, so the
  // cut falls back to 510.
  auto say = Parse<SayCommand>("##say 1 \\" + text + "\\");
  ASSERT_TRUE(say);
  EXPECT_EQ(say->length, 510);
  EXPECT_EQ(say->text, std::string(510, 'a'));
}

}  // namespace
