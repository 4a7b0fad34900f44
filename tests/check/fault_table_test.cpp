// One fault a scene: each must give exactly one error or warning, at the
// right file and line; a correct scene (no level) must give none.
#include <algorithm>
#include <filesystem>

#include "check/check_fixture.h"

namespace check_test {
namespace {

// One row of the table: the first scene, the finding expected from it and the changes to the game
// directory that bring it about. The constructor takes what every row needs, and the chained calls
// add the rest, each returning a changed copy. The strings held as plain pointers are not copied,
// so they must live as long as the table does, as literals do.
struct FaultCase {
  FaultCase(const char* caseName, std::vector<std::string> sceneLines, const char* findingLevel, int findingLine,
            const char* findingText)
      : name(caseName), lines(std::move(sceneLines)), level(findingLevel), line(findingLine), text(findingText) {}

  // clang-format off
  FaultCase InFile(const char* path) const { return Changed([&](FaultCase& c) { c.file = path; }); }
  // The path is relative to the game directory and uses forward slashes, unlike the backslashes in
  // scene lines and finding texts. It holds one file; a second call replaces the first.
  FaultCase Removing(const char* path) const { return Changed([&](FaultCase& c) { c.removed = path; }); }
  // Not for pictures alone: the SongNotMidi row uses it on a song, and the same text is written
  // there.
  FaultCase WithTextAt(const char* path) const { return Changed([&](FaultCase& c) { c.notBitmap = path; }); }
  FaultCase WithoutHeader() const { return Changed([](FaultCase& c) { c.noHeader = true; }); }
  // Not to be joined with WithoutHeader: the test finds the end of the header by its LF, and with
  // bare returns there is none, so the header would stay.
  FaultCase WithBareReturns() const { return Changed([](FaultCase& c) { c.bareReturns = true; }); }
  // Writes a green picture of exactly this size over the full-size one from SetUp. Both sides are
  // given, so a row can fall short in one alone: 640 by 479 is wide enough for a need of 639 by
  // 480 but one row too low.
  FaultCase Shrinking(const char* path, int width, int height) const {
    return Changed([&](FaultCase& c) { c.shrunk = {path, width, height}; });
  }
  // The game cannot start: a first error says so before the finding.
  FaultCase Stopping() const { return Changed([](FaultCase& c) { c.stops = true; }); }
  // clang-format on
  FaultCase WithSecondScene(std::vector<std::string> scene) const {
    return Changed([&](FaultCase& c) { c.secondScene = scene; });
  }
  // Needs WithSecondScene beside it, in either order, since the lines come from there; alone it
  // would write an empty file.
  FaultCase WithSecondSceneHeaderless() const {
    return Changed([](FaultCase& c) { c.secondHeaderless = true; });
  }
  // Serves to show that the check goes on past a scene it cannot load. Scene 2 has no header but
  // still names scene 3, and the row expects the fault in scene 2 alone, so scene 3 must not be
  // reported as one that players never see.
  FaultCase WithThirdScene(std::vector<std::string> scene) const {
    return Changed([&](FaultCase& c) { c.thirdScene = scene; });
  }

  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores only, as GoogleTest demands.
  const char* name;
  std::vector<std::string> lines;  // after the header, so from line 2
  // Compared with the level printed by the checker, "error" or "warning". Notes are filtered out
  // before the comparison, so a row cannot expect one. The level also decides the exit status the
  // test asks for.
  const char* level;               // null: no finding
  int line;
  // Must not be null even in a row without a finding, because the test turns it into a string
  // before it looks at the level; such rows pass an empty literal.
  const char* text;  // a key part of the finding
  // Compared in full with the file the checker prints, so a row whose finding lies in another
  // scene, a picture or a song has to name that file with InFile. A scene that names a missing
  // background keeps the default, since the finding is placed at the command that asks for it.
  const char* file = "scene/scn001.txt";
  const char* removed = nullptr;    // a file taken away first
  const char* notBitmap = nullptr;  // a file written with text in it
  bool noHeader = false;
  bool bareReturns = false;              // lines end in CR alone
  // Empty means that no file is written, so a command leading to scene 2 would then name a missing
  // scene. Writing it is not enough to have it visited: in UnreachableScene the first scene ends
  // the story at once, and the finding lies in scene 2 for that reason.
  std::vector<std::string> secondScene;  // scn002.txt when given
  bool secondHeaderless = false;
  std::vector<std::string> thirdScene;  // scn003.txt when given
  // A null path means that no picture is replaced. One picture can be given a new size per row.
  struct {
    const char* path = nullptr;
    int width = 0;
    int height = 0;
  } shrunk;  // a picture written smaller
  // Set for a missing or unreadable file that keeps the game or a new game from starting. The
  // checker then prints two errors, the general one and the one naming the file, and the test
  // takes the first away before it counts.
  bool stops = false;

