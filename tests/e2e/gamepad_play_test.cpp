// The bundled game played end to end with a gamepad's buttons alone, the
// screenshot key's file against the headless host's own picture of the
// frame, and the pad, F12 and V pressed (and turned off again) leaving the
// run as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;

// A cuts the opening at step 2 and the title runs from 613; from 700, A
// every three steps highlights the first item and starts the story, passes
// each line and, at each choice, highlights its first box and chooses it:
// the story ends at 1013 and the title is back from 1015.
std::string ToTheEnding() {
  std::string script = "2 key pad-a\n";
  for (int step = 700; step <= 1012; step += 3) script += std::to_string(step) + " key pad-a\n";
  return script;
}
// The first line waits for the player from about step 760 on.
constexpr const char kToFirstLine[] = "2 key escape\n640 click 550 300\n700 click 300 300\n";

class GamepadPlay : public e2e::ScratchTest {
 protected:
  void TearDown() override {
    for (const auto& [name, value] : savedEnvironment_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    e2e::ScratchTest::TearDown();
  }

  // Set (or, with nullptr, unset) for the runs of this test.
  void SetEnvironment(const std::string& name, const char* value) {
    const char* old = std::getenv(name.c_str());
    savedEnvironment_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      setenv(name.c_str(), value, 1);
    } else {
      unsetenv(name.c_str());
    }
  }

  static e2e::HeadlessRun Play(const std::string& input, int steps, const std::vector<std::string>& extra = {}) {
    return e2e::PlayHeadless(LIRAE_SOURCE_DIR "/demo", steps, input, {}, extra);
  }

  std::vector<std::string> Shot(int step, const std::string& name) const {
    return {"--screenshot", std::to_string(step) + ":" + (root_ / name).string()};
  }

  // The PNG files in folder.
  static std::vector<fs::path> Pictures(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
      if (entry.path().extension() == ".png") found.push_back(entry.path());
    }
    return found;
  }

  static const e2e::TraceLine& At(const e2e::HeadlessRun& run, int step) { return run.trace.at(step - 1); }

  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment_;
};

TEST_F(GamepadPlay, APadAlonePlaysFromTheOpeningThroughTheChoicesToAnEndingAndQuits) {
  const std::string input = ToTheEnding() + "1100 key pad-up\n1105 key pad-a\n";
  const e2e::HeadlessRun run = Play(input, 1200, {"--answer", "yes"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(At(run, 613).Int("state", -1), GameApp::TitleRun) << "the opening was cut short";

  std::vector<std::string> scenes;
  int choices = 0;
  for (size_t i = 1; i < run.trace.size(); ++i) {
    const e2e::TraceLine& line = run.trace[i];
    if (line.Int("selectionOpen", 0) == 1 && run.trace[i - 1].Int("selectionOpen", 0) == 0) ++choices;
    const std::string scene = line.String("scene");
    if (!scene.empty() && (scenes.empty() || scenes.back() != scene)) scenes.push_back(scene);
  }
  EXPECT_EQ(choices, 3);
  EXPECT_EQ(scenes.size(), 4u);
  EXPECT_EQ(At(run, 1013).Int("state", -1), GameApp::GameRun);
  EXPECT_EQ(At(run, 1015).Int("state", -1), GameApp::TitleRun) << "the story's end is back at the title";

  // Up highlights the quit item and A chooses it; the game asks its question.
  EXPECT_EQ(At(run, 1100).Int("hovered", -2), 3);
  EXPECT_EQ(run.trace.back().Int("state", -1), GameApp::Quit);
  const std::vector<std::string> asked = e2e::MessageBoxes(run.errors);
  ASSERT_EQ(asked.size(), 1u) << run.errors;
  EXPECT_NE(asked[0].find("정말로 끝내시겠습니까? -> Yes"), std::string::npos) << asked[0];
}

// X hides the message window as the game's hide button does, and shows it
// again; no click is left pending to pass the line then.
TEST_F(GamepadPlay, XHidesTheMessageWindowAsItsButtonDoesAndShowsItAgain) {
  const std::string byMouse = std::string(kToFirstLine) + "800 click 574 376\n802 move 300 200\n820 key right\n";
  const std::string byPad = std::string(kToFirstLine) + "800 key pad-x\n802 move 300 200\n820 key pad-x\n";
  std::vector<std::string> shots = Shot(810, "mouse.png");
  const e2e::HeadlessRun mouse = Play(byMouse, 840, shots);
  shots = Shot(810, "pad.png");
  const std::vector<std::string> shown = Shot(830, "shown.png");
  shots.insert(shots.end(), shown.begin(), shown.end());
  const e2e::HeadlessRun pad = Play(byPad, 840, shots);
  ASSERT_EQ(mouse.status, 0) << mouse.errors;
  ASSERT_EQ(pad.status, 0) << pad.errors;
  EXPECT_EQ(ReadFileText(root_ / "pad.png"), ReadFileText(root_ / "mouse.png"));
  EXPECT_NE(ReadFileText(root_ / "shown.png"), ReadFileText(root_ / "pad.png"));
  EXPECT_EQ(At(pad, 840).Int("programCounter", -1), At(pad, 790).Int("programCounter", -2));
  EXPECT_EQ(At(pad, 840).Int("waiting", -1), 1);
}

// The file holds the frame the player saw when pressing: the previous
// step's, as the game drew it.
TEST_F(GamepadPlay, F12WritesTheGamesFrameIntoThePicturesFolder) {
  const std::string input = std::string(kToFirstLine) + "800 key f12\n";
  const fs::path pictures = root_ / "chosen" / "pictures";
  SetEnvironment("XDG_PICTURES_DIR", pictures.c_str());
  const e2e::HeadlessRun run = Play(input, 820, Shot(799, "frame.png"));
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<fs::path> shots = Pictures(pictures);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].filename().string().rfind("demo-20", 0), 0u) << shots[0];
  EXPECT_EQ(ReadFileText(shots[0]), ReadFileText(root_ / "frame.png"));

  // Without the variable or a user-dirs file: ~/Pictures, made for it.
  const fs::path home = root_ / "home";
  fs::create_directories(home);
  SetEnvironment("XDG_PICTURES_DIR", nullptr);
  SetEnvironment("XDG_CONFIG_HOME", nullptr);
  SetEnvironment("HOME", home.c_str());
  ASSERT_EQ(Play(input, 820).status, 0);
  EXPECT_EQ(Pictures(home / "Pictures").size(), 1u);

  // A folder that cannot be made: the run goes on and says why.
  WriteFileText(root_ / "a-file", "");
  SetEnvironment("XDG_PICTURES_DIR", (root_ / "a-file" / "pictures").c_str());
  const e2e::HeadlessRun failed = Play(input, 820);
  EXPECT_EQ(failed.status, 0);
  EXPECT_NE(failed.errors.find("lirae: screenshot: cannot make"), std::string::npos) << failed.errors;
}

