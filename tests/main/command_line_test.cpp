/*
 * These tests feed argument lists to the command line parser and check the fields it fills in, the
 * error text for lists it refuses, and the layout of the player keys in the help text. Lists that
 * must be accepted go through Parse, which hands back the filled CommandLine. Lists that must be
 * refused call ParseCommandLine directly, as they need its result and message. The tests share no
 * fixture, so each states its whole argument list.
 */
#include <gtest/gtest.h>

#include "main/command_line.h"

namespace {

// A refused list is recorded with EXPECT, as gtest's ASSERT macros cannot be used in a function
// that returns a value. The calling test therefore goes on with whatever was filled in, and more
// failures may follow the first.
CommandLine Parse(std::vector<std::string> args) {
  CommandLine parsed;
  std::string error;
  EXPECT_TRUE(ParseCommandLine(args, &parsed, &error)) << error;
  return parsed;
}

// Zero frames and a zero answer stand for "not given": --frames accepts no number below 1, and
// --answer stores IDYES or IDNO.
TEST(CommandLineTest, DefaultsWithoutOptions) {
  const CommandLine parsed = Parse({});
  EXPECT_EQ(parsed.gameDir, "");
  EXPECT_EQ(parsed.fps, 60);
  EXPECT_EQ(parsed.scale, 1);
  EXPECT_FALSE(parsed.headless);
  EXPECT_EQ(parsed.frames, 0);
  EXPECT_EQ(parsed.answer, 0);
  EXPECT_TRUE(parsed.screenshots.empty());
}

TEST(CommandLineTest, ReadsEveryOption) {
  // The values differ from the defaults, so a dropped one shows: fps goes from 60 to 0, scale from
  // 1 to 0. --headless has to be in the list because --input, --screenshot, --answer and
  // --audio-out are refused without it.
  const CommandLine parsed = Parse({"--game",
                                    "g",
                                    "--fps",
                                    "0",
                                    "--scale",
                                    "0",
                                    "--filter",
                                    "nearest",
                                    "--headless",
                                    "--frames",
                                    "10",
                                    "--input",
                                    "in.txt",
                                    "--screenshot",
                                    "5:a.png",
                                    "--screenshot",
                                    "12:dir/b:c.png",
                                    "--answer",
                                    "yes",
                                    "--trace",
                                    "t.jsonl",
                                    "--audio-out",
                                    "o.wav"});
  EXPECT_EQ(parsed.gameDir, "g");
  EXPECT_EQ(parsed.fps, 0);
  EXPECT_EQ(parsed.scale, 0);
  EXPECT_EQ(parsed.filter, "nearest");
  EXPECT_TRUE(parsed.headless);
  EXPECT_EQ(parsed.frames, 10);
  EXPECT_EQ(parsed.inputPath, "in.txt");
  // A repeated --screenshot adds an entry, in the order given. Each value is split at its first
  // colon only, so "12:dir/b:c.png" gives step 12 and the path "dir/b:c.png".
  ASSERT_EQ(parsed.screenshots.size(), 2u);
  EXPECT_EQ(parsed.screenshots[0].step, 5);
  EXPECT_EQ(parsed.screenshots[0].path, "a.png");
  EXPECT_EQ(parsed.screenshots[1].step, 12);
  EXPECT_EQ(parsed.screenshots[1].path, "dir/b:c.png");
  EXPECT_EQ(parsed.answer, IDYES);
  EXPECT_EQ(parsed.tracePath, "t.jsonl");
  EXPECT_EQ(parsed.audioOutPath, "o.wav");
  EXPECT_EQ(Parse({"--headless", "--answer", "no"}).answer, IDNO);
  EXPECT_TRUE(Parse({"--help"}).help);
  EXPECT_TRUE(Parse({"--check", "--graph"}).graph);
}

// The whole message is compared, so rewording an error in the parser means changing its row here.
// Rows with a bad --answer or --screenshot value also pass --headless; otherwise the missing
// --headless could be what is reported.
TEST(CommandLineTest, RefusesUnknownOptionsAndBadValuesInOneLine) {
  // Short options may be joined, and the first unknown letter is named: "-xh" stops at x, "-hy"
  // gets past h and stops at y. 99999999999 does not fit a 32-bit int, so it must be refused as
  // out of range and not wrap round to some accepted number.
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--graph"}, "--graph needs --check"},
      {{"game"}, "'game' is not an option (see --help)"},
      {{"--headless", "--", "game"}, "'game' is not an option (see --help)"},
      {{"--bogus"}, "unknown option '--bogus' (see --help)"},
      {{"--bogus=1"}, "unknown option '--bogus=1' (see --help)"},
      {{"-x"}, "unknown option '-x' (see --help)"},
      {{"--headless", "-xh"}, "unknown option '-x' (see --help)"},
      {{"-hy"}, "unknown option '-y' (see --help)"},
      {{"--s", "1"}, "unknown option '--s' (see --help)"},  // --scale, --screenshot, --set, --start
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--help=1"}, "--help takes no value"},
      {{"--game="}, "--game needs a value"},
      {{"--set"}, "--set needs a value"},
      {{"--game"}, "--game needs a value"},
      {{"--game", ""}, "--game needs a value"},
      {{"--fps", "-1"}, "--fps must be a whole number from 0 to 1000, not '-1'"},
      {{"--fps", "60x"}, "--fps must be a whole number from 0 to 1000, not '60x'"},
      {{"--scale", "9"}, "--scale must be a whole number from 0 to 8, not '9'"},
      {{"--scale=-1"}, "--scale must be a whole number from 0 to 8, not '-1'"},
      {{"--filter", "bicubic"}, "--filter must be nearest, sharp or linear, not 'bicubic'"},
      {{"--filter=Sharp"}, "--filter must be nearest, sharp or linear, not 'Sharp'"},
      {{"--filter"}, "--filter needs a value"},
      {{"--frames", "0"}, "--frames must be a whole number from 1 to 1000000000, not '0'"},
      {{"--frames", "99999999999"}, "--frames must be a whole number from 1 to 1000000000, not '99999999999'"},
      {{"--frames"}, "--frames needs a value"},
      {{"--headless", "--answer", "maybe"}, "--answer must be yes or no, not 'maybe'"},
      {{"--headless", "--answer"}, "--answer needs a value"},
      {{"--headless", "--screenshot", "a.png"}, "--screenshot needs STEP:FILE.png with STEP from 1"},
      {{"--headless", "--screenshot", "0:a.png"}, "--screenshot needs STEP:FILE.png with STEP from 1"},
      {{"--headless", "--screenshot", "3:"}, "--screenshot needs STEP:FILE.png with STEP from 1"},
      {{"--input", "in.txt"}, "--input needs --headless"},
      {{"--screenshot", "1:a.png"}, "--screenshot needs --headless"},
      {{"--answer", "yes"}, "--answer needs --headless"},
      {{"--audio-out", "a.wav"}, "--audio-out needs --headless"},
  };
  for (const auto& c : cases) {
    CommandLine parsed;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.args, &parsed, &error)) << c.error;
    EXPECT_EQ(error, c.error);
    // Given the comparison above, this holds the table itself to one-line messages.
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

