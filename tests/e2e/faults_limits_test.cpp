// Data that claims or holds far more than any game needs: a bitmap of ten
// billion pixels, a song track longer than its file, a scene of a million
// lines, a line of 100 MB. Each is refused with its message, or played,
// within the memory of an ordinary run.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/faults_harness.h"
#include "support/bmp_builder.h"
#include "support/midi_builder.h"

namespace faults_test {
namespace {

// What a run may use beyond an ordinary run of the same steps.
constexpr long kSlackKilobytes = 64 * 1024;

// The sanitizers' builds read every byte many times slower; a line of 16 MB
// is still 30000 reads of the line buffer.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kLongLineMegabytes = 16;
#else
constexpr int kLongLineMegabytes = 100;
#endif

// Copying by range keeps zero bytes, which binary files hold and a C string would end at.
std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Measures one run of the untouched game for the whole suite; each test then replaces one data
// file in its own copy and calls Play, which repeats the same steps and holds the peak memory
// against that first run.
class LimitsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    GameCopy game;
    const Outcome ordinary = game.Play(ToFirstLine(), kFirstLineRun);
    ordinaryPeak_ = ordinary.peakKilobytes;
    ordinarySeconds_ = ordinary.seconds;
  }

  // A peak of 0 means nothing was measured, and the limit in Play would then be the slack alone.
  void SetUp() override { ASSERT_GT(ordinaryPeak_, 0); }

  // Call it after the test has written its file. A failed expectation here does not end the test,
  // so the caller still gets the outcome to check.
  Outcome Play(const char* what) {
    const Outcome run = game_.Play(ToFirstLine(), kFirstLineRun);
    std::printf("%s: %.2f s, %ld MB at most (an ordinary run: %.2f s, %ld MB)\n", what, run.seconds,
                run.peakKilobytes / 1024, ordinarySeconds_, ordinaryPeak_ / 1024);
    EXPECT_EQ(run.status, 0) << run.standardError;
    EXPECT_FALSE(run.ReportsMemoryError()) << run.standardError;
    // With an ordinary peak of 40 MB, for example, the run must stay below 104 MB.
    EXPECT_LT(run.peakKilobytes, ordinaryPeak_ + kSlackKilobytes);
    return run;
  }

  static long ordinaryPeak_;
  static double ordinarySeconds_;
  // GoogleTest makes a new fixture object for each test, so a file spoilt in one test never
  // reaches the next.
  GameCopy game_;
};

long LimitsTest::ordinaryPeak_ = 0;
double LimitsTest::ordinarySeconds_ = 0;

TEST_F(LimitsTest, BitmapClaimingTenBillionPixelsIsAMissingPicture) {
  BmpLayout huge;
  // The product, 10,000,000,000, does not fit in 32 bits, where it would wrap to 1,410,065,408;
  // only four bytes of pixels follow.
  huge.width = huge.height = 100000;
  huge.pixelData = {1, 2, 3, 4};
  game_.Write("data/title.bmp", AsText(BuildBmp(huge)));
  const Outcome run = Play("100000 x 100000 bitmap");
  EXPECT_EQ(run.boxes, std::vector<std::string>{"BMP 파일 로드 실패: data\\title.bmp -> OK"});
  EXPECT_EQ(run.At(kFirstLineRun).state, GameApp::GameRun) << "the title still starts the game";
}

TEST_F(LimitsTest, SongTrackLongerThanItsFileIsRefused) {
  TrackBuilder note;
  note.NoteOn(0, 0, 60, 64).NoteOff(96, 0, 60).End();
  Bytes song = Header(0, 1, 96);
  // The claimed length is 16 short of 2^32. The track's data starts at byte 22 (14 of header, 8 of
  // chunk header), and 22 + 0xFFFFFFF0 wraps to 6 in 32 bits, so a sum of that width would seem to
  // fit the file.
  const Bytes track = Chunk("MTrk", note.Body(), 0xFFFFFFF0);
  song.insert(song.end(), track.begin(), track.end());
  game_.Write("midi/m_op.mid", AsText(song));
  const Outcome run = Play("track of 4 GB in a small file");
  EXPECT_EQ(run.boxes, std::vector<std::string>{"DirectMusic: midi\\m_op.mid -> OK"});
  EXPECT_NE(run.standardError.find("lirae: midi\\m_op.mid: a track's length runs past the end of the file"),
            std::string::npos)
      << run.standardError;
  // ASSERT stops at the first wrong step instead of reporting each one after it.
  for (const TraceLine& line : run.trace) ASSERT_EQ(line.state, GameApp::NotStarted) << "step " << line.step;
}

TEST_F(LimitsTest, SceneOfAMillionChoicesIsRefusedAsTooBig) {
  game_.Write("scene/scn001.txt", [](std::ostream& out) {
    out << "##SceneDescriptor\n##initend\n";
    for (int i = 0; i < 1000000; ++i) out << "##selection 2 \\a\\ \\b\\\n";
  });
  const Outcome run = Play("scene of a million choice lines");
  EXPECT_EQ(run.boxes, std::vector<std::string>{"오류: 메모리 부족으로 자료를 읽어들일 수 없습니다. -> OK"});
  // The refused scene leaves the player at the title.
  EXPECT_EQ(run.At(kFirstLineRun).state, GameApp::TitleRun);
}

TEST_F(LimitsTest, SceneWithAMillionNoteLinesPlays) {
  // Read before Write replaces the same file.
  const std::string scene = ReadFileText(game_.File("scene/scn001.txt"));
  // The notes go in after the first line, which stays first in the file.
  const size_t afterHeader = scene.find('\n') + 1;
  game_.Write("scene/scn001.txt", [&scene, afterHeader](std::ostream& out) {
    out << scene.substr(0, afterHeader);
    for (int i = 0; i < 1000000; ++i) out << "a note\n";
    out << scene.substr(afterHeader);
  });
  const Outcome run = Play("scene of a million note lines");
  EXPECT_TRUE(run.boxes.empty()) << run.standardError;
  EXPECT_EQ(run.At(kFirstLineRun).messageState, Waiting) << "its first line is shown";
}

TEST_F(LimitsTest, LineOfAHundredMegabytesIsReadInPieces) {
  game_.Write("scene/scn001.txt", [](std::ostream& out) {
    // The text gets neither a closing backslash nor a newline, so this line runs to the end of the
    // file.
    out << "##SceneDescriptor\n##initend\n##say 100 \\";
    const std::string block(1 << 20, 'a');
    for (int i = 0; i < kLongLineMegabytes; ++i) out << block;
  });
  // The label knows just these two sizes; change it along with kLongLineMegabytes.
  const Outcome run = Play(kLongLineMegabytes == 100 ? "line of 100 MB" : "line of 16 MB");
  EXPECT_TRUE(run.boxes.empty()) << run.standardError;
  EXPECT_EQ(run.At(kFirstLineRun).state, GameApp::GameRun);
  EXPECT_EQ(run.At(kFirstLineRun).commandCount, 2) << "the rest of the line holds no command";
  EXPECT_GE(run.At(kFirstLineRun).messageState, Typing) << "the line's first part is shown";
}

}  // namespace
}  // namespace faults_test
