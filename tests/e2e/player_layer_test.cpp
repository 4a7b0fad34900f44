// The player's layer played end to end on the bundled game: quick save and
// load at a line and at a choice, a slot continued in a new run from the
// title, a damaged save refused, skipping read lines, auto mode, the
// backlog, the menu, rollback, and a run that uses none of it left exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;

// Escape cuts the opening, the title's first item starts the game at step
// 640, the first line (command 6) begins typing at 648 and, hurried by a
// click at 700, waits for the player from about 760.
constexpr const char kToFirstLine[] = "2 key escape\n640 click 550 300\n700 click 300 300\n";
constexpr int kFirstLineCounter = 7;
// Enter every three steps from 660 brings up the first choice at 823.
std::string ToFirstChoice() {
  std::ostringstream script;
  script << "2 key escape\n640 click 550 300\n";
  for (int step = 660; step <= 840; step += 3) script << step << " key return\n";
  return script.str();
}
constexpr int kFirstChoiceCounter = 20;

class PlayerLayerEndToEnd : public e2e::ScratchTest {
 protected:
  e2e::HeadlessRun Play(const std::string& input, int steps, const std::vector<Screenshot>& shots = {},
                        bool keepData = true) {
    std::vector<Screenshot> inRoot;
    for (const Screenshot& shot : shots) inRoot.push_back(Screenshot{shot.step, (root_ / shot.path).string()});
    std::vector<std::string> more = extraArguments_;
    if (keepData) more.insert(more.end(), {"--data-dir", DataDir().string()});
    return e2e::PlayHeadless(LIRAE_SOURCE_DIR "/demo", steps, input, inRoot, more);
  }

  fs::path DataDir() const { return root_ / "data"; }

  // The loudest sample of a 16-bit WAV file the run wrote.
  static int Loudest(const fs::path& wav) {
    const std::string bytes = ReadFileText(wav);
    int loudest = 0;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
      const auto sample =
          static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
      loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    }
    return loudest;
  }

  static int FirstStepWith(const e2e::HeadlessRun& run, const char* field, int value) {
    for (const e2e::TraceLine& line : run.trace) {
      if (line.Int(field, -1) == value) return line.Int("step", 0);
    }
    return 0;
  }

  std::vector<std::string> extraArguments_;

  // The game's own folder under the data directory.
  fs::path GameData() const {
    for (const fs::directory_entry& entry : fs::directory_iterator(DataDir())) {
      if (entry.is_directory()) return entry.path();
    }
    return {};
  }

  static const e2e::TraceLine& At(const e2e::HeadlessRun& run, int step) { return run.trace.at(step - 1); }

  // The game's part of a step's line: without its number and the layer's
  // own fields.
  static std::string Fields(const e2e::HeadlessRun& run, int step) {
    const std::string text = At(run, step).Text();
    const size_t start = text.find("\"state\"");
    return text.substr(start, text.find(",\"layer\"") - start);
  }

  static e2e::Frame Picture(const fs::path& png) {
    e2e::Frame frame;
    EXPECT_TRUE(e2e::ReadPng(png, &frame)) << png;
    return frame;
  }

  // The pictures are the same above the message window's text.
  static bool SameAboveTheText(const e2e::Frame& a, const e2e::Frame& b) {
    const size_t rows = 390 * static_cast<size_t>(a.width);
    return a.pixels.size() == b.pixels.size() &&
           std::equal(a.pixels.begin(), a.pixels.begin() + rows, b.pixels.begin());
  }

  // The place of the story: scene, command and variables.
  static void ExpectSamePlace(const e2e::TraceLine& a, const e2e::TraceLine& b) {
    EXPECT_EQ(a.Int("state", -1), GameApp::GameRun);
    EXPECT_EQ(a.String("scene"), b.String("scene"));
    EXPECT_EQ(a.Int("programCounter", -1), b.Int("programCounter", -2));
    EXPECT_EQ(a.List("variables"), b.List("variables"));
  }
};