 private:
  // Copies the row, applies the change to the copy and returns it, so calls can be chained on a
  // temporary while the row itself stays const. The change runs before the modifier returns, which
  // is why the lambdas may capture its parameters by reference.
  template <typename Change>
  FaultCase Changed(Change change) const {
    FaultCase copy = *this;
    change(copy);
    return copy;
  }
};

// These strings must stand above the table. Objects in one source file are initialised in order of
// definition, and the rows copy the strings while the table is being built; placed below it, they
// would be read before they exist.
const std::string kLongText(300, 'a');
// 64 bytes is the length the finding quotes back, so the expected text of SpeakerNameTooLong
// changes with it.
const std::string kLongName(64, 'n');
// 600 bytes is past the 511 that are read of a line. The line is a note without number signs, so
// its length is the one thing to report.
const std::string kLongLine(600, 'x');
// A note line whose 511th byte begins a syllable ("가" is B0 A1).
const std::string kSyllableCut = std::string(510, 'a') + "\xB0\xA1\xB0\xA1";
// "##say 100 \가\" written in UTF-8.
const std::string kUtf8Say = "##say 100 \\\xEA\xB0\x80\\";
// A word of four syllables across the 63-byte end of the first window line.
const std::string kWordAcross = "##say 100 \\" + std::string(59, 'a') + " \xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\\";
// The second choice is a single letter, so the one finding must be about choice 1.
const std::string kWideChoice = "##selection 2 \\" + std::string(70, 'c') + "\\ \\b\\";

// A first scene that leaves variable 3 at 0 or 1 by the player's choice.
const std::vector<std::string> kChoosingVariableThree = {"##selection 2 \\a\\ \\b\\", "##if c 2 == n 0", "##setval 3 1",
                                                         "##endif", "##nextscene 2"};

// Many rows come in pairs, one at fault and one just right, to fix the border: a 640 by 479
// background gives an error, while 639 by 480 gives none. Rows on variables are worked out by the
// checker: 4 is set to 1, raised by 2 and fetched into variable 0, so the test for 3 holds and the
// story goes on. A choice lands in variable 2, counted from 0. In NotCp949 the literal is split
// after \xFF because a hex escape takes in every hex digit that follows, and the b is one.
const FaultCase kCases[] = {
    // clang-format off
    FaultCase{"NoHeader", {"##nextscene -1"}, "error", 1, "no line begins with ##SceneDescriptor"}.WithoutHeader(),
    FaultCase{"NotCp949", {"##say 100 \\a\xFF" "b\\", "##nextscene -1"}, "error", 2, "not valid CP949"},
    FaultCase{"ArgumentMissing", {"##midplay", "##nextscene -1"}, "error", 2, "the song number (argument 1) is missing"},
    FaultCase{"ArgumentNotNumber", {"##setval x 3", "##nextscene -1"}, "error", 2, "the variable index (argument 1) is not a number"},
    FaultCase{"WordMissing", {"##loadbg", "##nextscene -1"}, "error", 2, "file name (argument 1) is missing; the game reads an empty word"},
    FaultCase{"LoadCharSlotAbove4", {"##loadchar 5 a 0", "##nextscene -1"}, "error", 2, "slot 5 is above 4"},
    FaultCase{"AppearSlotAbove4", {"##appear 9 0 0 1", "##nextscene -1"}, "error", 2, "slot 9 is above 4"},
    FaultCase{"SetValVariableAbove49", {"##setval 50 1", "##nextscene -1"}, "error", 2, "variable 50 is outside 0 to 49"},
    FaultCase{"GetValNegativeVariable", {"##getval -1", "##nextscene -1"}, "error", 2, "variable -1 is outside 0 to 49"},
    FaultCase{"IfVariableAbove49", {"##if v 50 == n 0", "##endif", "##nextscene -1"}, "error", 2, "condition is false"},
    FaultCase{"IfIdxAbove49", {"##if v 1 == idx 50", "##endif", "##nextscene -1"}, "error", 2, "the compared variable 50"},
    FaultCase{"SelectionCountFour", {"##selection 4 \\a\\ \\b\\", "##nextscene -1"}, "error", 2, "choice count 4 is not 2 or 3"},
    FaultCase{"SelectionCountOne", {"##selection 1 \\a\\", "##nextscene -1"}, "error", 2, "choice count 1 is not 2 or 3"},
    FaultCase{"SelectionTextsMissing", {"##selection 3 \\a\\ \\b\\", "##nextscene -1"}, "error", 2, "only 2 of 3 choice texts"},
    FaultCase{"SayWithoutBackslash", {"##say 100 hello", "##nextscene -1"}, "error", 2, "no backslash"},
    FaultCase{"TextTooLong", {"##say 100 \\" + kLongText + "\\", "##nextscene -1"}, "error", 2, "does not fit the message window"},
    FaultCase{"SpeakerNameTooLong", {"##loadchar 0 " + kLongName + " 0", "##nextscene -1"}, "error", 2, "is 64 bytes"},
    FaultCase{"SongAbove5", {"##midplay 6", "##nextscene -1"}, "error", 2, "song 6 is above 5"},
    FaultCase{"BackgroundMissing", {"##loadbg data\\none.bmp", "##nextscene -1"}, "error", 2, "background 'data\\none.bmp' is missing"},
    FaultCase{"BackgroundNotBmp", {"##loadbg data\\text.bmp", "##nextscene -1"}, "error", 2, "not a readable BMP"}.WithTextAt("data/text.bmp"),
    FaultCase{"HrEyesMissing", {"##loadchar 0 a 1", "##nextscene -1"}, "error", 2, "portrait type 1 bitmap 'data\\hr_e.bmp' is missing"}
        .Removing("data/hr_e.bmp"),
    FaultCase{"EmBodyMissing", {"##loadchar 0 a 2", "##nextscene -1"}, "error", 2, "'data\\em.bmp' is missing"}.Removing("data/em.bmp"),
    FaultCase{"YrMouthMissing", {"##loadchar 0 a 0", "##nextscene -1"}, "error", 2, "'data\\yr_m.bmp' is missing"}.Removing("data/yr_m.bmp"),
    FaultCase{"NextSceneMissing", {"##say 100 \\a\\", "##nextscene 7"}, "error", 3, "'scene\\scn007.txt' is missing"},
    FaultCase{"IfSkipRunsOffTheEnd", {"##nextscene -1", "##if v 3 == n 0", "##say 100 \\a\\"}, "error", 3, "no ##else or ##endif follows"},
    FaultCase{"ElseSkipRunsOffTheEnd", {"##nextscene -1", "##if v 3 == n 0", "##else"}, "error", 4, "no ##endif follows this ##else"},
    FaultCase{"CapitalLetter", {"##Say 100 \\a\\", "##nextscene -1"}, "error", 2, "did you mean ##say?"},
    FaultCase{"DigitAfterWord", {"##loadchar1 0 a 0", "##nextscene -1"}, "error", 2, "did you mean ##loadchar?"},
    FaultCase{"LeadingBlanks", {"  ##say 100 \\a\\", "##nextscene -1"}, "warning", 2, "after leading blanks"},
    FaultCase{"BlankAfterHashes", {"## say 100 \\a\\", "##nextscene -1"}, "warning", 2, "'## say' is a note"},
    FaultCase{"NestedIf", {"##if v 3 == n 0", "##if v 4 == n 0", "##endif", "##nextscene -1"}, "warning", 3,
     "inside the block of the ##if on line 2"},
    FaultCase{"StrayElse", {"##else", "##nextscene -1"}, "warning", 2, "##else outside any block does nothing"},
    FaultCase{"StrayEndIf", {"##nextscene -1", "##endif"}, "warning", 3, "##endif outside any block does nothing"},
    FaultCase{"SpeakerSlotEmpty", {"##say 2 \\a\\", "##nextscene -1"}, "warning", 2, "slot 2 holds no character"},
    FaultCase{"AppearSlotEmpty", {"##appear 1 0 0 1", "##nextscene -1"}, "warning", 2, "slot 1 holds no character"},
    FaultCase{"NoNextScene", {"##say 100 \\a\\"}, "error", 2, "stands still: no ##nextscene runs"},
    FaultCase{"NextSceneZero", {"##say 100 \\a\\", "##nextscene 0"}, "error", 3, "##nextscene on line 3 leaves 0"},
    // Scene 2 is entered with variable 3 at 0 or 1, whichever choice was made.
    FaultCase{"NextSceneOnOneSideOnly", kChoosingVariableThree, "warning", 2,
              "may end with variable 1 at 0, so the story stands still: no ##nextscene runs when the ##if on line 2 is false; "
              "whether it does depends on values set before this scene, which the check cannot tell"}
        .InFile("scene/scn002.txt").WithSecondScene({"##if v 3 == n 0", "##nextscene -1", "##endif"}),
    FaultCase{"NextSceneAfterOtherBlocks", kChoosingVariableThree, "warning", 5, "no ##nextscene runs when the ##if on line 5 is false"}
        .InFile("scene/scn002.txt")
        .WithSecondScene({"##if v 4 == n 0", "##say 100 \\a\\", "##endif", "##if v 3 == n 0", "##nextscene -1", "##endif"}),
    FaultCase{"NextSceneOnTheZerosOfANewGame", {"##if v 3 == n 0", "##nextscene -1", "##endif"}, nullptr, 0, ""},
    FaultCase{"NextSceneOnAValueAnEarlierSceneSet", {"##setval 7 1", "##nextscene 2"}, nullptr, 0, ""}
        .WithSecondScene({"##if val 7 == num 1", "##nextscene -1", "##endif"}),
    FaultCase{"NextSceneOnTheSideNotTaken", {"##setval 3 1", "##if v 3 == n 0", "##nextscene -1", "##endif"}, "error", 3,
              "can end with variable 1 at 0, so the story stands still: no ##nextscene runs when the ##if on line 3 is false; the player is stuck"},
    FaultCase{"NextSceneForOneChoiceOnly", {"##selection 2 \\A\\ \\B\\", "##if val 2 == num 0", "##nextscene -1", "##endif"}, "error", 3,
              "when the ##if on line 3 is false; the player is stuck"},
    FaultCase{"NextSceneOnlyWhereEveryWayStandsStill", {"##if v 3 == n 0", "##say 100 \\a\\", "##endif"}, "error", 4,
              "the player is stuck"},
    FaultCase{"NextSceneForEachChoice", {"##selection 2 \\A\\ \\B\\", "##if val 2 == num 0", "##nextscene -1", "##endif",
              "##if val 2 == num 1", "##nextscene -1", "##endif"}, nullptr, 0, ""},
    FaultCase{"NextSceneForEachOfThreeChoices", {"##selection 3 \\A\\ \\B\\ \\C\\", "##if val 2 < num 1", "##nextscene -1", "##endif",
              "##if val 2 >= num 1", "##nextscene -1", "##endif"}, nullptr, 0, ""},
    FaultCase{"NextSceneOnASideTheSceneDecides", {"##setval 7 1", "##if val 7 == num 1", "##nextscene -1", "##endif"}, nullptr, 0, ""},
    FaultCase{"NextSceneOnEqualAndNotEqual", {"##if val 3 == num 0", "##nextscene -1", "##endif",
              "##if val 3 != num 0", "##nextscene -1", "##endif"}, nullptr, 0, ""},
    FaultCase{"NextSceneOnLessAndNotLess", {"##if val 3 < num 5", "##nextscene -1", "##endif",
              "##if val 3 >= num 5", "##nextscene -1", "##endif"}, nullptr, 0, ""},
    FaultCase{"NextSceneAfterACountedVariable", {"##setval 4 1", "##modifyval 4 2", "##getval 4", "##if val 0 == num 3", "##nextscene -1",
              "##endif"}, nullptr, 0, ""},
    FaultCase{"NextSceneAfterAComparisonOfTwoVariables", {"##setval 4 2", "##setval 5 3", "##if val 4 < idx 5", "##nextscene -1",
              "##endif"}, nullptr, 0, ""},
    FaultCase{"UnreachableScene", {"##nextscene -1"}, "warning", 1, "players never see this scene"}
        .InFile("scene/scn002.txt")
        .WithSecondScene({"##nextscene -1"}),
    FaultCase{"SetValNegative", {"##setval 3 -1", "##nextscene -1"}, "warning", 2, "-1 is kept in 16 bits as 65535"},
    FaultCase{"NumberBeyond32Bits", {"##modifyval 3 99999999999", "##nextscene -1"}, "warning", 2, "read as 2147483647"},
    FaultCase{"LineLongerThan511", {kLongLine, "##nextscene -1"}, "warning", 2, "600 bytes long"},
    FaultCase{"CutInsideSyllableAt511", {kSyllableCut, "##nextscene -1"}, "warning", 2,
              "the cut at byte 511 falls inside a two-byte character"},
    FaultCase{"Utf8File", {kUtf8Say, kUtf8Say, "##nextscene -1"}, "error", 2,
              "UTF-8, but scene files are read as CP949; convert it with: iconv -f UTF-8 -t CP949 scene/scn001.txt > scene/scn001.txt.cp949 && mv scene/scn001.txt.cp949 scene/scn001.txt"},
    FaultCase{"MisspeltAppear", {"##apear 0 0 0 1", "##nextscene -1"}, "error", 2, "##apear: no such command; did you mean ##appear?"},
    FaultCase{"MisspeltSay", {"##sya 100 \\a\\", "##nextscene -1"}, "error", 2, "##sya: no such command; did you mean ##say?"},
    FaultCase{"MisspeltLoadBg", {"##loadbgg data\\bg.bmp", "##nextscene -1"}, "error", 2, "did you mean ##loadbg?"},
    FaultCase{"MisspeltMidPlay", {"##midply 1", "##nextscene -1"}, "error", 2, "did you mean ##midplay?"},
    FaultCase{"MisspeltSelection", {"##selectoin 2 \\a\\ \\b\\", "##nextscene -1"}, "error", 2, "did you mean ##selection?"},
    FaultCase{"MisspeltSetVal", {"##setvall 3 1", "##nextscene -1"}, "error", 2, "did you mean ##setval?"},
    FaultCase{"MisspeltIf", {"##iff v 3 == n 0", "##nextscene -1"}, "error", 2, "did you mean ##if?"},
    FaultCase{"MisspeltEndIf", {"##if v 3 == n 0", "##edif", "##endif", "##nextscene -1"}, "error", 3, "did you mean ##endif?"},
    FaultCase{"MisspeltNextScene", {"##say 100 \\a\\", "##nextscene -1", "##nextscen 2"}, "error", 4, "did you mean ##nextscene?"},
    FaultCase{"OperatorWordMeansNotEqual", {"##if v 3 => n 0", "##endif", "##nextscene -1"}, "warning", 2, "to mean \"not equal\""},
    FaultCase{"ChoiceWiderThanBox", {kWideChoice, "##nextscene -1"}, "warning", 2, "choice 1 'cccc"},
    FaultCase{"WordCutAtLineEnd", {kWordAcross, "##nextscene -1"}, "warning", 2,
              "the word '\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80' is cut in two at the end of window line 1"},
    FaultCase{"OneNumberSign", {"#say 100 \\a\\", "##nextscene -1"}, "error", 2, "'#say' has one number sign"},
    FaultCase{"FullWidthNumberSigns", {"\xA3\xA3\xA3\xA3say 100 \\a\\", "##nextscene -1"}, "error", 2,
              "is written with full-width number signs; only '##' in plain ASCII starts a command, so the game ignores the line; write ##say"},
    FaultCase{"TextAfterClosingBackslash", {"##say 100 \\C:\\game folder\\", "##nextscene -1"}, "warning", 2,
              "'game folder\\' after the closing backslash is ignored"},
    FaultCase{"TextAfterLastChoice", {"##selection 2 \\a\\ \\b\\ \\c\\", "##nextscene -1"}, "warning", 2,
              "'\\c\\' after the closing backslash is ignored"},
    FaultCase{"SecondElse", {"##if v 3 == n 0", "##say 100 \\a\\", "##else", "##say 100 \\b\\", "##else", "##say 100 \\c\\",
              "##endif", "##nextscene -1"}, "warning", 6, "a second ##else in the block of the ##if on line 2"},
    FaultCase{"IdxInCapitals", {"##if v 3 == IDX 4", "##endif", "##nextscene -1"}, "warning", 2,
              "'IDX' is not 'idx' (words are matched by letter case): the game compares with the number 4"},
    FaultCase{"ShownFlagTwo", {"##loadchar 0 a 0", "##appear 0 420 0 2", "##nextscene -1"}, "warning", 3,
              "the shown flag 2 is neither 0 nor 1; only 1 shows the character"},
    FaultCase{"AppearOffScreen", {"##loadchar 0 a 0", "##appear 0 700 0 1", "##nextscene -1"}, "warning", 3,
              "the left edge 700 lies past the screen's right edge (640 pixels): nothing of the character shows"},
    FaultCase{"WordsAfterTheArguments", {"##nextscene -1 4"}, "warning", 2, "'4' after the 1 argument the command takes is ignored"},
    FaultCase{"WordAfterEndIf", {"##if v 3 == n 0", "##endif if", "##nextscene -1"}, "warning", 3, "'if' after the 0 arguments"},
    FaultCase{"PortraitTypeThree", {"##loadchar 0 a 3", "##nextscene -1"}, "warning", 2, "portrait type 3 is none of 0, 1, 2; the game takes it as type 0"},
    FaultCase{"BareReturns", {"##say 100 \\a\\", "##nextscene -1"}, "error", 1,
              "end in CR alone; the game ends a line only at LF (or CR LF), so it reads them as one line"}.WithBareReturns(),
    FaultCase{"SceneLoadsOnlyItself", {"##say 100 \\a\\", "##nextscene 1"}, "warning", 3, "the scene leads only to itself"},
    FaultCase{"LoopWithNoWayOut", {"##nextscene 2"}, "warning", 2, "no way out of the scenes scn001, scn002"}
        .WithSecondScene({"##say 100 \\a\\", "##nextscene 1"}),
    FaultCase{"LoopWithAWayOut", {"##selection 2 \\on\\ \\off\\", "##if c 2 == n 0", "##nextscene 2", "##else",
              "##nextscene -1", "##endif"}, nullptr, 0, ""}.WithSecondScene({"##say 100 \\a\\", "##nextscene 1"}),
    FaultCase{"BrokenSelectionDoesNotHideLaterScenes", {"##selection 4 \\a\\ \\b\\", "##nextscene 2"}, "error", 2,
              "choice count 4 is not 2 or 3"}.WithSecondScene({"##nextscene -1"}),
    FaultCase{"SongMissing", {"##nextscene -1"}, "error", 1,
              "the song 'midi\\m_ba.mid' is missing; the game shows a message naming it and stays on a black window for good"}
        .InFile("midi/m_ba.mid").Removing("midi/m_ba.mid").Stopping(),
    FaultCase{"SongNotMidi", {"##nextscene -1"}, "error", 1, "'midi\\m_op.mid' is not a song the game can read"}
        .InFile("midi/m_op.mid").WithTextAt("midi/m_op.mid").Stopping(),
    FaultCase{"MessageWindowMissing", {"##nextscene -1"}, "error", 1,
              "'data\\textwnd.bmp' is missing; a new game goes back to the title at once"}
        .InFile("data/textwnd.bmp").Removing("data/textwnd.bmp").Stopping(),
    FaultCase{"ChoiceBoxMissing", {"##nextscene -1"}, "error", 1, "'data\\selwnd.bmp' is missing"}
        .InFile("data/selwnd.bmp").Removing("data/selwnd.bmp").Stopping(),
    FaultCase{"TitleMissing", {"##nextscene -1"}, "error", 1, "'data\\title.bmp' is missing; the title screen shows white"}
        .InFile("data/title.bmp").Removing("data/title.bmp"),
    FaultCase{"TitleOneRowShort", {"##nextscene -1"}, "error", 1,
              "'data\\title.bmp' is 640x479, smaller than the 639x480 the game draws from it; a rectangle that reaches past a "
              "picture's edge is not drawn at all, so the title screen shows white"}
        .InFile("data/title.bmp").Shrinking("data/title.bmp", 640, 479),
    FaultCase{"OpeningFirstPictureMissing", {"##nextscene -1"}, "error", 1,
              "the game's picture 'data\\op_bg00s.bmp' is missing; the opening shows a white square in place of its first picture"}
        .InFile("data/op_bg00s.bmp").Removing("data/op_bg00s.bmp"),
    FaultCase{"OpeningSecondPictureNotABitmap", {"##nextscene -1"}, "error", 1,
              "'data\\op_bg01s.bmp' is not a readable BMP file; the opening shows a white square in place of its second picture"}
        .InFile("data/op_bg01s.bmp").WithTextAt("data/op_bg01s.bmp"),
    FaultCase{"OpeningLastPictureMissing", {"##nextscene -1"}, "error", 1, "'data\\op_bg02s.bmp' is missing; the opening shows a white square in place of its last picture"}
        .InFile("data/op_bg02s.bmp").Removing("data/op_bg02s.bmp"),
    FaultCase{"OpeningPictureOfAnySize", {"##nextscene -1"}, nullptr, 0, ""}.Shrinking("data/op_bg00s.bmp", 1, 3),
    FaultCase{"WaitMarkNarrow", {"##nextscene -1"}, "error", 1, "frames of the waiting mark are not drawn"}
        .InFile("data/textwnd_wait.bmp").Shrinking("data/textwnd_wait.bmp", 100, 24),
    FaultCase{"BackgroundOneRowShort", {"##loadbg data\\bg.bmp", "##nextscene -1"}, "error", 2,
              "background 'data\\bg.bmp' is 640x479, smaller than the 639x480 the game draws from it; a rectangle that reaches "
              "past a picture's edge is not drawn at all, so the screen is black behind the characters"}
        .Shrinking("data/bg.bmp", 640, 479),
    FaultCase{"PortraitNarrow", {"##loadchar 0 a 1", "##nextscene -1"}, "error", 2,
              "'data\\hr.bmp' is 150x400, smaller than the 272x400 the game draws from it"}
        .Shrinking("data/hr.bmp", 150, 400),
    FaultCase{"BackgroundWithoutItsUndrawnColumn", {"##loadbg data\\bg.bmp", "##nextscene -1"}, nullptr, 0, ""}
        .Shrinking("data/bg.bmp", 639, 480),
    FaultCase{"FirstLineBeforeInitEnd", {"##loadbg data\\bg.bmp", "##say 100 \\a\\", "##initend", "##nextscene -1"}, "error", 3,
              "no ##initend runs before the game's first line, and until one does the game draws only black"},
    FaultCase{"FirstLineAfterInitEnd", {"##loadbg data\\bg.bmp", "##initend", "##say 100 \\a\\", "##nextscene -1"}, nullptr, 0, ""},
    FaultCase{"SceneAfterAnUnloadableOne", {"##nextscene 2"}, "error", 1, "no line begins with ##SceneDescriptor"}
        .InFile("scene/scn002.txt").WithSecondScene({"##nextscene 3"}).WithSecondSceneHeaderless().WithThirdScene({"##nextscene -1"}),
    // clang-format on
};

// The fixture is already a GoogleTest class, so only the parameter interface is added. Each row
// runs as a test of its own, and SetUp writes all pictures and songs anew, so a file removed or
// replaced for one row is whole again for the next.
class FaultTableTest : public StoryCheckTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTableTest, GivesOneFindingAtItsLine) {
  const FaultCase& fault = GetParam();
  std::string text = SceneText(fault.lines);
  // Scene text is written with CR LF; taking out each LF leaves the CR alone.
  if (fault.bareReturns) text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  // Cuts just after the first LF, which ends the header line.
  WriteFile("scene/scn001.txt", fault.noHeader ? text.substr(text.find('\n') + 1) : text);
  if (!fault.secondScene.empty()) WriteScene(2, fault.secondScene);
  // Overwrites the file written just above, this time without its header.
  if (fault.secondHeaderless) {
    const std::string second = SceneText(fault.secondScene);
    WriteFile("scene/scn002.txt", second.substr(second.find('\n') + 1));
  }
  if (!fault.thirdScene.empty()) WriteScene(3, fault.thirdScene);
  // Removing a path that does not exist is no error here, so a misspelt one shows up only as a
  // finding that fails to appear below.
  if (fault.removed != nullptr) std::filesystem::remove(Root() / fault.removed);
  // The text starts with the two signature bytes of a bitmap, so a check of the signature alone
  // would let it pass; the checker has to read further.
  if (fault.notBitmap != nullptr) WriteFile(fault.notBitmap, std::string("BM but not a bitmap"));
  if (fault.shrunk.path != nullptr) WriteFile(fault.shrunk.path, GreenBitmap(fault.shrunk.width, fault.shrunk.height));

