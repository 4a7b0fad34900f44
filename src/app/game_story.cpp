/*
 * Stands between the game and the layers drawn over it. In a step, BeforeStep shows the layers the
 * keys and carries out what they asked, HandOnFrame tells them the events the finished frame shows
 * and lets them draw on it, and AfterStep closes the round. Starting, restoring and leaving are
 * only noted when asked and run at that one point in BeforeStep; other requests act on the game at
 * once. Scene and choice events are found by comparing the game's counters with those last noted.
 */
#include "app/game_story.h"

#include <algorithm>
#include <bitset>

#include "app/game_app.h"
#include "music/music_player.h"
#include "platform/dmusic.h"
#include "render/frame_pixels.h"
#include "render/render_device.h"
#include "script/scene_scan.h"
#include "script/snapshots.h"
#include "script/warp_search.h"
#include "settings/game_settings.h"
#include "shell/globals.h"
#include "shell/key_state.h"

namespace {

// The step's keys as the key state has them, and the wheel's notches.
class StepKeys : public StoryKeys {
 public:
  explicit StepKeys(int wheel) : wheel_(wheel) {}
  bool Held(int key) const override { return InRange(key) && g_keyState.held[key] != 0; }
  bool Pressed(int key) const override {
    return InRange(key) && (g_keyState.pressed[key] != 0 || layerPresses_.test(static_cast<size_t>(key)));
  }
  // The layers' own press goes first, leaving the game's pending.
  bool Take(int key) override {
    if (!Pressed(key)) return false;
    // A key pressed both by the player and by a layer answers two Takes: the first uses up the
    // layers' press, the second the key state's.
    if (layerPresses_.test(static_cast<size_t>(key))) {
      layerPresses_.reset(static_cast<size_t>(key));
    } else {
      g_keyState.pressed[key] = 0;
    }
    return true;
  }
  // Kept here, never in the key state: it ends with this step's keys.
  void PressForLayers(int key) override {
    if (InRange(key)) layerPresses_.set(static_cast<size_t>(key));
  }
  POINT Mouse() const override { return POINT{g_mouseX, g_mouseY}; }
  int Wheel() const override { return wheel_; }

 private:
  // Numbers outside 0 to 255 read as neither held nor pressed, so Take refuses them and
  // PressForLayers ignores them; without this the bitset would throw.
  static bool InRange(int key) { return key >= 0 && key < 256; }
  int wheel_;
  std::bitset<256> layerPresses_;
};

}  // namespace

void GameStory::Attach(StoryLayer& layer) { layers_.push_back(&layer); }

// A layer that was attached twice loses both entries, and one that was not attached changes
// nothing.
void GameStory::Detach(StoryLayer& layer) {
  layers_.erase(std::remove(layers_.begin(), layers_.end(), &layer), layers_.end());
}

template <class Call>
void GameStory::Tell(Call call) {
  // Walks a copy of the list, so a layer may attach or detach from inside the call. One detached
  // midway is still called in this round and must live until it ends; one attached midway waits
  // for the next.
  for (StoryLayer* layer : std::vector<StoryLayer*>(layers_)) call(*layer);
}

// ---- Where the story stands -------------------------------------------------------

bool GameStory::InStory() const { return app_.state == GameApp::GameRun && app_.gameScreen == &app_.game; }

bool GameStory::AtTitle() const { return app_.state == GameApp::TitleRun; }

StoryPlace GameStory::Place() const {
  StoryPlace place;
  if (!InStory()) return place;
  const GameScreen& game = app_.game;
  place.sceneName = game.sceneName;
  // While the game waits, the counter is taken to stand one past the command it waits on: counter
  // 8 with waiting set gives 7. A counter of 0 stays 0.
  place.commandIndex = game.waiting != 0 && game.programCounter > 0 ? game.programCounter - 1 : game.programCounter;
  // The index may equal commandCount at the end of a scene; sourceLine then keeps its default.
  if (place.commandIndex < game.commandCount) place.sourceLine = game.commands[place.commandIndex]->sourceLine;
  const int resting = RestingCommand(game);
  if (resting < 0) return place;
  // RestingCommand gives an index only where the story rests, and whatever rests there without
  // being a Say counts as a choice.
  if (game.commands[resting]->kind != Say) {
    place.rest = StoryRest::Choice;
  } else {
    place.rest = game.messageWindow.state == Waiting ? StoryRest::Waiting : StoryRest::Typing;
  }
  return place;
}

bool GameStory::CanSave() const { return InStory() && RestingCommand(app_.game) >= 0; }

int GameStory::Song() const { return app_.musicPlayer != nullptr ? app_.musicPlayer->PlayingSlot() : -1; }