TEST_F(PlayerLayerEndToEnd, QuickLoadTypesTheSavedLineAgain) {
  // With and without a data directory: without one the quick save lives in memory.
  for (const bool keepData : {true, false}) {
    SCOPED_TRACE(keepData ? "on disk" : "in memory");
    const std::string input =
        std::string(kToFirstLine) + "760 key f5\n770 click 300 300\n780 click 300 300\n800 key f9\n";
    const e2e::HeadlessRun run = Play(input, 830, {}, keepData);
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.trace.size(), 830u);
    const e2e::TraceLine& saved = At(run, 760);
    EXPECT_EQ(saved.Int("programCounter", -1), kFirstLineCounter);
    EXPECT_EQ(saved.Int("messageState", -1), 12);
    EXPECT_GT(At(run, 799).Int("programCounter", -1), kFirstLineCounter);  // played on
    ExpectSamePlace(At(run, 800), saved);
    EXPECT_EQ(At(run, 801).Int("messageState", -1), 11);  // the line types anew
    EXPECT_EQ(At(run, 801).Int("waiting", -1), 1);
  }
}

TEST_F(PlayerLayerEndToEnd, QuickLoadOpensTheSavedChoiceAgain) {
  const std::string input = ToFirstChoice() + "850 key f5\n860 click 320 190\n890 key f9\n";
  const e2e::HeadlessRun run = Play(input, 900);
  ASSERT_EQ(run.status, 0) << run.errors;
  const e2e::TraceLine& saved = At(run, 850);
  ASSERT_EQ(saved.Int("selectionOpen", -1), 1);
  EXPECT_EQ(saved.Int("programCounter", -1), kFirstChoiceCounter);
  EXPECT_EQ(At(run, 865).List("variables").at(2), 1);  // the second box was chosen
  ExpectSamePlace(At(run, 891), saved);
  EXPECT_EQ(At(run, 891).Int("selectionOpen", -1), 1);
  EXPECT_EQ(At(run, 891).List("variables").at(2), 0);
}

TEST_F(PlayerLayerEndToEnd, ASlotIsContinuedInANewRunFromTheTitle) {
  const e2e::HeadlessRun saving = Play(std::string(kToFirstLine) + "760 key f2\n765 key 3\n770 key escape\n", 780);
  ASSERT_EQ(saving.status, 0) << saving.errors;
  ASSERT_TRUE(fs::exists(GameData() / "slot3.sav"));
  EXPECT_EQ(GameData().filename().string().rfind("demo-", 0), 0u);
  const e2e::TraceLine saved = At(saving, 760);
  // F9 at the title continues from the newest save, and so does the menu's
  // first item there; F3 opens the slots.
  for (const char* keys : {"640 key f9\n", "640 key f10\n645 key return\n", "640 key f3\n645 key 3\n"}) {
    SCOPED_TRACE(keys);
    const e2e::HeadlessRun continued = Play(std::string("2 key escape\n") + keys, 660);
    ASSERT_EQ(continued.status, 0) << continued.errors;
    EXPECT_EQ(At(continued, 639).Int("state", -1), GameApp::TitleRun);
    ExpectSamePlace(continued.trace.back(), saved);
    EXPECT_EQ(continued.trace.back().Int("messageState", -1), 11);
  }
}

// Slot 12 is the third of the second page: saved there, it loads in the
// next run from the title's load screen turned to that page.
TEST_F(PlayerLayerEndToEnd, ASaveOnTheSecondPageLoadsInTheNextRun) {
  const e2e::HeadlessRun saving =
      Play(std::string(kToFirstLine) + "760 key f2\n763 key pagedown\n766 key 3\n770 key escape\n", 780);
  ASSERT_EQ(saving.status, 0) << saving.errors;
  ASSERT_TRUE(fs::exists(GameData() / "slot12.sav"));
  EXPECT_FALSE(fs::exists(GameData() / "slot3.sav"));
  const e2e::HeadlessRun loaded = Play("2 key escape\n640 key f3\n645 key pagedown\n650 key 3\n", 670);
  ASSERT_EQ(loaded.status, 0) << loaded.errors;
  EXPECT_EQ(At(loaded, 649).Int("state", -1), GameApp::TitleRun);
  ExpectSamePlace(loaded.trace.back(), At(saving, 760));
}