  // The checker reads the directory as it stands, so every change to the files must come before
  // this call.
  const CheckRun run = Check();
  // Small scenes often show a line without an ##initend before it, which gives an error beside the
  // one under test, and Faults drops that error. A row that is about this very error would lose
  // its finding that way, so it takes the unfiltered list.
  const bool aboutSetUp = std::string(fault.text).find(kNoSetUpEnd) != std::string::npos;
  std::vector<Printed> faults = aboutSetUp ? ErrorsAndWarnings(run) : Faults(run);
  if (fault.stops) {
    ASSERT_FALSE(faults.empty()) << run.output;
    EXPECT_EQ(faults[0].level, "error") << run.output;
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the phrase.
    EXPECT_EQ(faults[0].text.rfind("the game cannot start: ", 0), 0u) << run.output;
    // Compared with the complete list, notes included, so nothing at all may be printed before
    // this error.
    EXPECT_EQ(run.findings[0].text, faults[0].text) << run.output;
    // Taken off so that the count of one below applies to these rows as well.
    faults.erase(faults.begin());
  }
  // Has to return here: the comparisons below would read the null level as a string and index an
  // empty vector.
  if (fault.level == nullptr) {
    EXPECT_TRUE(faults.empty()) << run.output;
    EXPECT_EQ(run.status, LacksSetUpEnd(run) ? 1 : 0);
    return;
  }
  // Fatal, because the lines below read the first element. The checker's output is attached to
  // each failure, since the count alone would not tell which finding was missing or unexpected.
  ASSERT_EQ(faults.size(), 1u) << run.output;
  EXPECT_EQ(faults[0].level, fault.level) << run.output;
  EXPECT_EQ(faults[0].file, fault.file) << run.output;
  EXPECT_EQ(faults[0].line, fault.line) << run.output;
  // Only a part is matched, so the wording around it may change without touching the table.
  EXPECT_NE(faults[0].text.find(fault.text), std::string::npos) << run.output;
  // The condition groups as (error or lacking set-up end) ? 1 : 0. A row that expects a warning
  // therefore gives 0, unless the first scene lacks its ##initend: that error was filtered from
  // the list but still counts in the status.
  EXPECT_EQ(run.status, std::string(fault.level) == "error" || LacksSetUpEnd(run) ? 1 : 0);
}

// Without the last argument the tests would be numbered; with it, a single row can be picked by
// its name in a test filter.
INSTANTIATE_TEST_SUITE_P(Faults, FaultTableTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace check_test
