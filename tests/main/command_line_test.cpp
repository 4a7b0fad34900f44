#include <gtest/gtest.h>

#include "main/command_line.h"

namespace {

CommandLine Parse(std::vector<std::string> args) {
  CommandLine parsed;
  std::string error;
  EXPECT_TRUE(ParseCommandLine(args, &parsed, &error)) << error;
  return parsed;
}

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
  const CommandLine parsed =
      Parse({"--game", "g", "--fps", "0", "--scale", "0", "--filter", "nearest", "--headless", "--frames", "10", "--input", "in.txt",
             "--screenshot", "5:a.png", "--screenshot", "12:dir/b:c.png", "--answer", "yes", "--trace", "t.jsonl",
             "--audio-out", "o.wav"});
  EXPECT_EQ(parsed.gameDir, "g");
  EXPECT_EQ(parsed.fps, 0);
  EXPECT_EQ(parsed.scale, 0);
  EXPECT_EQ(parsed.filter, "nearest");
  EXPECT_TRUE(parsed.headless);
  EXPECT_EQ(parsed.frames, 10);
  EXPECT_EQ(parsed.inputPath, "in.txt");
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

TEST(CommandLineTest, RefusesUnknownOptionsAndBadValuesInOneLine) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--graph"}, "--graph needs --check"},
      {{"game"}, "unknown option 'game' (see --help)"},
      {{"--game"}, "--game needs a value"},
      {{"--game", ""}, "--game needs a value"},
      {{"--fps", "-1"}, "--fps must be a whole number from 0 to 1000, not '-1'"},
      {{"--fps", "60x"}, "--fps must be a whole number from 0 to 1000, not '60x'"},
      {{"--scale", "9"}, "--scale must be a whole number from 0 to 8, not '9'"},
      {{"--filter", "bicubic"}, "--filter must be nearest, sharp or linear, not 'bicubic'"},
      {{"--filter"}, "--filter needs a value"},
      {{"--frames", "0"}, "--frames must be a whole number from 1 to 1000000000, not '0'"},
      {{"--frames", "99999999999"}, "--frames must be a whole number from 1 to 1000000000, not '99999999999'"},
      {{"--frames"}, "--frames needs a value"},
      {{"--headless", "--answer", "maybe"}, "--answer must be yes or no, not 'maybe'"},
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
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

}  // namespace
