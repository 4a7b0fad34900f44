// The bundled game's frames at the opening's busiest moment, the title, a
// spoken line, a choice, the backlog, the player's save screen, its
// question and the settings screen, compared pixel for pixel with the
// reference pictures in tests/e2e/golden/: drawing may get faster, never
// different.
// With LIRAE_UPDATE_GOLDEN=1 the frames of this build become the new
// references instead (see tests/e2e/README.md).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "e2e/e2e_support.h"
#include "platform/services.h"
#include "player/save_file.h"

namespace {

namespace fs = std::filesystem;
using e2e::Frame;
using e2e::TraceLine;

const fs::path kGoldenDir = fs::path(LIRAE_SOURCE_DIR) / "tests" / "e2e" / "golden";

// One captured frame: the step that presents it, its reference picture,
// and the trace field and value that show the step is the moment named.
struct Shot {
  int step;
  const char* file;
  const char* field;
  int value;
};

bool Updating() {
  const char* value = std::getenv("LIRAE_UPDATE_GOLDEN");
  return value != nullptr && std::string(value) == "1";
}

// "N pixels differ, the first at (x, y): 0xRRGGBB, expected 0xRRGGBB".
std::string Differences(const Frame& actual, const Frame& expected) {
  int count = 0;
  std::string first;
  for (size_t i = 0; i < actual.pixels.size(); ++i) {
    if (actual.pixels[i] == expected.pixels[i]) continue;
    if (count++ == 0) {
      char text[96];
      std::snprintf(text, sizeof text, "the first at (%zu, %zu): 0x%06X, expected 0x%06X", i % actual.width,
                    i / actual.width, actual.pixels[i], expected.pixels[i]);
      first = text;
    }
  }
  return count == 0 ? "" : std::to_string(count) + " pixels differ, " + first;
}

// Plays the bundled game with the input (and the further arguments) for
// the steps, then holds each shot's frame against its reference, or makes
// it the reference.
void CheckFrames(int steps, const std::string& input, const std::vector<Shot>& shots,
                 const std::vector<std::string>& more = {}) {
  const fs::path dir = MakeScratchDirectory("lirae-golden");
  ASSERT_FALSE(dir.empty());
  std::vector<Screenshot> captures;
  for (const Shot& shot : shots) captures.push_back(Screenshot{shot.step, (dir / shot.file).string()});
  const e2e::HeadlessRun run = e2e::PlayHeadless(fs::path(LIRAE_SOURCE_DIR) / "demo", steps, input, captures, more);
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_EQ(run.trace.size(), static_cast<size_t>(steps));
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.file);
    const TraceLine& line = run.trace[static_cast<size_t>(shot.step) - 1];
    ASSERT_EQ(line.Int(shot.field, -1), shot.value) << "the step is not the moment named: " << line.Text();
    const fs::path reference = kGoldenDir / shot.file;
    if (Updating()) {
      fs::create_directories(kGoldenDir);
      fs::copy_file(dir / shot.file, reference, fs::copy_options::overwrite_existing);
      continue;
    }
    Frame actual, expected;
    ASSERT_TRUE(e2e::ReadPng(dir / shot.file, &actual));
    ASSERT_TRUE(e2e::ReadPng(reference, &expected)) << "no reference " << reference;
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    const std::string differences = Differences(actual, expected);
    if (differences.empty()) continue;
    // Left in the build folder for a look.
    const fs::path kept = fs::path(LIRAE_BINARY).parent_path() / (std::string("golden-actual-") + shot.file);
    fs::copy_file(dir / shot.file, kept, fs::copy_options::overwrite_existing);
    ADD_FAILURE() << differences << "; this build's frame is " << kept;
  }
  fs::remove_all(dir);
}

// Frame 7,600 of the opening: the second background drifting at scale 1.5
// under the sixth and seventh narration lines, whitened by Escape pressed
// 64 steps before (white alpha 32: at half way the added white would
// saturate nearly every pixel and hide the picture).
TEST(GoldenFrames, OpeningBusiestFrame) {
  CheckFrames(7601, "7537 key escape\n", {{7601, "opening_busiest.png", "frame", 7600}});
}

// Escape cuts the opening; the pointer rests on the title's first item
// while the title's white fade is half way; the first item starts the
// game, whose lines are dismissed by clicks over the first choice box
// until the first choice opens, which then stays open with that box marked.
TEST(GoldenFrames, TitleSpokenLineAndChoice) {
  std::string input = "2 key escape\n700 move 550 300\n800 click 550 300\n";
  for (int step = 820; step <= 1042; step += 3) input += std::to_string(step) + " click 290 125\n";
  CheckFrames(1050, input,
              {{741, "title.png", "hovered", 0},
               {924, "spoken_line.png", "messageState", 12},
               {1050, "choice.png", "selectionOpen", 1}});
}

// The backlog opened by Page Up at that choice: the lines read up to it on
// an opaque panel, the scenes' padding shown as one blank, rows broken at
// word boundaries, the newest line marked.
TEST(GoldenFrames, BacklogAtTheFirstChoice) {
  std::string input = "2 key escape\n700 move 550 300\n800 click 550 300\n";
  for (int step = 820; step <= 1042; step += 3) input += std::to_string(step) + " click 290 125\n";
  input += "1050 key pageup\n";
  CheckFrames(1052, input, {{1052, "backlog.png", "selectionOpen", 1}});
}

