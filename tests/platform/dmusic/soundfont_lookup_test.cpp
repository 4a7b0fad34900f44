// Which SoundFont the music plays with, on a machine laid out under a
// scratch folder as Debian lays out its General MIDI SoundFonts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/dmusic/fluid_synth.h"
#include "support/scratch_files.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSmallSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr const char* kSf3Default = "/usr/share/sounds/sf3/default-GM.sf3";
constexpr const char* kSf2Default = "/usr/share/sounds/sf2/default-GM.sf2";
// Same path as kSmallSoundFont but another role: that one is the real file the links point to,
// this one is a place to fill under the scratch root.
constexpr const char* kTimGm6mb = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr const char* kFluidR3 = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// What a path of the scratch machine holds.
enum class Holds {
  kSoundFont,  // a link to a real SoundFont, as Debian's alternatives are
  kJunk,       // a readable file that is no SoundFont
  kCut,        // the start of a SoundFont
  kFolder,
  kDanglingLink,  // an alternative whose package is gone
};

// The ctest environment pins LIRAE_SOUNDFONT for every other test; these
// choose their own.
class SoundFontLookupTest : public ::testing::Test {
 protected:
  // A skip here passes over the test body, yet TearDown still runs; that is why it checks pinned_
  // and root_ before using them.
  void SetUp() override {
    if (access(kSmallSoundFont, R_OK) != 0) GTEST_SKIP() << kSmallSoundFont << " is not installed";
    // Copied into a string before the variable is unset, since the pointer from getenv need not
    // stay valid after that.
    if (const char* pinned = std::getenv("LIRAE_SOUNDFONT")) pinned_ = pinned;
    unsetenv("LIRAE_SOUNDFONT");
    root_ = MakeScratchDirectory("lirae-soundfonts");
    ASSERT_FALSE(root_.empty());
  }
  void TearDown() override {
    if (pinned_) setenv("LIRAE_SOUNDFONT", pinned_->c_str(), 1);
    // Removing the tree deletes the links themselves and does not follow them, so the installed
    // SoundFont stays.
    if (!root_.empty()) fs::remove_all(root_);
  }

  // Lays out a fresh machine holding only these paths.
  void Lay(const std::map<std::string, Holds>& paths) {
    // Only usr is cleared; a file a test puts directly under the root outlives a new layout.
    fs::remove_all(root_ / "usr");
    for (const auto& [path, holds] : paths) {
      const fs::path at = Under(path);
      fs::create_directories(at.parent_path());
      switch (holds) {
        case Holds::kSoundFont:
          fs::create_symlink(kSmallSoundFont, at);
          break;
        case Holds::kJunk:
          WriteFileText(at, "not a SoundFont");
          break;
        case Holds::kCut:
          // The first 4096 bytes keep the file's opening, so it passes as a SoundFont and fails
          // only when loaded, with a different message from the junk file's.
          WriteFileText(at, ReadFileText(kSmallSoundFont).substr(0, 4096));
          break;
        case Holds::kFolder:
          fs::create_directory(at);
          break;
        case Holds::kDanglingLink:
          fs::create_symlink(root_ / "gone.sf2", at);
          break;
      }
    }
  }

  // Joined as strings because the paths begin with a slash: the path operator / would drop the
  // root and yield the machine's real file.
  std::string Under(const std::string& path) const { return root_.string() + path; }

  // The path the music plays with, or empty; with what was said on stderr.
  std::string Loaded(std::string* said) {
    // GoogleTest allows one stderr capture at a time, so this must not be called while a test has
    // its own capture open.
    testing::internal::CaptureStderr();
    std::string loaded;
    const bool made = LoadFirstSoundFont(SoundFontCandidates(root_.string()), &loaded) != nullptr;
    *said = testing::internal::GetCapturedStderr();
    // A loaded SoundFont and a reported path go together; neither may come without the other.
    EXPECT_EQ(made, !loaded.empty());
    return loaded;
  }

  fs::path root_;
  // Optional, so that a variable that was unset stays distinct from one set to an empty string.
  std::optional<std::string> pinned_;
};