// Empty unless the story rests on a Say. The text comes from the command, not the window, so it is
// whole even while the line is still being typed.
StoryLine GameStory::Line() const {
  StoryLine line;
  if (!InStory()) return line;
  const GameScreen& game = app_.game;
  const int resting = RestingCommand(game);
  if (resting < 0 || game.commands[resting]->kind != Say) return line;
  line.speaker = game.messageWindow.speaker;
  line.text = static_cast<const SayCommand&>(*game.commands[resting]).text;
  return line;
}

bool GameStory::MessageShown() const { return InStory() && app_.game.messageWindow.visible != 0; }

bool GameStory::Fading() const { return InStory() && app_.game.fader.mode != 0; }

std::string GameStory::SceneDescription() const { return InStory() ? ::SceneDescription(app_.game.sceneName) : ""; }

bool GameStory::Look(StoryLook* out) const {
  if (!InStory()) return false;
  const GameScreen& game = app_.game;
  // The scene is scanned again only when the load counter has moved, so that asking in every frame
  // does not scan it every time.
  if (linesOfLoad_ != game.scenesLoaded) {
    linesOfLoad_ = game.scenesLoaded;
    commandLines_.clear();
    for (SceneCommandLine& line : ScanScene(game.sceneName).commands) commandLines_.push_back(std::move(line.text));
  }
  // With no command run yet (a negative commandRun) the one about to run is shown instead.
  const int index = game.commandRun >= 0 ? game.commandRun : game.programCounter;
  out->now = SnapshotAt(game, index, Song());
  out->sourceLine = index < game.commandCount ? game.commands[index]->sourceLine : 0;
  // The file may have changed since it was loaded: its line then goes unshown.
  const bool sameFile = commandLines_.size() == static_cast<size_t>(game.commandCount);
  out->command = sameFile && index < game.commandCount ? commandLines_[static_cast<size_t>(index)] : "";
  std::copy(std::begin(game.sceneVariables), std::end(game.sceneVariables), out->sceneVariables);
  return true;
}

// ---- What the layers ask ----------------------------------------------------------

void GameStory::FinishLine() {
  // Raised before the test, so a request that changes nothing still counts as a touch.
  touched_ = true;
  if (!InStory() || app_.game.messageWindow.state != Typing) return;
  app_.game.messageWindow.FinishLine();
  // Keeps ApplyPace off the message window in this step; BeforeStep lowers it again at its end.
  finishedNow_ = true;
}

void GameStory::AdvanceLine() {
  touched_ = true;
  if (InStory() && app_.game.messageWindow.state == Waiting) app_.game.messageWindow.RequestAdvance();
}

void GameStory::SetTypingPace(int percent) {
  // The instant value passes through unclamped; any other pace below 1 becomes 1, so that typing
  // still gathers credit and a line reaches its end.
  pace_ = percent == kInstantTypingPace ? kInstantTypingPace : std::max(1, percent);
}

// The leading :: picks the global function; without it the method would call itself.
void GameStory::SetMusicVolume(int percent) { ::SetMusicVolume(percent); }

bool GameStory::TakeSnapshot(GameSnapshot* out) const { return InStory() && TakeGameSnapshot(app_.game, Song(), out); }

std::vector<uint8_t> GameStory::FramePicture(int width, int height) const {
  if (app_.renderDevice == nullptr || app_.renderDevice->backBuffer == nullptr) return {};
  return FramePixels(app_.renderDevice->backBuffer).Thumbnail(width, height);
}

// Keeps a copy for CarryOutRequests. A second snapshot asked for before then replaces the first.
void GameStory::RestoreSnapshot(const GameSnapshot& snapshot) {
  touched_ = true;
  restoreRequest_ = snapshot;
}

void GameStory::StartStory() {
  touched_ = true;
  startRequest_ = true;
}

SceneReload GameStory::ReloadScene(int resumeAt) {
  touched_ = true;
  SceneReload reload;
  GameScreen& game = app_.game;
  if (!InStory() || !game.ReloadScene(resumeAt)) return reload;
  reload.loaded = true;
  reload.variablesRestored = game.programCounter == 0;
  reload.portraits = game.ReloadPictures();
  reload.background = game.backgroundName;
  // Gathered after the reload, so the songs are those of the new commands. Song() may add -1 and a
  // song may come twice; ReloadSongs passes over the numbers of no song.
  std::vector<int> songs = {Song()};
  for (int i = 0; i < game.commandCount; ++i) {
    if (game.commands[i]->kind == MidPlay) songs.push_back(static_cast<const MidPlayCommand&>(*game.commands[i]).song);
  }
  reload.songs = app_.ReloadSongs(songs);
  return reload;
}

