/*
 * Runs the story at most one command per update: while waiting is 0 the command at programCounter
 * is executed, and a result of 1, for a line or a choice, holds the story until the window
 * concerned lets it go. Once the counter reaches commandCount, a game variable decides between
 * leaving, staying and loading the next scene. Init has to come first; it starts at kFirstScene or
 * rebuilds the place of a warp. Draw paints the state those steps left, and Look gathers that
 * state so that frames can be compared.
 */
#include "script/game_screen.h"

#include <algorithm>

#include "base/game_numbers.h"
#include "music/music_player.h"
#include "platform/ddraw.h"
#include "render/render_device.h"
#include "script/scene_file.h"
#include "script/script_texts.h"
#include "script/snapshots.h"
#include "shell/globals.h"
#include "shell/key_state.h"

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000;

}  // namespace

GameScreen::GameScreen() = default;

GameScreen::~GameScreen() { Release(); }

int GameScreen::Init(RenderDevice& newDevice) {
  device = &newDevice;
  waiting = 0;
  initEnded = 0;
  conditionFlag = 0;
  fader.SetColour(newDevice, kOpaqueBlack);
  fader.SetMode(2);
  std::fill(std::begin(variables), std::end(variables), 0);
  std::fill(std::begin(sceneVariables), std::end(sceneVariables), 0);
  if (messageWindow.Init(newDevice) < 0) return E_FAIL;
  if (selectionWindow.Init(newDevice) < 0) return E_FAIL;
  // Moving out of an optional leaves it engaged, hence the reset. It comes before anything can
  // fail, so an arrival is used up even when its place cannot be rebuilt.
  const std::optional<WarpPlace> warp = std::move(arrival);
  arrival.reset();
  if (!warp) return LoadScene(kFirstScene) ? 0 : E_FAIL;
  const GameSnapshot& place = warp->place;
  if (!RestoreGameSnapshot(*this, place)) return E_FAIL;
  std::copy(warp->sceneVariables.begin(), warp->sceneVariables.end(), sceneVariables);
  if (musicPlayer != nullptr) musicPlayer->Switch(place.song);
  // A played game's fade-in is long over anywhere but at its very start.
  if (place.sceneName != kFirstScene || place.commandIndex > 0) fader.SetMode(0);
  return 0;
}

ScreenStep GameScreen::Update() {
  UpdateFadeIn();
  if (waiting == 0) {
    if (programCounter < commandCount) {
      // Taken before the command runs, since a condition may move programCounter.
      commandRun = programCounter;
      waiting = ExecuteCommand();
      // The step follows the execution, so a skip that stopped on ##else or ##endif goes on with
      // the command after it.
      ++programCounter;
    } else if (std::optional<ScreenStep> final = FinishScene()) {
      return *final;
    }
  }
  for (Character* character : characters) {
    if (character != nullptr) character->Update();
  }
  // While a choice is open the message window is not updated, so it cannot set waiting back to 0
  // under the choice.
  if (selectionWindow.closed == 0) {
    if (!PollSelection()) return ScreenStep::Stay;
  } else {
    UpdateMessageWindow();
  }
  if (g_keyState.pressed[VK_ESCAPE] != 0) {
    // Used up here, so that one press does not count again for the next reader of the key.
    g_keyState.pressed[VK_ESCAPE] = 0;
    return ScreenStep::Leave;
  }
  return ScreenStep::Stay;
}

void GameScreen::UpdateFadeIn() {
  if (fader.mode == 0) return;
  // This subtraction alone never reaches 0: 3 becomes 1, while 2 and 1 are left as they are for
  // the fader's own update.
  if (fader.fadeAlpha > 2) fader.fadeAlpha -= 2;
  fader.Update();
  if (fader.fadeAlpha == 0) fader.SetMode(0);
}