TEST_F(SoundFontLookupTest, TheSf3DefaultFirstThenTheSf2OnesPassingOverWhatDoesNotLoad) {
  struct Case {
    const char* what;
    std::map<std::string, Holds> paths;
    const char* expected;
  } const cases[] = {
      {"every alternative set",
       {{kSf3Default, Holds::kSoundFont},
        {kSf2Default, Holds::kSoundFont},
        {kTimGm6mb, Holds::kSoundFont},
        {kFluidR3, Holds::kSoundFont}},
       kSf3Default},
      {"only an SF3 SoundFont package", {{kSf3Default, Holds::kSoundFont}}, kSf3Default},
      {"no SF3 alternative", {{kSf2Default, Holds::kSoundFont}, {kFluidR3, Holds::kSoundFont}}, kSf2Default},
      {"the SF3 alternative left dangling",
       {{kSf3Default, Holds::kDanglingLink}, {kTimGm6mb, Holds::kSoundFont}, {kFluidR3, Holds::kSoundFont}},
       kTimGm6mb},
      {"defaults that are no SoundFonts",
       {{kSf3Default, Holds::kJunk}, {kSf2Default, Holds::kFolder}, {kFluidR3, Holds::kSoundFont}},
       kFluidR3},
  };
  for (const Case& c : cases) {
    Lay(c.paths);
    std::string said;
    EXPECT_EQ(Loaded(&said), Under(c.expected)) << c.what;
    // Candidates that were passed over are not mentioned as long as a later one loads.
    EXPECT_EQ(said, "") << c.what;
  }
}

TEST_F(SoundFontLookupTest, NoneFoundLeavesTheMusicSilentWithOneLine) {
  Lay({{kSf3Default, Holds::kFolder}, {kSf2Default, Holds::kDanglingLink}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(MakeSynthesizer(SoundFontCandidates(root_.string())), nullptr);
  // The line gives a reason for each of the four candidates in lookup order. The dangling link
  // reads as a missing file, because the check follows it.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "lirae: music is silent: no readable SoundFont (looked for " + Under(kSf3Default) +
                ": not a regular file, " + Under(kSf2Default) + ": No such file or directory, " + Under(kTimGm6mb) +
                ": No such file or directory, " + Under(kFluidR3) +
                ": No such file or directory; LIRAE_SOUNDFONT may name one)\n");

  // Each is tried; the last one's reason is said.
  Lay({{kSf3Default, Holds::kCut}, {kFluidR3, Holds::kJunk}});
  std::string said;
  EXPECT_EQ(Loaded(&said), "");
  EXPECT_EQ(said, "lirae: music is silent: " + Under(kFluidR3) + " is not a SoundFont (SF2 or SF3)\n");
  // The same two faults swapped: now the cut file comes last, so its message is the one printed.
  Lay({{kSf3Default, Holds::kJunk}, {kFluidR3, Holds::kCut}});
  EXPECT_EQ(Loaded(&said), "");
  EXPECT_EQ(said, "lirae: music is silent: the SoundFont " + Under(kFluidR3) + " could not be loaded\n");
}

TEST_F(SoundFontLookupTest, TheVariableNamesTheOnlyCandidateUnlessEmpty) {
  Lay({{kSf3Default, Holds::kSoundFont}, {kSf2Default, Holds::kSoundFont}});
  const std::string chosen = Under("/chosen.sf2");
  // Placed outside usr, where none of the default paths point, so only the variable can lead to
  // it.
  fs::create_symlink(kSmallSoundFont, chosen);
  std::string said;
  setenv("LIRAE_SOUNDFONT", chosen.c_str(), 1);
  EXPECT_EQ(Loaded(&said), chosen);
  setenv("LIRAE_SOUNDFONT", Under("/missing.sf2").c_str(), 1);
  EXPECT_EQ(Loaded(&said), "") << "never the machine's own when the variable names one";
  // An empty value counts as unset, and the lookup is back at the SF3 default.
  setenv("LIRAE_SOUNDFONT", "", 1);
  EXPECT_EQ(Loaded(&said), Under(kSf3Default));
}

}  // namespace