// The author's view over a waiting line: warped to scene 3 line 14, F8
// shows the panel (the scene's set-up, its choice and the variable it set
// marked) over the frame, whose game pixels stay as drawn beneath.
TEST(GoldenFrames, AuthorViewOverAWaitingLine) {
  CheckFrames(60, "2 key f8\n5 key return\n", {{60, "author_view.png", "messageState", 12}},
              {"--start", "3:14", "--debug"});
}

// The layer's menu in Korean: over the title (the highlight moved down to
// 불러오기) and over the first line, waiting.
TEST(GoldenFrames, TheMenuOverTheTitleAndTheStory) {
  CheckFrames(720, "2 key escape\n700 key f10\n710 key down\n", {{720, "menu_title.png", "state", 21}});
  CheckFrames(780, "2 key escape\n640 click 550 300\n700 click 300 300\n770 key f10\n",
              {{780, "menu_story.png", "messageState", 12}});
}

// The screenshot key's notice over a waiting line, in Korean: here the
// pictures folder cannot be made (it would lie inside a file), so the
// notice is the same on every machine and at every time.
TEST(GoldenFrames, ScreenshotNoticeInKorean) {
  const fs::path dir = MakeScratchDirectory("lirae-golden-shot");
  ASSERT_FALSE(dir.empty());
  WriteFileText(dir / "a-file", "");
  const char* previous = std::getenv("XDG_PICTURES_DIR");
  const std::string kept = previous != nullptr ? previous : "";
  setenv("XDG_PICTURES_DIR", (dir / "a-file" / "pictures").c_str(), 1);
  CheckFrames(805, "2 key escape\n640 click 550 300\n700 click 300 300\n800 key f12\n",
              {{805, "screenshot_notice.png", "messageState", 12}});
  if (previous != nullptr) {
    setenv("XDG_PICTURES_DIR", kept.c_str(), 1);
  } else {
    unsetenv("XDG_PICTURES_DIR");
  }
  fs::remove_all(dir);
}

// A data directory with the layer in Korean and, in the game's folder,
// slot 1 filled with a fixed time, picture and a description longer than
// two rows, and slot 2 damaged. The folder's name comes from a first run.
fs::path PlayerDataWithSaves() {
  const fs::path data = MakeScratchDirectory("lirae-golden-data");
  const e2e::HeadlessRun first =
      e2e::PlayHeadless(fs::path(LIRAE_SOURCE_DIR) / "demo", 1, "", {}, {"--data-dir", data.string()});
  EXPECT_EQ(first.status, 0) << first.errors;
  fs::path game;
  for (const fs::directory_entry& entry : fs::directory_iterator(data)) {
    if (entry.is_directory()) game = entry.path();
  }
  EXPECT_FALSE(game.empty());
  SaveRecord record;
  record.game.sceneName = "scene\\scn001.txt";
  record.savedAt = 1767323040;
  record.savedText = "2026-01-02 03:04";
  record.description = Utf8ToCp949("첫째 날 오후, 바닷가 마을. 주인공이 십 년 만에 돌아와 옛 친구를 만난다.");
  record.thumbnailWidth = kThumbnailWidth;
  record.thumbnailHeight = kThumbnailHeight;
  for (int y = 0; y < kThumbnailHeight; ++y) {
    for (int x = 0; x < kThumbnailWidth; ++x) {
      record.thumbnail.insert(record.thumbnail.end(), {static_cast<uint8_t>(2 * x), static_cast<uint8_t>(2 * y), 160});
    }
  }
  WriteFileText(game / "slot1.sav", EncodeSave(record));
  WriteFileText(game / "slot2.sav", "GIF89a not a save");
  WriteFileText(data / "settings.ini", "language = 1\n");
  return data;
}

// F2 at the first waiting line shows the first page with slot 1 highlighted;
// Return on it asks before overwriting. F1 at the title shows the settings,
// in the game's font and in the larger text.
TEST(GoldenFrames, TheSaveScreenItsQuestionAndTheSettingsInKorean) {
  const fs::path data = PlayerDataWithSaves();
  const std::vector<std::string> more = {"--data-dir", data.string()};
  CheckFrames(772, "2 key escape\n640 click 550 300\n700 click 300 300\n760 key f2\n766 key return\n",
              {{765, "save_screen.png", "messageState", 12}, {771, "overwrite_question.png", "messageState", 12}},
              more);
  CheckFrames(652, "2 key escape\n640 key f1\n645 key down\n",
              {{651, "settings_screen.png", "state", GameApp::TitleRun}}, more);
  WriteFileText(data / "settings.ini", "language = 1\nlarge_text = 1\n");
  CheckFrames(652, "2 key escape\n640 key f1\n645 key down\n",
              {{651, "settings_screen_large.png", "state", GameApp::TitleRun}}, more);
  fs::remove_all(data);
}

}  // namespace
