#include "player/player_layer.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "base/game_numbers.h"
#include "platform/services.h"
#include "player/layer_look.h"

namespace {

constexpr int kNoticeSteps = 180;
constexpr int kStillStepsForSkip = 300;  // a scene standing this long ends a skip
constexpr size_t kNoticeBytes = 90;
constexpr const char kCannotSaveHere[] = "The story can be saved only at a line or a choice";
// The keys the game reads: while any is down after a screen of the layer
// closed, the game waits, so the press that closed it does not act twice.
constexpr int kGameKeys[] = {VK_LBUTTON, VK_RBUTTON, VK_RETURN, VK_SPACE, VK_ESCAPE};

bool GameKeyHeld(const StoryKeys& keys) {
  return std::any_of(std::begin(kGameKeys), std::end(kGameKeys), [&](int key) { return keys.Held(key); });
}

void TakeGameKeys(StoryKeys& keys) {
  for (int key : kGameKeys) keys.Take(key);
}

std::string LocalTimeText(std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

}  // namespace

PlayerLayer::PlayerLayer(StoryFace& story, PlayerPaths paths)
    : story_(story), store_(std::move(paths)), saves_(store_), seen_(store_) {
  std::string text;
  if (store_.ReadSettings(&text)) {
    std::vector<std::string> notes;
    settings_ = ParseSettings(text, &notes);
    for (const std::string& note : notes) std::fprintf(stderr, "lirae: settings.ini: %s\n", note.c_str());
  }
  ApplySettings();
}

void PlayerLayer::ApplySettings() {
  story_.SetMusicVolume(settings_.musicVolume);
  story_.SetTypingPace(settings_.textSpeed);
}

// ---- Each step ------------------------------------------------------------------

bool PlayerLayer::BeforeStep(StoryKeys& keys) {
  controlHeld_ = keys.Held(VK_CONTROL);
  if (noticeSteps_ > 0) --noticeSteps_;
  if (mode_ != Mode::None) {
    RunScreen(keys);
    return true;
  }
  if (waitRelease_) {
    if (GameKeyHeld(keys)) return true;
    waitRelease_ = false;
    TakeGameKeys(keys);
  }
  Navigate(keys);
  if (story_.AtTitle()) return HandleTitleKeys(keys);
  if (!story_.InStory()) return false;
  if (HandleGameKeys(keys)) return true;
  DriveStory(keys);
  return false;
}

bool PlayerLayer::HandleTitleKeys(StoryKeys& keys) {
  if (keys.Take(VK_F9)) ContinueNewest();
  if (keys.Take(VK_F3)) OpenSlots(SaveScreen::Kind::Load);
  if (keys.Take(VK_F1)) mode_ = Mode::Settings;
  return mode_ != Mode::None;
}

void PlayerLayer::Navigate(StoryKeys& keys) {
  if (story_.AtTitle()) return navigation_.AtTitle(story_, keys);
  if (story_.Place().AtChoice()) return navigation_.AtChoice(story_, keys);
  navigation_.Forget();
}

// True when a screen opened.
bool PlayerLayer::HandleGameKeys(StoryKeys& keys) {
  if (keys.Take(VK_F5)) quickSavePending_ = true;
  if (keys.Take(VK_F9)) {
    SaveRecord record;
    if (ReadRecord(kQuickSaveName, &record)) LoadRecord(record);
  }
  if (keys.Take(VK_TAB)) skipToggled_ = !skipToggled_;
  if (keys.Take('A')) {
    autoMode_ = !autoMode_;
    autoWait_ = 0;
  }
  if (keys.Take(VK_F2)) {
    if (story_.CanSave()) {
      OpenSlots(SaveScreen::Kind::Save);
    } else {
      Notice(kCannotSaveHere);
    }
  }
  if (keys.Take(VK_F3)) OpenSlots(SaveScreen::Kind::Load);
  if (keys.Take(VK_F1)) mode_ = Mode::Settings;
  if (keys.Take(VK_PRIOR) || keys.Wheel() > 0) {
    mode_ = Mode::Backlog;
    backlog_.Open();
  }
  return mode_ != Mode::None;
}

// Skip and auto mode act on the line the story rests on.
void PlayerLayer::DriveStory(StoryKeys& keys) {
  const StoryPlace place = story_.Place();
  const bool skipHeld = keys.Held(VK_CONTROL) || skipToggled_;
  stillSteps_ = place.Resting() || !skipHeld ? 0 : stillSteps_ + 1;
  if (place.AtChoice() || stillSteps_ > kStillStepsForSkip) skipToggled_ = false;
  const bool mayPass = restSeenBefore_ || settings_.skipUnseen != 0;
  if (place.AtLine() && skipHeld && !mayPass) skipToggled_ = false;
  if (place.AtLine() && skipHeld && mayPass && story_.MessageShown()) {
    if (place.rest == StoryRest::Typing) {
      story_.FinishLine();
    } else {
      story_.AdvanceLine();
    }
    return;
  }
  if (!autoMode_ || place.rest != StoryRest::Waiting || !story_.MessageShown()) {
    autoWait_ = 0;
    return;
  }
  const int characters = static_cast<int>(story_.Line().text.size() / 2);
  const int pause = (settings_.autoDelayMs + 50 * characters) * kDefaultStepsPerSecond / 1000;
  if (++autoWait_ < pause) return;
  autoWait_ = 0;
  story_.AdvanceLine();
}

void PlayerLayer::AfterFrame(LayerCanvas& canvas) {
  if (story_.InStory() && mode_ == Mode::None && restValid_) story_.TakeSnapshot(&rest_.game);
  if (quickSavePending_) {
    quickSavePending_ = false;
    SaveRecord record;
    if (CaptureRecord(&record)) Save(kQuickSaveName, record, "Quick saved");
  }
  if (capturePending_) {
    capturePending_ = false;
    capturedValid_ = CaptureRecord(&captured_);
  }
  DrawScreen(canvas);
  DrawMarks(canvas);
}

// ---- The story's events -----------------------------------------------------------

void PlayerLayer::OnLineRest(const StoryPlace& place, const StoryLine& line) {
  backlog_.Add(line);
  NoteRest(place);
}

void PlayerLayer::OnChoiceOpened(const StoryPlace& place) {
  navigation_.Forget();
  NoteRest(place);
}

// A new line or choice: the seen lines and the scene's autosave take note.
void PlayerLayer::NoteRest(const StoryPlace& place) {
  restSeenBefore_ = !seen_.Note(place.sceneName, place.commandIndex);
  restValid_ = story_.TakeSnapshot(&rest_.game);
  if (!restValid_ || !store_.OnDisk() || !autosavePending_) return;
  autosavePending_ = false;
  Stamp(&rest_);
  Save(kAutoSaveName, rest_, "");
  seen_.TakeOthers();
}

void PlayerLayer::OnSceneBegan(const std::string&) { autosavePending_ = true; }

void PlayerLayer::OnLeftForTitle() { WriteAutosave(); }

void PlayerLayer::OnEnding() {
  if (story_.InStory()) WriteAutosave();
}

void PlayerLayer::OnRestored(const GameSnapshot& snapshot, RestoreResult result) {
  if (result == RestoreResult::NotRebuilt) Notice("The saved scene '" + snapshot.sceneName + "' cannot be rebuilt");
  if (result != RestoreResult::Restored) return;
  restValid_ = false;
  autosavePending_ = false;
  skipToggled_ = false;
  waitRelease_ = true;
  Notice("Loaded " + loadingText_);
}

// ---- Saving and loading -----------------------------------------------------------

bool PlayerLayer::CaptureRecord(SaveRecord* record) {
  SaveRecord out;
  if (!story_.TakeSnapshot(&out.game)) {
    Notice(kCannotSaveHere);
    return false;
  }
  Stamp(&out);
  *record = std::move(out);
  return true;
}

// The time, the scene's description and the small picture of the frame.
void PlayerLayer::Stamp(SaveRecord* record) {
  const std::time_t now = std::time(nullptr);
  record->savedAt = static_cast<int64_t>(now);
  record->savedText = LocalTimeText(now);
  record->description = Description(record->game.sceneName);
  record->thumbnail = story_.FramePicture(kThumbnailWidth, kThumbnailHeight);
  const bool pictured = !record->thumbnail.empty();
  record->thumbnailWidth = pictured ? kThumbnailWidth : 0;
  record->thumbnailHeight = pictured ? kThumbnailHeight : 0;
}

void PlayerLayer::Save(const std::string& name, const SaveRecord& record, const std::string& done) {
  std::string error;
  if (!saves_.Write(name, record, &error)) {
    std::fprintf(stderr, "lirae: %s\n", error.c_str());
    Notice(error);
    return;
  }
  if (!done.empty()) Notice(done);
}

bool PlayerLayer::ReadRecord(const std::string& name, SaveRecord* record) {
  std::string problem;
  switch (saves_.Read(name, record, &problem)) {
    case PlayerSaves::Found::Record:
      return true;
    case PlayerSaves::Found::Nothing:
      Notice("Nothing saved in " + name + " yet");
      return false;
    case PlayerSaves::Found::Damaged:
      std::fprintf(stderr, "lirae: %s\n", problem.c_str());
      Notice(problem);
      return false;
  }
  return false;
}

// A save of a scene that is gone leaves the player where they are.
void PlayerLayer::LoadRecord(const SaveRecord& record) {
  if (!ResolveGamePath(record.game.sceneName)) {
    Notice("The saved scene '" + record.game.sceneName + "' is not in this game");
    return;
  }
  loadingText_ = record.savedText;
  story_.RestoreSnapshot(record.game);
}

void PlayerLayer::ContinueNewest() {
  const std::optional<SaveRecord> newest = saves_.Newest();
  if (!newest) {
    Notice("No saved place to continue from yet");
    return;
  }
  LoadRecord(*newest);
}

// The frame last finished is the picture.
void PlayerLayer::WriteAutosave() {
  if (!restValid_ || !store_.OnDisk()) return;
  Stamp(&rest_);
  Save(kAutoSaveName, rest_, "");
}

std::string PlayerLayer::Description(const std::string& sceneName) {
  if (sceneName != describedScene_) {
    describedScene_ = sceneName;
    description_ = story_.SceneDescription();
  }
  return description_;
}

void PlayerLayer::Notice(const std::string& text) {
  notice_ = text;
  noticeSteps_ = kNoticeSteps;
}

// ---- The screens ----------------------------------------------------------------

void PlayerLayer::OpenSlots(SaveScreen::Kind kind) {
  mode_ = Mode::Slots;
  if (kind == SaveScreen::Kind::Save) capturePending_ = true;
  slots_.Open(kind, saves_);
}

void PlayerLayer::Close() {
  if (mode_ == Mode::Settings) {
    std::string error;
    if (!store_.WriteSettings(FormatSettings(settings_), &error)) std::fprintf(stderr, "lirae: %s\n", error.c_str());
  }
  mode_ = Mode::None;
  waitRelease_ = true;
}

void PlayerLayer::RunScreen(StoryKeys& keys) {
  switch (mode_) {
    case Mode::Slots:
      return RunSlots(keys);
    case Mode::Backlog:
      if (!backlog_.Run(keys)) Close();
      return;
    case Mode::Settings: {
      const SettingsScreen::Step step = settingsScreen_.Run(keys, &settings_);
      if (step == SettingsScreen::Step::Changed) ApplySettings();
      if (step == SettingsScreen::Step::Closed) Close();
      return;
    }
    case Mode::None:
      return;
  }
}

void PlayerLayer::RunSlots(StoryKeys& keys) {
  const SaveScreen::Step step = slots_.Run(keys);
  if (step.closed) return Close();
  if (step.slot < 0) return;
  if (slots_.Shown() == SaveScreen::Kind::Save) {
    if (!capturedValid_) return;
    Save(SlotFileName(step.slot), captured_, "Saved in slot " + std::to_string(step.slot + 1));
    slots_.Open(SaveScreen::Kind::Save, saves_);
    return;
  }
  SaveRecord record;
  if (!ReadRecord(SlotFileName(step.slot), &record)) return;
  Close();
  LoadRecord(record);
}

// ---- Drawing --------------------------------------------------------------------

void PlayerLayer::DrawScreen(LayerCanvas& canvas) const {
  switch (mode_) {
    case Mode::Slots:
      return slots_.Draw(canvas);
    case Mode::Backlog:
      return backlog_.Draw(canvas);
    case Mode::Settings:
      return settingsScreen_.Draw(canvas, settings_);
    case Mode::None:
      return;
  }
}

// The notice and the marks of skip and auto mode, only while they are up.
void PlayerLayer::DrawMarks(LayerCanvas& canvas) const {
  const bool skipping = story_.InStory() && (skipToggled_ || controlHeld_);
  const bool automatic = story_.InStory() && autoMode_;
  if (noticeSteps_ > 0) canvas.Shade(RECT{0, 0, kScreenWidth, 22}, 0);
  if (skipping || automatic) canvas.Shade(RECT{kScreenWidth - 80, 24, kScreenWidth, 44}, 80);
  if (noticeSteps_ > 0) canvas.Text(6, 4, CutText(notice_, kNoticeBytes), kLayerWhite);
  if (skipping || automatic) canvas.Text(572, 27, skipping ? "SKIP" : "AUTO", kLayerYellow);
}