std::vector<std::string> GameStory::ReloadGameSettings() {
  touched_ = true;
  std::vector<SettingsProblem> problems;
  // The settings are replaced even when problems were met; the returned lines are how the caller
  // hears of them.
  g_gameSettings = LoadGameSettings(&problems);
  std::vector<std::string> lines;
  for (const SettingsProblem& problem : problems) lines.push_back(problem.Printed());
  return lines;
}

WarpArrival GameStory::WarpTo(const StartPoint& start) {
  touched_ = true;
  WarpPlace place;
  WarpArrival arrival = SearchWarp(start, &place);
  // Only a search that arrived sets the game screen's arrival; a failed one leaves what was there.
  // No scene is started here.
  if (arrival.arrived) app_.game.arrival = std::move(place);
  return arrival;
}

// ---- The title's items and a choice's boxes by the keyboard -------------------------

bool GameStory::TitleShown() const { return AtTitle() && app_.titleScreen == &app_.title; }

// -1 also when a test's screen runs in the title's place, since TitleShown asks for the
// controller's own title screen.
int GameStory::TitleItem() const { return TitleShown() ? app_.title.HighlightedItem() : -1; }

int GameStory::ChoiceBox() const { return ChoiceCount() > 0 ? app_.game.selectionWindow.HighlightedBox() : -1; }

// Zero stands for no open choice, and ChoiceBox, HighlightChoice and Choose all rely on it before
// they touch the window.
int GameStory::ChoiceCount() const {
  const SelectionWindow& window = app_.game.selectionWindow;
  return InStory() && window.closed == 0 ? window.count : 0;
}

void GameStory::HighlightTitleItem(int item) {
  touched_ = true;
  if (TitleShown()) app_.title.HighlightItem(item);
}

void GameStory::HighlightChoice(int box) {
  touched_ = true;
  if (ChoiceCount() > 0) app_.game.selectionWindow.HighlightBox(box);
}

void GameStory::ChooseTitleItem() {
  touched_ = true;
  if (TitleShown()) app_.title.ChooseHighlighted();
}

void GameStory::Choose() {
  touched_ = true;
  if (ChoiceCount() > 0) app_.game.selectionWindow.ChooseHighlighted();
}

// ---- Leaving, as the player's menu asks ----------------------------------------------

void GameStory::LeaveForTitle() { leaveRequest_ = InStory(); }

// The close button's own message: the window asks its question.
void GameStory::AskToQuit() { PostMessageA(app_.window, WM_CLOSE, 0, 0); }

// ---- What the layer tells of itself ----------------------------------------------------

void GameStory::ReportLayerState(const char* screen, int linesBack) {
  layerScreen_ = screen;
  linesBack_ = linesBack;
}

// ---- What a gamepad's buttons do where the game reads keys of its own ---------------

void GameStory::ToggleMessageWindow() {
  if (InStory()) app_.game.messageWindow.visible = app_.game.messageWindow.visible != 0 ? 0 : 1;
}

bool GameStory::CutOpening() {
  ScreenFader& fader = app_.opening.fader;
  // Refused while the fader is already at work, so that a second press does not begin the fade
  // again.
  if (app_.state != GameApp::OpeningRun || app_.openingScreen != &app_.opening || fader.mode != 0) return false;
  fader.SetMode(1);
  return true;
}

// A choice asked for in a step the game stands still goes with its presses.
void GameStory::DropChoosing() {
  app_.title.keyChosen = false;
  app_.game.selectionWindow.keyChosen = false;
}

// ---- The step ---------------------------------------------------------------------

bool GameStory::BeforeStep() {
  StepKeys keys(wheel_);
  // StepKeys has taken the notches, so they count for one step; those that arrive later gather for
  // the next.
  wheel_ = 0;
  bool hold = false;
  // The call stands left of the ||, so every layer is asked even after one has chosen to hold the
  // game.
  Tell([&](StoryLayer& layer) { hold = layer.BeforeStep(keys) || hold; });
  // Requests run whether or not the step is held, so a layer that holds the game can still have a
  // load or a leave carried out.
  CarryOutRequests();
  if (hold) {
    // Presses made while the game stands still must not reach it when it goes on.
    g_keyState.DropPresses();
    DropChoosing();
  } else {
    ApplyPace();
  }
  finishedNow_ = false;
  return hold;
}

// The order matters: a restore asked for in the same step as a start finds the story already
// running, and leaving comes last, so it has the final word over both.
void GameStory::CarryOutRequests() {
  if (startRequest_) {
    // Lowered before the call, so that a new start asked for from inside OnStarted is kept for the
    // next step.
    startRequest_ = false;
    const bool started = app_.StartGameFromTitle();
    Tell([&](StoryLayer& layer) { layer.OnStarted(started); });
  }
  if (restoreRequest_) {
    // Moved out and the request emptied first, so a layer may ask for another restore from
    // OnRestored while this snapshot is still being handed round.
    const GameSnapshot snapshot = std::move(*restoreRequest_);
    restoreRequest_.reset();
    Restore(snapshot);
  }
  if (leaveRequest_) {
    leaveRequest_ = false;
    if (InStory()) app_.LeaveStory();
  }
}

