// A game screen on the story fixture: its windows' bitmaps written, the
// first scene made by the test, frames run one Update at a time.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "render/render_device.h"
#include "script/game_screen.h"
#include "script/story_fixture.h"

namespace story_test {

// A scene file: the header line, then the lines given, CR LF ended.
inline std::string Scene(std::initializer_list<std::string> lines) {
  std::string text = "##SceneDescriptor\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class GameTest : public StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    WriteWindowBitmaps();
    game = std::make_unique<GameScreen>();
  }

  void TearDown() override {
    game.reset();  // before the device goes
    StoryTest::TearDown();
  }

  void StartGame(const std::string& firstScene) {
    WriteScene(1, firstScene);
    ASSERT_EQ(game->Init(Device()), 0);
  }

  // Runs n frames; the result of the last.
  ScreenStep Frames(int n) {
    ScreenStep result = ScreenStep::Stay;
    for (int i = 0; i < n; ++i) result = game->Update();
    return result;
  }

  // Runs frames while the script runs on, at most limit; the frames run.
  int RunUntilWaiting(int limit = 1000) {
    int frames = 0;
    while (frames < limit && game->waiting == 0 && game->programCounter < game->commandCount) {
      game->Update();
      ++frames;
    }
    return frames;
  }

  // Brings the spoken line on screen to its end and dismisses it.
  void DismissLine() {
    for (int i = 0; i < 100000 && game->messageWindow.state != Waiting; ++i) game->Update();
    ASSERT_EQ(game->messageWindow.state, Waiting);
    g_keyState.pressed[VK_RETURN] = 1;
    game->Update();
    ASSERT_EQ(game->waiting, 0);
  }

  const std::vector<std::string>& Boxes() const { return host_.boxes; }

  // The game's frame, drawn over a clear to full green, read back.
  Image DrawnFrame() {
    Clear(0x00FF00);
    game->Draw(Device());
    return Frame();
  }

  std::unique_ptr<GameScreen> game;
};

// The game with the portraits and a full-screen background, data\bg.bmp.
class PicturedGameTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    WriteCharacterBitmaps();
    graphics_test::WriteSolidBitmap(std::filesystem::current_path() / "data/bg.bmp", 640, 480, kBackgroundColour);
  }
};

}  // namespace story_test