// F12, V on and off, the pad's Back twice (V), Y opening the backlog and B
// closing it, Start and B (the menu), and both shoulders twice, at a
// waiting line: the trace is the plain run's but for the screen the layer
// shows, and once the notices are gone so is the frame.
TEST_F(GamepadPlay, ThePadF12AndVUsedAndUndoneLeaveTheRunAsItWas) {
  SetEnvironment("XDG_PICTURES_DIR", (root_ / "pictures").c_str());
  const std::string used = std::string(kToFirstLine) +
                           "800 key f12\n803 key v\n806 key v\n809 key pad-back\n812 key pad-back\n"
                           "815 key pad-y\n820 key pad-b\n825 key pad-start\n830 key pad-b\n"
                           "835 key pad-l\n838 key pad-l\n841 key pad-r\n844 key pad-r\n";
  const e2e::HeadlessRun plain = Play(kToFirstLine, 1100, Shot(1090, "plain.png"));
  const e2e::HeadlessRun layered = Play(used, 1100, Shot(1090, "layered.png"));
  ASSERT_EQ(plain.status, 0) << plain.errors;
  ASSERT_EQ(layered.status, 0) << layered.errors;
  ASSERT_EQ(plain.trace.size(), layered.trace.size());
  const auto game = [](const e2e::TraceLine& line) {
    const std::string text = line.Text();
    return text.substr(0, text.find(",\"layer\""));
  };
  for (size_t i = 0; i < plain.trace.size(); ++i) {
    ASSERT_EQ(game(plain.trace[i]), game(layered.trace[i])) << i;
    EXPECT_EQ(plain.trace[i].Int("rollback", -1), layered.trace[i].Int("rollback", -2)) << i;
  }
  EXPECT_EQ(layered.trace[816].String("layer"), "backlog");
  EXPECT_EQ(layered.trace[826].String("layer"), "menu");
  EXPECT_EQ(layered.trace.back().String("layer"), "none");
  EXPECT_EQ(ReadFileText(root_ / "plain.png"), ReadFileText(root_ / "layered.png"));
}

}  // namespace
