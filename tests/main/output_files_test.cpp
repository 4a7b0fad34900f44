/*
 * Checks that OutputClash finds two options naming one file, by equal text, by hard link or by
 * another spelling of the path. Each CommandLine is compared with the exact message, and an empty
 * message means no clash. The scratch directory must exist before the cases are built and is
 * removed at the end.
 */
#include "main/output_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/scratch_files.h"

namespace {

namespace fs = std::filesystem;

// An empty shot adds no screenshot at all; the other empty paths equal an option not given.
CommandLine Files(const std::string& input, const std::string& trace, const std::string& shot,
                  const std::string& audio) {
  CommandLine options;
  options.inputPath = input;
  options.tracePath = trace;
  if (!shot.empty()) options.screenshots.push_back(Screenshot{5, shot});
  options.audioOutPath = audio;
  return options;
}

TEST(OutputClashTest, NamesTheFirstTwoOptionsNamingOneFile) {
  const fs::path dir = MakeScratchDirectory("lirae-clash");
  ASSERT_FALSE(dir.empty());
  const std::string input = (dir / "input.txt").string();
  const std::string link = (dir / "link.txt").string();
  WriteFileText(input, "1 close\n");
  // The two names share no text, so only the file's identity can reveal this clash.
  ASSERT_EQ(::link(input.c_str(), link.c_str()), 0);
  const std::string missing = (dir / "new.wav").string();
  // Neither the file nor sub exists, so here the clash must come from resolving the path itself.
  const std::string sameMissing = (dir / "sub" / ".." / "new.wav").string();

  const struct {
    CommandLine options;
    std::string clash;
  } cases[] = {
      {Files(input, input, "", ""), "--input and --trace name one file '" + input + "'"},
      {Files(input, "", "", link), "--input and --audio-out name one file '" + link + "'"},
      {Files("", missing, "", sameMissing), "--trace and --audio-out name one file '" + sameMissing + "'"},
      {Files("", "", missing, missing), "--screenshot and --audio-out name one file '" + missing + "'"},
      {Files(input, "/dev/null", "/dev/null", "/dev/null"), ""},
      {Files(input, missing, (dir / "a.png").string(), (dir / "a.wav").string()), ""},
  };
  // The message quotes the later option's spelling, as the link row shows. /dev/null may be named
  // several times without a clash.
  for (const auto& c : cases) EXPECT_EQ(OutputClash(c.options), c.clash);

  CommandLine twoShots = Files("", "", "a.png", "");
  twoShots.screenshots.push_back(Screenshot{9, "./a.png"});
  EXPECT_EQ(OutputClash(twoShots), "--screenshot and --screenshot name one file './a.png'");
  fs::remove_all(dir);
}

}  // namespace