// Every value option takes its value either way, and the last word may be
// an option's value even when it looks like an option.
TEST(CommandLineTest, ValuesJoinedOrSeparate) {
  // Only the first equals sign parts an option from its value: "--input=in=1.txt" gives
  // "in=1.txt", and "--set=4=7" gives "4=7", stored as the pair 4 and 7. The closing "--" is
  // accepted with nothing after it.
  const CommandLine joined =
      Parse({"--game=g", "--fps=0", "--scale=0", "--filter=sharp", "--headless", "--frames=10", "--input=in=1.txt",
             "--screenshot=5:a=b.png", "--answer=no", "--trace=t", "--audio-out=o.wav", "--data-dir=d", "--start=3",
             "--set=4=7", "--set", "5=0", "--"});
  EXPECT_EQ(joined.gameDir, "g");
  EXPECT_EQ(joined.fps, 0);
  EXPECT_EQ(joined.scale, 0);
  EXPECT_EQ(joined.filter, "sharp");
  EXPECT_EQ(joined.frames, 10);
  EXPECT_EQ(joined.inputPath, "in=1.txt");
  ASSERT_EQ(joined.screenshots.size(), 1u);
  EXPECT_EQ(joined.screenshots[0].path, "a=b.png");
  EXPECT_EQ(joined.answer, IDNO);
  EXPECT_EQ(joined.tracePath, "t");
  EXPECT_EQ(joined.audioOutPath, "o.wav");
  EXPECT_EQ(joined.dataDir, "d");
  EXPECT_EQ(joined.startScene, "3");
  // Joined and separate --set add to the same list, in order.
  EXPECT_EQ(joined.startValues, (std::vector<std::pair<int, int>>{{4, 7}, {5, 0}}));
  EXPECT_TRUE(Parse({"--watch"}).watch);
  EXPECT_TRUE(Parse({"--debug", "--headless"}).debug);
  EXPECT_FALSE(Parse({}).debug);
  EXPECT_EQ(Parse({"--start", "scn003.txt:14"}).startScene, "scn003.txt:14");
  EXPECT_EQ(Parse({"--game", "--headless"}).gameDir, "--headless");
  // The word taken as the folder is not read a second time as an option.
  EXPECT_FALSE(Parse({"--game", "--headless"}).headless);
  EXPECT_EQ(Parse({"--filter", "linear"}).filter, "linear");
  EXPECT_EQ(Parse({}).filter, "");
  EXPECT_TRUE(Parse({"-h"}).help);
  EXPECT_TRUE(Parse({"--version"}).version);
  EXPECT_TRUE(Parse({"--head"}).headless);  // an unambiguous abbreviation
}

