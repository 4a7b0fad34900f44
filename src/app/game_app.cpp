#include "app/game_app.h"

#include <algorithm>
#include <new>

#include "app/quit_question.h"
#include "base/game_numbers.h"
#include "music/music_player.h"
#include "render/render_device.h"
#include "shell/globals.h"
#include "shell/key_state.h"

namespace {

constexpr const wchar_t* kSongFiles[kSongCount] = {
    L"midi\\m_op.mid",     L"midi\\m_menu.mid", L"midi\\m_room.mid",
    L"midi\\m_normal.mid", L"midi\\m_ba.mid",   L"midi\\m_ed.mid",
};

}  // namespace

GameApp::~GameApp() { ReleaseDevices(); }

int GameApp::Init(HWND newWindow) {
  window = newWindow;
  // A device left from an earlier call (music set-up failed, state 0) also
  // counts as initialised: making a second one would leak the first.
  if (state != NotStarted || renderDevice) return E_FAIL;
  renderDevice = new (std::nothrow) RenderDevice;
  if (!renderDevice || renderDevice->Create(window) < 0) return E_FAIL;
  musicPlayer = new (std::nothrow) MusicPlayer(window);
  game.musicPlayer = musicPlayer;
  if (!musicPlayer) return 0;
  if (musicPlayer->Init(kSongCount) != 0) return 0;
  for (unsigned song = 0; song < unsigned{kSongCount}; ++song) {
    if (!musicPlayer->Load(kSongFiles[song], song)) return 0;
  }
  // A warp skips the opening and the title.
  state = game.arrival ? GameInit : OpeningInit;
  return 0;
}

std::vector<int> GameApp::ReloadSongs(std::vector<int> songs) {
  std::sort(songs.begin(), songs.end());
  songs.erase(std::unique(songs.begin(), songs.end()), songs.end());
  std::vector<int> reloaded;
  for (const int song : songs) {
    if (musicPlayer == nullptr || song < 0 || song >= kSongCount) continue;
    if (musicPlayer->Reload(kSongFiles[song], static_cast<unsigned>(song))) reloaded.push_back(song);
  }
  return reloaded;
}

int GameApp::Step() {
  g_keyState.Poll();
  if (story.BeforeStep()) {
    if (FrameStands()) {
      story.HandOnFrame(true);
    } else {
      Draw();
    }
    return 1;
  }
  const int result = RunState();
  frameDrawn_ = result == 1 && state != NotStarted && frameDrawn_ && LookUnchanged();
  if (result != 1) return result;
  if (state == NotStarted) return 1;
  if (FrameStands()) {
    story.HandOnFrame(true);
  } else {
    Draw();
  }
  return 1;
}

// The update left all that the screen shows as it was drawn.
bool GameApp::LookUnchanged() {
  Screen* screen = CurrentScreen();
  if (screen == nullptr || !lookKnown_) return false;
  look_.bytes.clear();
  return screen->Look(&look_) && look_.bytes == drawnLook_.bytes;
}

// Drawing the same state again, under the same mouse, would give the same
// frame: the layers mark the one the back buffer holds.
bool GameApp::FrameStands() const {
  return frameDrawn_ && !story.ChangedSinceFrame() && drawnMouse_.x == g_mouseX && drawnMouse_.y == g_mouseY;
}

int GameApp::RunState() {
  switch (state) {
    case OpeningInit:
      return EnterScreen(*openingScreen, kOpeningSong, OpeningRun);
    case OpeningRun:
      if (openingScreen->Update() == ScreenStep::Leave) LeaveScreen(*openingScreen, TitleInit);
      return 1;
    case TitleInit:
      return EnterScreen(*titleScreen, kTitleSong, TitleRun);
    case TitleRun:
      return RunTitle();
    case GameInit:
      return EnterGame();
    case GameRun:
      if (gameScreen->Update() == ScreenStep::Leave) LeaveStory();
      return 1;
    case Quit:
      return 0;
    default:
      return 1;
  }
}

// Presses still pending from the screen before are dropped, so that the
// key that left it does not act again in the new one.
int GameApp::EnterScreen(Screen& screen, int song, GameState nextState) {
  g_keyState.DropPresses();
  if (screen.Init(*renderDevice) < 0) return E_FAIL;
  if (musicPlayer) musicPlayer->Play(song);
  state = nextState;
  return 1;
}

// A game that cannot start has shown its message; entering it again every
// step would repeat the message forever, so the player is back at the title.
int GameApp::EnterGame() {
  g_keyState.DropPresses();
  if (gameScreen->Init(*renderDevice) < 0) {
    gameScreen->Release();
    state = TitleInit;
    return E_FAIL;
  }
  state = GameRun;
  story.Entered();
  return 1;
}

bool GameApp::StartGameFromTitle() {
  if (state != TitleRun) return false;
  LeaveScreen(*titleScreen, GameInit);
  EnterGame();
  return state == GameRun;
}

void GameApp::LeaveStory() {
  story.LeftForTitle();
  LeaveScreen(*gameScreen, TitleInit);
}

int GameApp::RunTitle() {
  const ScreenStep step = titleScreen->Update();
  if (step == ScreenStep::Leave) {
    LeaveScreen(*titleScreen, GameInit);
    return 1;
  }
  if (step != ScreenStep::Quit) return 1;
  if (AskToQuit(window)) {
    LeaveScreen(*titleScreen, Quit);
  }
  return 1;
}

void GameApp::LeaveScreen(Screen& screen, GameState nextState) {
  if (musicPlayer) musicPlayer->Stop();
  screen.Release();
  state = nextState;
}

Screen* GameApp::CurrentScreen() const {
  switch (state) {
    case OpeningRun:
      return openingScreen;
    case TitleRun:
      return titleScreen;
    case GameRun:
      return gameScreen;
    default:
      return nullptr;
  }
}

int GameApp::Draw() {
  drawnLook_.bytes.clear();
  lookKnown_ = false;
  if (Screen* screen = CurrentScreen()) {
    screen->Draw(*renderDevice);
    lookKnown_ = screen->Look(&drawnLook_);
  } else {
    renderDevice->ClearFrame(0);
  }
  frameDrawn_ = true;
  drawnMouse_ = POINT{g_mouseX, g_mouseY};
  return story.HandOnFrame(false) < 0 ? E_FAIL : 0;
}

// The re-created device has none of the screen's images: the current
// screen makes them again.
int GameApp::RestoreDevice(HWND newWindow) {
  window = newWindow;
  frameDrawn_ = false;
  if (!renderDevice) return E_FAIL;
  story.ReleaseFrame();
  renderDevice->ReleaseAll();
  if (renderDevice->Create(window) < 0) return E_FAIL;
  if (Screen* screen = CurrentScreen()) screen->Restore(*renderDevice);
  return 0;
}

// The running screen's images were made with the device about to go, so
// they go first rather than outliving it until the program's very end.
void GameApp::ReleaseDevices() {
  Screen* running = renderDevice ? CurrentScreen() : nullptr;
  if (running) running->Release();
  story.ReleaseFrame();
  delete renderDevice;
  renderDevice = nullptr;
  delete musicPlayer;
  musicPlayer = nullptr;
  game.musicPlayer = nullptr;
}
