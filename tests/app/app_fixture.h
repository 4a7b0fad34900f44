// Shared set-up for the shell tests: a scratch game directory with six tiny
// songs, a headless host, and screens that record what the controller asks
// of them.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/win_main.h"
#include "platform/ddraw/driver_profile.h"
#include "platform/host.h"
#include "platform/hosts/headless_host.h"
#include "render/render_device.h"
#include "shell/globals.h"
#include "shell/key_state.h"
#include "shell/screen.h"
#include "support/game_path_fixture.h"
#include "support/midi_builder.h"

namespace app_test {

namespace fs = std::filesystem;

class RecordingScreen : public Screen {
 public:
  RecordingScreen(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}

  int Init(RenderDevice&) override {
    Note("Init");
    return initResult;
  }
  ScreenStep Update() override {
    Note("Update");
    escapePressedAtUpdate.push_back(g_keyState.pressed[VK_ESCAPE]);
    mouseXAtUpdate.push_back(g_mouseX);
    if (onUpdate) onUpdate();
    if (updateResults.empty()) return idleResult;
    const ScreenStep result = updateResults.front();
    updateResults.pop_front();
    return result;
  }
  void Release() override { Note("Release"); }
  int Restore(RenderDevice&) override {
    Note("Restore");
    return 0;
  }
  int Draw(RenderDevice& device) override {
    Note("Draw");
    return device.ClearFrame(0xFF102030);
  }
  bool Look(FrameLook* frameLook) const override {
    if (!look) return false;
    frameLook->Add(*look);
    return true;
  }

  int initResult = 0;
  ScreenStep idleResult = ScreenStep::Stay;
  std::deque<ScreenStep> updateResults;
  std::function<void()> onUpdate;
  std::optional<int> look;  // what the next frame shows; none: not told
  std::vector<int> escapePressedAtUpdate;
  std::vector<int> mouseXAtUpdate;

 private:
  void Note(const char* what) { log_->push_back(name_ + "." + what); }

  std::string name_;
  std::vector<std::string>* log_;
};

inline int Count(const std::vector<std::string>& log, const std::string& entry) {
  int count = 0;
  for (const std::string& e : log) count += e == entry;
  return count;
}

// A game directory with its songs, entered for the test and left after.
class ShellTest : public GameDirTest {
 protected:
  void SetUp() override {
    g_driverProfile = DriverProfile{};
    MessageBoxLog().clear();
    ClearMessageQueue();
    g_keyState.Clear();
    GameDirTest::SetUp();
    WriteTinySongs(Root());
    SetCurrentHost(host_.get());
  }
  void TearDown() override {
    ClearMessageQueue();
    SetCurrentHost(nullptr);
    g_driverProfile = DriverProfile{};
    GameDirTest::TearDown();
  }

  // A plain window of the game's size for a controller of the test's own.
  HWND MakeWindow() {
    WNDCLASSEXA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "SHELLTEST";
    RegisterClassExA(&windowClass);
    return CreateWindowExA(0, "SHELLTEST", "", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  }

  // Runs the silenced body, for code that reports on stderr.
  template <class Body>
  auto Quietly(Body body) {
    testing::internal::CaptureStderr();
    auto result = body();
    stderrText_ = testing::internal::GetCapturedStderr();
    return result;
  }

  // A host playing the script and answering Yes/No boxes with answer.
  void UseHost(const char* script, int answer = 0) {
    HeadlessOptions options;
    std::string error;
    ASSERT_TRUE(ParseInputScript(script, &options.events, &error)) << error;
    options.yesNoAnswer = answer;
    host_ = std::make_unique<HeadlessHost>(std::move(options));
    SetCurrentHost(host_.get());
  }

  std::unique_ptr<HeadlessHost> host_ = std::make_unique<HeadlessHost>();
  std::string stderrText_;
};

}  // namespace app_test
