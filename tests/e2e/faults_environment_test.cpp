// Machines without parts the game would like: no audio device, no
// SoundFont, no Korean font, no font at all. Each gets one line on standard
// error at most, and the game plays on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/faults_harness.h"

namespace faults_test {
namespace {

// The top of the message window; text is drawn only below it.
constexpr int kWindowTop = 364;

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa". The part must not be empty, since an empty one matches at every position.
int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// 16-bit samples after the 44-byte header.
bool OnlySilence(const fs::path& wav) {
  const std::string bytes = ReadFileText(wav);
  // A file with a header and no samples is not accepted as silence; otherwise a run that recorded
  // nothing would pass.
  if (bytes.size() <= 44) return false;
  for (size_t i = 44; i < bytes.size(); ++i) {
    // A silent 16-bit sample is two zero bytes, so the bytes can be checked one by one without
    // putting samples together.
    if (bytes[i] != 0) return false;
  }
  return true;
}

// Uses expectations that do not stop the test, so a caller's later checks still run and add their
// detail.
void ExpectCleanRun(const Outcome& run) {
  EXPECT_EQ(run.status, 0) << run.standardError;
  EXPECT_TRUE(run.boxes.empty()) << run.standardError;
  EXPECT_FALSE(run.ReportsMemoryError()) << run.standardError;
}

TEST(AudioFaultTest, NoSoundFontPlaysSilentlyWithOneLine) {
  GameCopy game;
  // The control run: unless the same recording holds sound with a SoundFont, the silence checked
  // below would prove nothing. The file name is relative to Root(), where Launch starts the
  // program.
  const Outcome heard = game.Play("", 120, {"--audio-out", "heard.wav"});
  ASSERT_EQ(heard.status, 0) << heard.standardError;
  ASSERT_FALSE(OnlySilence(game.Root() / "heard.wav")) << "the opening's song is heard with a SoundFont";

  // The variable is set in the launched process alone, so the control run and other tests keep
  // their own SoundFont.
  const Outcome run =
      game.Play(ToFirstLine(), kFirstLineRun, {"--audio-out", "silent.wav"}, {"LIRAE_SOUNDFONT=/nonexistent/none.sf2"});
  ExpectCleanRun(run);
  EXPECT_EQ(CountOf(run.standardError, "lirae: music is silent: "), 1) << run.standardError;
  EXPECT_EQ(CountOf(run.standardError, "/nonexistent/none.sf2"), 1) << "names what it looked for";
  EXPECT_TRUE(OnlySilence(game.Root() / "silent.wav"));
  EXPECT_EQ(run.At(kFirstLineRun).state, GameApp::GameRun);
}

TEST(AudioFaultTest, RealHostWithoutAnAudioDevicePlaysSilentlyWithOneLine) {
  GameCopy game;
  constexpr int kSteps = 200;
  const Outcome run =
      game.Launch({"--game", "game", "--fps", "0", "--frames", std::to_string(kSteps), "--trace", "trace.jsonl"},
                  {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=nosuchdriver"});
  ExpectCleanRun(run);
  EXPECT_EQ(CountOf(run.standardError, "lirae: music is silent: the audio device cannot be opened"), 1)
      << run.standardError;
  ASSERT_EQ(run.trace.size(), static_cast<size_t>(kSteps));
  EXPECT_EQ(run.trace.back().state, GameApp::OpeningRun) << "the opening plays on";
}

// The first line of the game, shown with whatever fonts the environment
// leaves; the plain run's frame is made once.
class FontFaultTest : public ::testing::Test {
 protected:
  // Runs once before the suite's first test. If the run fails, plain_ stays an empty frame and
  // SetUp then fails each test, rather than letting it compare against nothing. The 700 in the
  // screenshot argument has to match kFirstLineRun, the last step played.
  static void SetUpTestSuite() {
    plain_ = new e2e::Frame;
    GameCopy game;
    const Outcome run = game.Play(ToFirstLine(), kFirstLineRun, {"--screenshot", "700:plain.png"});
    if (run.status == 0) e2e::ReadPng((game.Root() / "plain.png").string(), plain_);
  }
  static void TearDownTestSuite() {
    delete plain_;
    plain_ = nullptr;
  }

  void SetUp() override {
    ASSERT_FALSE(plain_->pixels.empty());
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // program is started with it.
    std::ofstream(game_.Root() / "empty.conf") << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  }

  // Plays to the first line with the environment; returns that frame.
  e2e::Frame FirstLine(const std::vector<std::string>& environment, Outcome* run) {
    *run = game_.Play(ToFirstLine(), kFirstLineRun, {"--screenshot", "700:shot.png"}, environment);
    ExpectCleanRun(*run);
    EXPECT_EQ(run->At(kFirstLineRun).state, GameApp::GameRun);
    EXPECT_EQ(run->At(kFirstLineRun).messageState, Waiting) << "the line was typed out";
    e2e::Frame frame;
    EXPECT_TRUE(e2e::ReadPng((game_.Root() / "shot.png").string(), &frame));
    return frame;
  }

  // fontconfig without a single font, and no font named by the engine's own variable.
  std::vector<std::string> NoFonts() const {
    // LIRAE_FONT is set to nothing rather than left out, which overrides a value inherited from
    // the tester's environment. It has to stay the last entry: FontWithoutHangulDrawsWhatItHas
    // appends a path to it.
    return {"FONTCONFIG_FILE=" + (game_.Root() / "empty.conf").string(), "LIRAE_FONT="};
  }

  // Rows [top, bottom) of two frames are the same.
  static bool SameRows(const e2e::Frame& a, const e2e::Frame& b, int top, int bottom) {
    // Frames of different sizes count as different, which also keeps both ranges inside their
    // pixels. An EXPECT_FALSE on this result therefore means little unless another check shows
    // that the sizes agree.
    if (a.width != b.width || a.height != b.height || bottom > a.height) return false;
    // Pixels are stored row by row, so a row starts at its number times the width: in a frame 640
    // wide, row 364 would start at pixel 232960.
    const auto from = a.pixels.begin() + static_cast<long>(top) * a.width;
    const auto to = a.pixels.begin() + static_cast<long>(bottom) * a.width;
    return std::equal(from, to, b.pixels.begin() + static_cast<long>(top) * b.width);
  }

  static e2e::Frame* plain_;
  GameCopy game_;
};

e2e::Frame* FontFaultTest::plain_ = nullptr;

TEST_F(FontFaultTest, NoFontAtAllSkipsTextWithOneLine) {
  Outcome run;
  const e2e::Frame frame = FirstLine(NoFonts(), &run);
  EXPECT_EQ(CountOf(run.standardError, "lirae: no usable font found; text will not be drawn"), 1) << run.standardError;
  EXPECT_TRUE(SameRows(frame, *plain_, 0, kWindowTop)) << "everything but the text is drawn";
  EXPECT_FALSE(SameRows(frame, *plain_, kWindowTop, frame.height)) << "the text is not";
}

// How many pixels differ between two frames of one size.
int Differing(const e2e::Frame& a, const e2e::Frame& b) {
  int count = 0;
  for (size_t i = 0; i < std::min(a.pixels.size(), b.pixels.size()); ++i) count += a.pixels[i] != b.pixels[i];
  return count;
}

// A machine whose fontconfig knows only these font files.
std::vector<std::string> OnlyFonts(const fs::path& root, const std::vector<std::string>& files) {
  const fs::path folder = root / "fonts";
  fs::create_directories(folder);
  for (const std::string& file : files) fs::create_symlink(file, folder / fs::path(file).filename());
  const fs::path conf = root / "only.conf";
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << folder.string() << "</dir><cachedir>"
                      << (root / "font-cache").string() << "</cachedir></fontconfig>\n";
  return {"FONTCONFIG_FILE=" + conf.string(), "LIRAE_FONT="};
}

constexpr const char* kLatinOnly = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kLatinOnlyMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kKoreanMono = "/usr/share/fonts/truetype/nanum/NanumGothicCodingBold.ttf";
constexpr const char* kNoHangulLine =
    "lirae: no installed font has Hangul; Korean text will not be drawn (fonts-nanum has one; LIRAE_FONT may "
    "name one)\n";

// The first line is Korean with a few punctuation marks: without a font
// that has Hangul only the marks are drawn, and one line says why; a named
// font without Hangul takes its Korean from any installed font that has it.
TEST_F(FontFaultTest, KoreanComesFromAnyFontWithHangulOrOneLineSaysThereIsNone) {
  for (const char* file : {kLatinOnly, kLatinOnlyMono, kKoreanMono}) {
    if (!fs::exists(file)) GTEST_SKIP() << file << " is not installed";
  }
  Outcome bare;
  const e2e::Frame noText = FirstLine(NoFonts(), &bare);
  const int plainInk = Differing(*plain_, noText);
  const std::string namedLatin = std::string("LIRAE_FONT=") + kLatinOnlyMono;
  struct Case {
    const char* what;
    std::vector<std::string> environment;
    bool koreanDrawn;
  } const cases[] = {
      {"only DejaVu installed", OnlyFonts(game_.Root() / "dejavu", {kLatinOnly, kLatinOnlyMono}), false},
      {"DejaVu named, no font installed", {NoFonts()[0], namedLatin}, false},
      {"DejaVu named, NanumGothicCoding installed",
       {OnlyFonts(game_.Root() / "nanum", {kLatinOnlyMono, kKoreanMono})[0], namedLatin},
       true},
  };
  for (const Case& c : cases) {
    Outcome run;
    const e2e::Frame frame = FirstLine(c.environment, &run);
    EXPECT_EQ(run.standardError, c.koreanDrawn ? "" : kNoHangulLine) << c.what;
    EXPECT_TRUE(SameRows(frame, *plain_, 0, kWindowTop)) << c.what;
    const int ink = Differing(frame, noText);
    EXPECT_GT(ink, 0) << c.what << ": the marks are drawn";
    if (c.koreanDrawn) {
      EXPECT_GT(ink, plainInk / 2) << c.what;
    } else {
      EXPECT_LT(ink, plainInk / 10) << c.what << ": only the marks are drawn";
    }
  }
}

TEST_F(FontFaultTest, UnreadableFontFileFallsBackToTheKoreanFont) {
  const fs::path broken = game_.Root() / "broken.ttf";
  std::ofstream(broken) << "not a font";
  Outcome run;
  // Fontconfig is left as it is here, so the usual Korean font can still be found and the whole
  // frame has to equal the plain one.
  const e2e::Frame frame = FirstLine({"LIRAE_FONT=" + broken.string()}, &run);
  EXPECT_EQ(CountOf(run.standardError, "lirae: cannot use font file " + broken.string()), 1) << run.standardError;
  EXPECT_TRUE(frame.pixels == plain_->pixels);
}

}  // namespace
}  // namespace faults_test