TEST_F(PlayerLayerEndToEnd, ADamagedSaveIsRefusedByNameAndTheOthersStillLoad) {
  ASSERT_EQ(Play(std::string(kToFirstLine) + "760 key f2\n765 key 3\n770 key escape\n", 780).status, 0);
  const std::string good = ReadFileText(GameData() / "slot3.sav");
  WriteFileText(GameData() / "slot2.sav", "GIF89a not a save");
  WriteFileText(GameData() / "slot4.sav", good.substr(0, good.size() / 2));
  const e2e::HeadlessRun run = Play("2 key escape\n640 key f3\n645 key 2\n648 key 4\n652 key 3\n", 670);
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string slot2 = (GameData() / "slot2.sav").string();
  const std::string slot4 = (GameData() / "slot4.sav").string();
  EXPECT_NE(run.errors.find("save file '" + slot2 + "' cannot be loaded: not a save file of this engine"),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("save file '" + slot4 + "' cannot be loaded: truncated"), std::string::npos) << run.errors;
  EXPECT_EQ(At(run, 651).Int("state", -1), GameApp::TitleRun);  // nothing loaded, the screen stays
  EXPECT_EQ(run.trace.back().Int("state", -1), GameApp::GameRun);
  EXPECT_EQ(run.trace.back().Int("programCounter", -1), kFirstLineCounter);
  EXPECT_EQ(ReadFileText(GameData() / "slot3.sav"), good);
}

TEST_F(PlayerLayerEndToEnd, SkipPassesReadLinesAndStopsAtTheNextChoice) {
  const std::string holdCtrl = "2 key escape\n640 click 550 300\n650 down ctrl\n";
  // Never read on this machine: Ctrl passes nothing.
  const e2e::HeadlessRun unread = Play(holdCtrl, 800);
  ASSERT_EQ(unread.status, 0) << unread.errors;
  EXPECT_EQ(unread.trace.back().Int("programCounter", -1), kFirstLineCounter);
  // Read once up to the choice, then skipped to it in a new run.
  ASSERT_EQ(Play(ToFirstChoice(), 850).status, 0);
  const e2e::HeadlessRun skipped = Play(holdCtrl, 800);
  ASSERT_EQ(skipped.status, 0) << skipped.errors;
  int opened = 0;
  for (const e2e::TraceLine& line : skipped.trace) {
    if (line.Int("selectionOpen", 0) == 1) {
      opened = line.Int("step", 0);
      break;
    }
  }
  ASSERT_GT(opened, 650);
  EXPECT_LT(opened, 720);  // reading with Enter every three steps took until 823
  EXPECT_EQ(At(skipped, opened).Int("programCounter", -1), kFirstChoiceCounter);
  EXPECT_EQ(skipped.trace.back().Int("selectionOpen", -1), 1);  // and waits there
  EXPECT_EQ(skipped.trace.back().Int("programCounter", -1), kFirstChoiceCounter);
}

TEST_F(PlayerLayerEndToEnd, AutoModeAdvancesALineByItself) {
  const e2e::HeadlessRun run = Play("2 key escape\n640 click 550 300\n650 key a\n", 1300);
  ASSERT_EQ(run.status, 0) << run.errors;
  int typed = 0;
  int advanced = 0;
  for (const e2e::TraceLine& line : run.trace) {
    if (typed == 0 && line.Int("messageState", -1) == 12) typed = line.Int("step", 0);
    if (line.Int("programCounter", -1) > kFirstLineCounter) {
      advanced = line.Int("step", 0);
      break;
    }
  }
  ASSERT_GT(typed, 650);
  EXPECT_GT(advanced, typed + 60);  // a pause of a second and more after the line
  EXPECT_LT(advanced, typed + 400);
}