// A snapshot that cannot be rebuilt leaves the title as it is: no new story
// begins from a load that failed.
void GameStory::Restore(const GameSnapshot& snapshot) {
  // Stands when the game is neither at the title nor in the story, or when the title could not
  // start the game screen.
  RestoreResult result = RestoreResult::NotStarted;
  if (AtTitle() && !SnapshotFitsItsScene(snapshot)) {
    result = RestoreResult::NotRebuilt;
  } else {
    if (AtTitle()) app_.StartGameFromTitle();
    if (InStory())
      result = RestoreGameSnapshot(app_.game, snapshot) ? RestoreResult::Restored : RestoreResult::NotRebuilt;
  }
  if (result == RestoreResult::Restored) {
    if (app_.musicPlayer != nullptr) app_.musicPlayer->Switch(snapshot.song);
    // A place rebuilt is no new scene, and its rest is news again.
    restKey_.clear();
    scenesNoted_ = app_.game.scenesLoaded;
  }
  Tell([&](StoryLayer& layer) { layer.OnRestored(snapshot, result); });
}

// The game types kTypingBudget bytes' worth an update; the pace scales them.
void GameStory::ApplyPace() {
  MessageWindow& message = app_.game.messageWindow;
  if (pace_ == 100 || finishedNow_ || !InStory() || message.state != Typing || message.fastForward != 0) return;
  if (pace_ == kInstantTypingPace) return message.FinishLine();
  // Counted in hundredths, with the remainder carried over, so slow paces do not round down to
  // nothing. Were kTypingBudget 3 and the pace 50, the first update would have 150, giving 1 byte
  // and leaving 50; the next would have 200, giving 2 and leaving 0.
  paceCredit_ += kTypingBudget * pace_;
  message.stepBudget = paceCredit_ / 100;
  paceCredit_ %= 100;
}

int GameStory::HandOnFrame(bool frameRepeats) {
  // A repeated frame does not show what a layer changed, so the mark stays up until the game has
  // drawn anew.
  if (!frameRepeats) touched_ = false;
  // The device must exist by now. The events are told before AfterFrame, so a layer already knows
  // of them when it draws on this frame.
  frame_.Begin(*app_.renderDevice, frameRepeats);
  NoteEvents();
  Tell([&](StoryLayer& layer) { layer.AfterFrame(frame_); });
  return frame_.Present();
}

void GameStory::NoteEvents() {
  if (!InStory()) return;
  const GameScreen& game = app_.game;
  if (game.scenesLoaded != scenesNoted_) {
    scenesNoted_ = game.scenesLoaded;
    // The counter is noted and the name copied before the layers are told, because a layer may
    // change the game from inside the call.
    const std::string scene = game.sceneName;
    Tell([&](StoryLayer& layer) { layer.OnSceneBegan(scene); });
  }
  // Counted rather than compared by value, so the same answer given to two choices in a row is
  // still told twice.
  if (game.choicesMade != choicesNoted_) {
    choicesNoted_ = game.choicesMade;
    const int choice = game.variables[kChoiceVariable];
    Tell([&](StoryLayer& layer) { layer.OnChoiceMade(choice); });
  }
  NoteRest();
}

// A line or a choice the story had not rested on just before.
void GameStory::NoteRest() {
  const StoryPlace place = Place();
  if (!place.Resting()) return;
  // Scene "a" at command 12 gives "a 12". While the key stays the same nothing is told, so a line
  // that rests for many frames is news once.
  std::string key = place.sceneName + " " + std::to_string(place.commandIndex);
  if (key == restKey_) return;
  restKey_ = std::move(key);
  if (place.AtChoice()) {
    Tell([&](StoryLayer& layer) { layer.OnChoiceOpened(place); });
    return;
  }
  const StoryLine line = Line();
  Tell([&](StoryLayer& layer) { layer.OnLineRest(place, line); });
}

void GameStory::AfterStep(int step) {
  Tell([&](StoryLayer& layer) { layer.AfterStep(step); });
}

void GameStory::LeftForTitle() {
  Tell([](StoryLayer& layer) { layer.OnLeftForTitle(); });
}

// Without this, a new story whose first rest is the command the last one was left on would pass in
// silence.
void GameStory::Entered() { restKey_.clear(); }

void GameStory::Ending() {
  Tell([](StoryLayer& layer) { layer.OnEnding(); });
}