// A second parse starts afresh, as after a first one that failed midway.
TEST(CommandLineTest, EachParseStartsAfresh) {
  CommandLine parsed;
  std::string error;
  // This parse stops at "x" with --headless still unread; nothing of that may reach the parses
  // below.
  EXPECT_FALSE(ParseCommandLine({"--fps", "x", "--headless"}, &parsed, &error));
  EXPECT_EQ(Parse({"--scale", "2"}).scale, 2);
  EXPECT_FALSE(Parse({"--frames", "3"}).headless);
}

// The player's folder works on both hosts, so it needs no --headless.
TEST(CommandLineTest, ReadsThePlayersDataDirectory) {
  EXPECT_EQ(Parse({"--data-dir", "saves"}).dataDir, "saves");
  EXPECT_TRUE(Parse({}).dataDir.empty());
  CommandLine parsed;
  std::string error;
  EXPECT_FALSE(ParseCommandLine({"--data-dir"}, &parsed, &error));
  EXPECT_EQ(error, "--data-dir needs a value");
}

// The player's keys: every group there, each key's words in one column
// (continued lines too), and no line wider than a terminal.
TEST(CommandLineTest, HelpListsThePlayersKeysInOneColumn) {
  const std::string help = kHelp;
  const size_t keys = help.find("Player keys:\n");
  ASSERT_NE(keys, std::string::npos);
  // The block ends at the first blank line, so a blank line between two groups would hide the
  // later ones from these checks.
  const std::string block = help.substr(keys, help.find("\n\n", keys) - keys);
  // Two spaces lead a group's name and four a key; the space after a key keeps "V" from matching a
  // longer word.
  for (const char* line : {"  reading\n", "  screens\n", "  menu\n", "  gamepad\n", "    F10 ", "    Left arrow ",
                           "    F12 ", "    V ", "    Start ", "    L, R shoulders "}) {
    EXPECT_NE(block.find(line), std::string::npos) << line;
  }
  // Counted from zero: the words start at index 25 with 23 and 24 blank, which leaves a key's
  // name, indented by four, at most 19 characters.
  constexpr size_t kColumn = 25;
  size_t start = block.find('\n') + 1;
  while (start < block.size()) {
    // The last line has no line break left in the block, so find returns npos and the block's size
    // takes its place; start then passes the end and the loop stops.
    const size_t end = std::min(block.find('\n', start), block.size());
    const std::string line = block.substr(start, end - start);
    start = end + 1;
    EXPECT_LE(line.size(), 80u) << line;
    if (line.rfind("    ", 0) != 0) continue;  // a group's name
    EXPECT_GT(line.size(), kColumn) << line;
    EXPECT_EQ(line.substr(kColumn - 2, 2), "  ") << line;
    EXPECT_NE(line[kColumn], ' ') << line;
  }
}

}  // namespace