TEST_F(PlayerLayerEndToEnd, TheBacklogShowsTheLastLinesOnAnOpaquePanel) {
  const std::string input =
      ToFirstChoice() + "850 key pageup\n860 wheelup\n865 wheeldown\n870 wheeldown\n871 wheeldown\n";
  const e2e::HeadlessRun run = Play(input, 880, {{849, "before.png"}, {855, "backlog.png"}, {878, "after.png"}});
  ASSERT_EQ(run.status, 0) << run.errors;
  for (int step = 851; step < 870; ++step) {
    EXPECT_EQ(At(run, step).Text().substr(At(run, step).Text().find("\"state\"")),
              At(run, 850).Text().substr(At(run, 850).Text().find("\"state\"")));  // the game stands still
  }
  e2e::Frame before, backlog, after;
  ASSERT_TRUE(e2e::ReadPng(root_ / "before.png", &before));
  ASSERT_TRUE(e2e::ReadPng(root_ / "backlog.png", &backlog));
  ASSERT_TRUE(e2e::ReadPng(root_ / "after.png", &after));
  // Darkened to under a third everywhere away from the text.
  for (const auto& [x, y] : {std::pair{630, 300}, std::pair{600, 470}, std::pair{5, 300}}) {
    const uint32_t was = before.At(x, y), now = backlog.At(x, y);
    for (int shift : {0, 8, 16}) EXPECT_LE(now >> shift & 0xFF, (was >> shift & 0xFF) / 3 + 1) << x << "," << y;
  }
  // Rows of white text: several lines are listed.
  int rowsWithText = 0;
  for (int row = 0; row < 21; ++row) {
    bool white = false;
    for (int y = 30 + 19 * row; y < 44 + 19 * row && !white; ++y) {
      for (int x = 40; x < 600 && !white; ++x) white = backlog.At(x, y) == 0xFFFFFF;
    }
    rowsWithText += white ? 1 : 0;
  }
  EXPECT_GE(rowsWithText, 4);
  // Opaque: nothing of the frame beneath (the message window, the choice
  // boxes) shows between the rows' letters.
  const size_t others = std::count_if(backlog.pixels.begin(), backlog.pixels.end(), [](uint32_t pixel) {
    return pixel != 0 && pixel != 0xFFFFFF && pixel != 0xFFFF80 && pixel != 0xB0B0B0;
  });
  EXPECT_EQ(others, 0u);
  EXPECT_EQ(after.At(320, 200), before.At(320, 200));  // closed again by the wheel past the end
}

TEST_F(PlayerLayerEndToEnd, TheSettingsFileSetsTheTextSpeedAndTheMusicVolume) {
  const std::string input = "2 key escape\n640 click 550 300\n";
  extraArguments_ = {"--audio-out", (root_ / "usual.wav").string()};
  const e2e::HeadlessRun usual = Play(input, 1400);
  WriteFileText(DataDir() / "settings.ini", "text_speed = 400\nmusic_volume = 0\n");
  extraArguments_ = {"--audio-out", (root_ / "set.wav").string()};
  const e2e::HeadlessRun set = Play(input, 1400);
  ASSERT_EQ(usual.status, 0) << usual.errors;
  ASSERT_EQ(set.status, 0) << set.errors;
  const int begun = FirstStepWith(usual, "messageState", 11);
  ASSERT_EQ(FirstStepWith(set, "messageState", 11), begun);
  const int usualTyped = FirstStepWith(usual, "messageState", 12) - begun;
  const int setTyped = FirstStepWith(set, "messageState", 12) - begun;
  ASSERT_GT(usualTyped, 100);
  EXPECT_LT(setTyped, usualTyped / 3);
  EXPECT_GT(setTyped, usualTyped / 5);
  EXPECT_GT(Loudest(root_ / "usual.wav"), 0);
  EXPECT_EQ(Loudest(root_ / "set.wav"), 0);
}

TEST_F(PlayerLayerEndToEnd, TheInstantTextSpeedShowsALineWholeAsItBegins) {
  fs::create_directories(DataDir());
  WriteFileText(DataDir() / "settings.ini", "text_speed = 0\n");
  const e2e::HeadlessRun run = Play("2 key escape\n640 click 550 300\n", 700);
  ASSERT_EQ(run.status, 0) << run.errors;
  const int begun = FirstStepWith(run, "messageState", 11);
  ASSERT_GT(begun, 640);
  EXPECT_LE(FirstStepWith(run, "messageState", 12) - begun, 2);
  EXPECT_GT(FirstStepWith(run, "messageState", 12), begun);
}

