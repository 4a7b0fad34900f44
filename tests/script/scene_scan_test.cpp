/*
 * Checks how a scene file is searched for its title and its commands. A test writes its text as
 * scene 1, scans that file by its game path and compares the header line, the description and the
 * command records. Two tests also load the same file into the game, since scanner and loader must
 * agree on which lines become commands and on their numbers.
 */
#include "script/scene_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "script/game_fixture.h"

namespace {

using story_test::GameTest;

class SceneScanTest : public GameTest {
 protected:
  // The file name is fixed, so a later LoadScene or SceneDescription on that path reads the text
  // of the last call.
  SceneScan Scan(const std::string& text) {
    WriteScene(1, text);
    return ScanScene("scene\\scn001.txt");
  }
};

std::vector<int> SourceLines(const SceneScan& scan) {
  std::vector<int> lines;
  for (const SceneCommandLine& line : scan.commands) lines.push_back(line.sourceLine);
  return lines;
}

TEST_F(SceneScanTest, TheHeaderIsTheWholeFirstWord) {
  struct Case {
    const char* text;
    int headerLine;  // 0: no header
  };
  const Case cases[] = {
      {"##SceneDescriptor\n", 1},
      {"note\n  ##SceneDescriptor\tx\n", 2},  // blanks before the word
      {"##SceneDescriptorX text\n", 0},       // the word with more stuck to it
      {"##scenedescriptor\n", 0},             // letter case counts
      {"SceneDescriptor\n", 0},
      {"##SceneDescriptorX\n##SceneDescriptor a\n##SceneDescriptor b\n", 2},  // the first counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SceneScan scan = Scan(c.text);
    ASSERT_TRUE(scan.opened);
    EXPECT_EQ(scan.headerFound, c.headerLine != 0);
    EXPECT_EQ(scan.headerLine, c.headerLine);
  }
}

TEST_F(SceneScanTest, TheDescriptionIsOnTheHeaderLineOrTheNextOne) {
  std::string longText;
  // 150 two-byte characters make 300 bytes, past the 255 a description may hold. After the
  // one-byte a of the last case, 127 of them end exactly at 255.
  for (int i = 0; i < 150; ++i) longText += "\xB0\xA1";
  struct Case {
    std::string text;
    std::string description;
  };
  const Case cases[] = {
      {"##SceneDescriptor  The pier \t\r\n##initend\r\n", "The pier"},
      {"##SceneDescriptor \r\n  Morning at the pier \r\n##initend\r\n", "Morning at the pier"},
      {"##SceneDescriptor\n##initend\n", "##initend"},  // whatever the next line holds
      {"##SceneDescriptor\n", ""},                      // alone, and the file ends
      {"##SceneDescriptor\n\n", ""},                    // alone, and an empty line under it
      {"##SceneDescriptorX A title\n", ""},
      {"no header\nat all\n", ""},
      {"  ##SceneDescriptor\tLate \xB0\xA1\n", "Late \xB0\xA1"},
      {"##SceneDescriptor first\n##SceneDescriptor second\n", "first"},
      // 255 bytes would split the 128th character: 127 of them are kept.
      {"##SceneDescriptor " + longText + "\n", longText.substr(0, 254)},
      {"##SceneDescriptor a" + longText + "\n", std::string("a").append(longText, 0, 254)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(Scan(c.text).description, c.description);
    // Must follow Scan, which has just written the file this call reads by its path.
    EXPECT_EQ(SceneDescription("scene\\scn001.txt"), c.description);
  }
}

// A command needs a known word joined to its ##, at the first byte of the line. Skipped lines
// still count, so the three records carry 4, 8 and 9.
TEST_F(SceneScanTest, CommandLinesAreTheGamesNumberedFromTheirFileLines) {
  const SceneScan scan = Scan(
      "##SceneDescriptor Title\r\n"  // 1: the header makes no command
      "; a note\r\n"                 // 2
      "\r\n"                         // 3
      "##loadbg 0 bg.bmp\r\n"        // 4
      "  ##initend\r\n"              // 5: not at the first byte
      "##initendx\r\n"               // 6: no such command
      "## say 1 \\a\\\r\n"           // 7: "##" alone is no command
      "##say 1 \\b\\\r\n"            // 8
      "##initend");                  // 9: no line end
  ASSERT_EQ(scan.commands.size(), 3u);
  EXPECT_EQ(SourceLines(scan), (std::vector<int>{4, 8, 9}));
  EXPECT_EQ(scan.commands[0].text, "##loadbg 0 bg.bmp");
  EXPECT_EQ(scan.commands[1].text, "##say 1 \\b\\");
  EXPECT_EQ(scan.commands[2].text, "##initend");

  // The game makes the same records of the same lines.
  ASSERT_TRUE(game->LoadScene("scene\\scn001.txt"));
  ASSERT_EQ(game->commandCount, 3);
  for (int i = 0; i < game->commandCount; ++i) EXPECT_EQ(game->commands[i]->sourceLine, scan.commands[i].sourceLine);
}

// The first piece is 9 + 502 = 511 bytes, so the cut falls right before ##initend, which then
// begins a line and becomes a command. No LF has passed at the cut, so both pieces are number 3.
TEST_F(SceneScanTest, ALongLineIsCutAt511BytesIntoTwoLinesOfOneNumber) {
  const std::string first = "##say 0 \\" + std::string(502, 'x');
  const std::string second = "##initend" + std::string(80, ' ');
  ASSERT_EQ((first + second).size(), 600u);
  const SceneScan scan = Scan("##SceneDescriptor\r\n\r\n" + first + second + "\r\n##initend\r\n");
  ASSERT_EQ(scan.commands.size(), 3u);
  EXPECT_EQ(SourceLines(scan), (std::vector<int>{3, 3, 4}));
  EXPECT_EQ(scan.commands[0].text, first);
  EXPECT_EQ(scan.commands[1].text, second);

  ASSERT_TRUE(game->LoadScene("scene\\scn001.txt"));
  ASSERT_EQ(game->commandCount, 3);
  EXPECT_EQ(game->commands[0]->kind, Say);
  EXPECT_EQ(game->commands[1]->kind, InitEnd);
  EXPECT_EQ(game->commands[1]->sourceLine, 3);
}

// A ## at the first byte is enough for room to be kept, but a record needs a known word: ##foo
// gets the one without the other, the indented ##initend neither.
TEST_F(SceneScanTest, TheScannerTellsWhatTheLoaderKeepsRoomFor) {
  WriteScene(1, "note\n##SceneDescriptor\n##foo\n  ##initend\n##initend\n");
  SceneScanner scanner;
  ASSERT_TRUE(scanner.Open("scene\\scn001.txt"));
  // Per line: a command line (room kept), a command (a record made).
  std::vector<std::pair<bool, bool>> seen;
  while (scanner.Next()) seen.emplace_back(scanner.Line().commandLine, scanner.Line().command);
  const std::vector<std::pair<bool, bool>> expected = {
      {false, false}, {true, false}, {true, false}, {false, false}, {true, true}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(scanner.HeaderLine(), 2);
  // Rewinding forgets what was read.
  scanner.Rewind();
  EXPECT_FALSE(scanner.HeaderFound());
  ASSERT_TRUE(scanner.Next());
  EXPECT_EQ(scanner.Line().number, 1);
  ASSERT_TRUE(scanner.Next());
  EXPECT_EQ(scanner.HeaderLine(), 2);
}

// The refusal text tells the two failures apart: it stays empty for an absent file and is filled
// for a path that climbs out with "..".
TEST_F(SceneScanTest, AFileThatCannotBeOpenedHasNothing) {
  const SceneScan missing = ScanScene("scene\\scn009.txt");
  EXPECT_FALSE(missing.opened);
  EXPECT_TRUE(missing.refusal.empty());
  const SceneScan outside = ScanScene("..\\scn001.txt");
  EXPECT_FALSE(outside.opened);
  EXPECT_FALSE(outside.refusal.empty());
  EXPECT_EQ(SceneDescription("scene\\scn009.txt"), "");
}

}  // namespace