// The scene is over: the step to return at once, or nothing when the
// next scene has been loaded and the frame goes on.
std::optional<ScreenStep> GameScreen::FinishScene() {
  const int next = variables[kNextSceneVariable];
  if (next == -1) return ScreenStep::Leave;
  // No next scene is set; waiting is still 0, so the next update asks again.
  if (next == 0) return ScreenStep::Stay;
  const std::string fileName = SceneFileName(next);
  if (!LoadScene(fileName.c_str())) {
    ShowError(fileName.c_str(), kSceneMissingCaption);
    return ScreenStep::Leave;
  }
  // Cleared once the load has succeeded, or a scene that names no successor would load itself
  // again. It precedes the copy, so a reload from the scene's top starts with the 0 as well.
  variables[kNextSceneVariable] = 0;
  std::copy(std::begin(variables), std::end(variables), sceneVariables);
  return std::nullopt;
}

// False while the player has not chosen yet.
bool GameScreen::PollSelection() {
  const int choice = selectionWindow.PollChoice();
  if (choice == -1) {
    waiting = 1;
    return false;
  }
  variables[kChoiceVariable] = choice;
  ++choicesMade;
  // The next update runs the command after ##selection, which can already test the choice in its
  // variable.
  waiting = 0;
  return true;
}

void GameScreen::UpdateMessageWindow() {
  // On -1 the characters stop talking, but the story moves on only if the window is Idle as well.
  if (messageWindow.Update() != -1) return;
  for (Character* character : characters) {
    if (character != nullptr) character->talking = 0;
  }
  if (messageWindow.state == Idle) waiting = 0;
}

// The arrival is left alone, so a warp set before a release still waits for the next Init.
void GameScreen::Release() {
  FreeScene();
  background.Release();
  fader.Release();
  messageWindow.Release();
  // The choice boxes go too: nothing of a game's pictures outlives it.
  selectionWindow.Release();
  DestroyCharacters();
  std::fill(std::begin(variables), std::end(variables), 0);
  waiting = 0;
  initEnded = 0;
  conditionFlag = 0;
  sceneName[0] = '\0';
  backgroundName[0] = '\0';
}

void GameScreen::DestroyCharacters() {
  for (Character*& character : characters) {
    delete character;
    // The slot must become null, because the loops over the characters take a non-null pointer for
    // a living one.
    character = nullptr;
  }
}

int GameScreen::Restore(RenderDevice& newDevice) {
  device = &newDevice;
  background.Restore(newDevice);
  fader.Restore(newDevice);
  messageWindow.Restore(newDevice);
  selectionWindow.Restore(newDevice);
  for (Character* character : characters) {
    if (character != nullptr) character->Restore(newDevice);
  }
  return 0;
}

int GameScreen::Draw(RenderDevice& target) {
  // Hides the setup commands before ##initend. Loading a scene does not reset initEnded, so later
  // scenes are drawn from their first command on.
  if (initEnded == 0) {
    target.ClearFrame(0);
    return 0;
  }
  DrawBackground(target);
  for (Character* character : characters) {
    if (character != nullptr && character->visible == 1) character->Draw(target);
  }
  selectionWindow.Draw(target);
  messageWindow.Draw(target);
  if (target.Begin3D() != nullptr) {
    // Drawn last, so the fade covers the background, the portraits and both windows.
    if (fader.mode != 0) fader.Draw(target);
    target.End3D();
  }
  return 0;
}

// A command run or a scene loaded may bring new pictures, even at the
// addresses of the old ones.
bool GameScreen::Look(FrameLook* look) const {
  if (fader.mode != 0) return false;
  look->Add(initEnded, scenesLoaded, programCounter, commandRun, background.surface);
  for (const Character* character : characters) {
    const int shown = character != nullptr && character->visible == 1 ? 1 : 0;
    // Added for empty and hidden slots too, so the same portrait in another slot gives a different
    // look.
    look->Add(shown);
    if (shown == 1) character->AddLook(look);
  }
  selectionWindow.AddLook(look);
  messageWindow.AddLook(look);
  return true;
}

// The background is copied without its last column, as the game always has.
void GameScreen::DrawBackground(RenderDevice& target) {
  if (background.surface == nullptr) {
    target.ClearFrame(0);
    return;
  }
  // The right edge of a RECT is exclusive: at a width of 640, columns 0 to 638 are copied.
  RECT source{0, 0, g_screenWidth - 1, g_screenHeight};
  target.Blit(0, 0, background.surface, &source, DDBLTFAST_NOCOLORKEY);
}