TEST_F(PlayerLayerEndToEnd, TheSettingsScreenChangesAValueAndKeepsIt) {
  // At the title: F1, down to the music volume, Enter (100 wraps to 0), Escape.
  const e2e::HeadlessRun run = Play("2 key escape\n640 key f1\n645 key down\n650 key return\n655 key escape\n", 670);
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string settings = ReadFileText(DataDir() / "settings.ini");
  EXPECT_NE(settings.find("music_volume = 0\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("text_speed = 100\n"), std::string::npos) << settings;
  EXPECT_EQ(run.trace.back().Int("state", -1), GameApp::TitleRun);
}

// Left at the first choice's next line goes back to the choice as it was
// (its picture, the variables before choosing), again to the line before
// it; read on, the choice opens as new and the other box takes the other
// branch. The trace counts the rests back.
TEST_F(PlayerLayerEndToEnd, LeftGoesBackBeforeAChoiceAndTheOtherBoxTakesTheOtherBranch) {
  const std::string input = ToFirstChoice() +
                            "860 click 320 190\n870 move 550 300\n880 key arrowleft\n920 key arrowleft\n"
                            "960 key return\n970 key return\n1000 click 300 300\n1010 click 290 125\n";
  const e2e::HeadlessRun run = Play(input, 1030, {{830, "choice.png"}, {887, "again.png"}});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(At(run, 870).Int("programCounter", -1), 28);  // the second box's branch
  EXPECT_EQ(At(run, 870).List("variables").at(2), 1);
  EXPECT_EQ(At(run, 870).Int("rollback", -1), 0);
  ExpectSamePlace(At(run, 880), At(run, 850));
  EXPECT_EQ(At(run, 880).Int("selectionOpen", -1), 1);
  EXPECT_EQ(At(run, 880).Int("rollback", -1), 1);
  EXPECT_EQ(At(run, 880).String("layer"), "none");
  EXPECT_EQ(Picture(root_ / "choice.png").pixels, Picture(root_ / "again.png").pixels);
  EXPECT_EQ(At(run, 920).Int("programCounter", -1), kFirstChoiceCounter - 1);
  EXPECT_EQ(At(run, 920).Int("rollback", -1), 2);
  EXPECT_EQ(At(run, 1002).Int("selectionOpen", -1), 1);
  EXPECT_EQ(At(run, 1002).Int("rollback", -1), 0) << "read on: the later rests are forgotten";
  EXPECT_EQ(At(run, 1014).Int("programCounter", -1), 24);  // the first box's branch
  EXPECT_EQ(At(run, 1014).List("variables").at(11), 1);
}

// From the next scene's first line back into the scene before: its
// background, its characters and its variables as they were at its line.
TEST_F(PlayerLayerEndToEnd, LeftGoesBackIntoTheSceneBefore) {
  std::string input = ToFirstChoice() + "860 click 320 190\n870 move 550 300\n";
  for (int step = 900; step < 922; step += 3) input += std::to_string(step) + " key return\n";
  input += "928 key arrowleft\n";
  const e2e::HeadlessRun run = Play(input, 945, {{875, "line.png"}, {927, "next.png"}, {940, "back.png"}});
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_EQ(At(run, 927).String("scene"), "scene\\scn003.txt");
  ExpectSamePlace(At(run, 928), At(run, 863));
  EXPECT_EQ(At(run, 928).Int("rollback", -1), 1);
  const e2e::Frame line = Picture(root_ / "line.png");
  EXPECT_FALSE(SameAboveTheText(line, Picture(root_ / "next.png")));
  EXPECT_TRUE(SameAboveTheText(line, Picture(root_ / "back.png")));  // the text types anew
}

// Page Up at the choice, Up to the line before the newest, Return: the
// story goes back there, two rests back (that line, the newest, the choice).
TEST_F(PlayerLayerEndToEnd, ALineChosenInTheBacklogIsGoneBackTo) {
  const e2e::HeadlessRun run = Play(ToFirstChoice() + "850 key pageup\n853 key up\n856 key return\n", 870);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(At(run, 849).String("layer"), "none");
  EXPECT_EQ(At(run, 853).String("layer"), "backlog");
  EXPECT_EQ(At(run, 856).String("layer"), "none");
  EXPECT_EQ(At(run, 857).Int("programCounter", -1), kFirstChoiceCounter - 2);  // the line types anew
  EXPECT_EQ(At(run, 857).Int("messageState", -1), 11);
  EXPECT_EQ(At(run, 857).Int("rollback", -1), 2);
}

// Left where there is nothing to go back to (in the opening, at the title,
// at the story's first line) changes no step of the run: the trace is the
// plain run's, and once the notice is gone, so is the frame.
TEST_F(PlayerLayerEndToEnd, LeftWithNothingToGoBackToLeavesTheRunAsItWas) {
  const e2e::HeadlessRun plain = Play(ToFirstChoice(), 860, {{855, "plain.png"}});
  const std::string lefts = "100 key arrowleft\n645 key arrowleft\n650 key arrowleft\n";
  const e2e::HeadlessRun left = Play(ToFirstChoice() + lefts, 860, {{652, "notice.png"}, {855, "left.png"}});
  ASSERT_EQ(plain.status, 0) << plain.errors;
  ASSERT_EQ(left.status, 0) << left.errors;
  ASSERT_EQ(plain.trace.size(), left.trace.size());
  for (size_t i = 0; i < plain.trace.size(); ++i) ASSERT_EQ(plain.trace[i].Text(), left.trace[i].Text()) << i;
  EXPECT_EQ(ReadFileText(root_ / "plain.png"), ReadFileText(root_ / "left.png"));
  EXPECT_NE(Picture(root_ / "notice.png").At(8, 10), Picture(root_ / "plain.png").At(8, 10)) << "the notice showed";
}

// A run that never touches the layer writes its files but shows and
// traces exactly what a run without a data directory does.
TEST_F(PlayerLayerEndToEnd, ARunThatDoesNotUseTheLayerIsUnchanged) {
  const e2e::HeadlessRun plain = Play(ToFirstChoice(), 860, {{855, "plain.png"}}, false);
  const e2e::HeadlessRun kept = Play(ToFirstChoice(), 860, {{855, "kept.png"}}, true);
  ASSERT_EQ(plain.status, 0) << plain.errors;
  ASSERT_EQ(kept.status, 0) << kept.errors;
  ASSERT_EQ(plain.trace.size(), kept.trace.size());
  for (size_t i = 0; i < plain.trace.size(); ++i) ASSERT_EQ(plain.trace[i].Text(), kept.trace[i].Text()) << i;
  EXPECT_EQ(ReadFileText(root_ / "plain.png"), ReadFileText(root_ / "kept.png"));
  EXPECT_TRUE(fs::exists(GameData() / "auto.sav"));
  EXPECT_TRUE(fs::exists(GameData() / "seen.txt"));
}

// F10 over a line played on: the menu's second item opens the load screen,
// whose slot 3 loads the place saved there. The game stands still while
// the menu or the screen shows.
TEST_F(PlayerLayerEndToEnd, TheMenuWalksToTheLoadScreenAndLoadsASlot) {
  const std::string input = std::string(kToFirstLine) +
                            "760 key f2\n765 key 3\n770 key escape\n780 click 300 300\n800 click 300 300\n"
                            "830 key f10\n835 key down\n840 key return\n845 key 3\n";
  const e2e::HeadlessRun run = Play(input, 860);
  ASSERT_EQ(run.status, 0) << run.errors;
  const e2e::TraceLine saved = At(run, 760);
  ASSERT_GT(At(run, 829).Int("programCounter", -1), kFirstLineCounter);
  for (int step = 831; step < 845; ++step) EXPECT_EQ(Fields(run, step), Fields(run, 830)) << step;
  ExpectSamePlace(run.trace.back(), saved);
  EXPECT_EQ(run.trace.back().Int("messageState", -1), 11);  // the saved line types anew
}

// The menu's 타이틀로 leaves the story as Escape does: the same title from
// the step it was chosen.
TEST_F(PlayerLayerEndToEnd, TheMenusTitleItemLeavesAsEscapeDoes) {
  const e2e::HeadlessRun byEscape = Play(std::string(kToFirstLine) + "785 key escape\n", 900);
  ASSERT_EQ(byEscape.status, 0) << byEscape.errors;
  fs::remove_all(DataDir());
  const e2e::HeadlessRun byMenu =
      Play(std::string(kToFirstLine) + "770 key f10\n775 key end\n780 key up\n785 key return\n", 900);
  ASSERT_EQ(byMenu.status, 0) << byMenu.errors;
  EXPECT_EQ(At(byMenu, 784).Int("state", -1), GameApp::GameRun);
  EXPECT_EQ(At(byMenu, 785).Int("state", -1), GameApp::TitleInit);
  EXPECT_EQ(At(byEscape, 785).Int("state", -1), GameApp::TitleInit);
  for (int step = 786; step <= 900; ++step) ASSERT_EQ(Fields(byMenu, step), Fields(byEscape, step)) << step;
}

// The menu's 끝내기 asks the game's own question, as the close button does:
// Yes ends the run, No leaves the story going on.
TEST_F(PlayerLayerEndToEnd, TheMenusQuitItemAsksTheGamesQuestion) {
  const std::string input = std::string(kToFirstLine) + "770 key f10\n775 key end\n780 key return\n800 click 300 300\n";
  const struct {
    const char* answer;
    bool ends;
  } answers[] = {{"yes", true}, {"no", false}};
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.answer);
    extraArguments_ = {"--answer", answer.answer};
    const e2e::HeadlessRun run = Play(input, 830);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> asked = e2e::MessageBoxes(run.errors);
    ASSERT_EQ(asked.size(), 1u) << run.errors;
    EXPECT_NE(asked[0].find("정말로 끝내시겠습니까?"), std::string::npos) << asked[0];
    if (answer.ends) {
      EXPECT_LE(run.trace.size(), 781u);
    } else {
      ASSERT_EQ(run.trace.size(), 830u);
      EXPECT_GT(run.trace.back().Int("programCounter", -1), kFirstLineCounter) << "the story went on";
    }
  }
}

// The menu opened and closed again (by Escape or by F10) leaves the run
// as it was, shifted by the steps it showed: trace and frames.
TEST_F(PlayerLayerEndToEnd, TheMenuOpenedAndClosedAgainOnlyShiftsTheRun) {
  constexpr int kShown = 11;  // open at 720, closed at 730
  const e2e::HeadlessRun plain = Play(kToFirstLine, 900, {{880, "plain.png"}});
  ASSERT_EQ(plain.status, 0) << plain.errors;
  for (const char* close : {"escape", "f10"}) {
    SCOPED_TRACE(close);
    const std::string input = std::string(kToFirstLine) + "720 key f10\n730 key " + close + "\n";
    const e2e::HeadlessRun menu = Play(input, 900 + kShown, {{880 + kShown, "menu.png"}});
    ASSERT_EQ(menu.status, 0) << menu.errors;
    for (int step = 1; step < 720; ++step) ASSERT_EQ(Fields(menu, step), Fields(plain, step)) << step;
    for (int step = 720; step <= 900; ++step) ASSERT_EQ(Fields(menu, step + kShown), Fields(plain, step)) << step;
    EXPECT_EQ(ReadFileText(root_ / "menu.png"), ReadFileText(root_ / "plain.png"));
  }
}

// A settings file of a 1 MB key and 300,000 lines without '=', written
// with a byte order mark and upper-case keys: a handful of short lines on
// standard error, its good keys taken, the file left as it was.
TEST_F(PlayerLayerEndToEnd, AHostileSettingsFileSaysAFewShortLinesAndKeepsItsGoodKeys) {
  fs::create_directories(DataDir());
  std::string file = "\xEF\xBB\xBFTEXT_SPEED = 0\n" + std::string(1 << 20, 'k') + " = 1\n";
  for (int i = 0; i < 300000; ++i) file += "bad\n";
  WriteFileText(DataDir() / "settings.ini", file);
  const e2e::HeadlessRun run = Play("2 key escape\n640 click 550 300\n", 700);
  ASSERT_EQ(run.status, 0) << run.errors.substr(0, 2000);
  EXPECT_EQ(run.errors, "lirae: settings.ini: line 2: unknown key '" + std::string(40, 'k') +
                            "\xE2\x80\xA6'\n"
                            "lirae: settings.ini: line 3: no '='\nlirae: settings.ini: line 4: no '='\n"
                            "lirae: settings.ini: line 5: no '='\nlirae: settings.ini: line 6: no '='\n"
                            "lirae: settings.ini: 299996 more bad lines past the first 5, not named one by one\n");
  const int begun = FirstStepWith(run, "messageState", 11);
  ASSERT_GT(begun, 640);
  EXPECT_LE(FirstStepWith(run, "messageState", 12) - begun, 2) << "TEXT_SPEED = 0 was taken";
  EXPECT_EQ(ReadFileText(DataDir() / "settings.ini"), file);
}

}  // namespace
