/*
 * Runs the player's layer around each step of the game. BeforeStep gives the keys to the open
 * screen, or else to the handlers for the title or the story, and returns true when the game is to
 * wait. AfterFrame then does what needs the finished frame: pending saves, the captured record and
 * the drawing. The story's events feed the rollback, the backlog, the seen lines and the autosave.
 * Loads and steps back only ask for a restore; OnRestored finishes them, from what LoadRecord or
 * GoBackTo noted before asking.
 */
#include "player/player_layer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "base/game_numbers.h"
#include "base/shown_path.h"
#include "platform/services.h"
#include "player/layer_look.h"
#include "player/layer_text.h"
#include "player/screenshot.h"

namespace {

constexpr int kNoticeSteps = 180;
constexpr int kStillStepsForSkip = 300;  // a scene standing this long ends a skip
constexpr size_t kNoticeRows = 2;

// A row of a notice, in the game's font or the larger text.
size_t NoticeBytes() { return static_cast<size_t>((kScreenWidth - 10) / LayerByteWidth()); }

// What the layer says over the frame; "{}" stands for the name or number.
constexpr LayerText kCannotSaveHere{"대사나 선택지에서만 저장할 수 있습니다",
                                    "The story can be saved only at a line or a choice"};
constexpr LayerText kQuickSaved{"빠른 저장을 했습니다", "Quick saved"};
constexpr LayerText kSavedIn{"{}에 저장했습니다", "Saved in {}"};
constexpr LayerText kDeleted{"지웠습니다: {}", "Deleted: {}"};
constexpr LayerText kCannotWrite{"저장하지 못했습니다: {}", "Could not save {}"};
constexpr LayerText kLoaded{"{}에 저장한 곳을 불러왔습니다", "Loaded {}"};
constexpr LayerText kNothingSaved{"{}에 아직 저장된 것이 없습니다", "Nothing saved in {} yet"};
constexpr LayerText kDamaged{"저장 파일이 손상되어 불러올 수 없습니다: {}",
                             "The save file {} is damaged and cannot be loaded"};
constexpr LayerText kNotRebuilt{"저장된 장면을 되살릴 수 없습니다: {}", "The saved scene '{}' cannot be rebuilt"};
constexpr LayerText kSceneGone{"저장된 장면이 이 게임에 없습니다: {}", "The saved scene '{}' is not in this game"};
constexpr LayerText kNothingToContinue{"아직 이어할 곳이 저장되지 않았습니다", "No saved place to continue from yet"};
constexpr LayerText kSkipMark{"넘기기", "SKIP"};
constexpr LayerText kAutoMark{"자동", "AUTO"};

// The screenshot key and self-voicing.
constexpr LayerText kScreenshotSaved{"스크린샷 저장: ", "Screenshot saved: "};
constexpr LayerText kScreenshotFailed{"스크린샷을 저장하지 못했습니다", "The screenshot could not be saved"};
constexpr LayerText kVoicingOn{"음성 읽기 켬", "Self-voicing on"};
constexpr LayerText kVoicingOff{"음성 읽기 끔", "Self-voicing off"};
constexpr LayerText kVoicingMissing{"음성 읽기를 쓸 수 없습니다 (speech-dispatcher 없음)",
                                    "Self-voicing is unavailable (no speech-dispatcher)"};
// The keys the game reads: while any is down after a screen of the layer
// closed, the game waits, so the press that closed it does not act twice.
constexpr int kGameKeys[] = {VK_LBUTTON, VK_RBUTTON, VK_RETURN, VK_SPACE, VK_ESCAPE};
constexpr LayerText kNothingFurtherBack{"더 이전의 대사는 남아 있지 않습니다", "No earlier line is kept"};
constexpr LayerText kLineNotKept{"그 대사로는 더 돌아갈 수 없습니다", "That line is no longer kept to go back to"};

bool GameKeyHeld(const StoryKeys& keys) {
  return std::any_of(std::begin(kGameKeys), std::end(kGameKeys), [&](int key) { return keys.Held(key); });
}

void TakeGameKeys(StoryKeys& keys) {
  for (int key : kGameKeys) keys.Take(key);
}

// The open screen's name in the trace.
const char* ScreenName(PlayerLayer::Mode mode, SaveScreen::Kind slots) {
  switch (mode) {
    case PlayerLayer::Mode::None:
      return "none";
    case PlayerLayer::Mode::Slots:
      return slots == SaveScreen::Kind::Save ? "save" : "load";
    case PlayerLayer::Mode::Backlog:
      return "backlog";
    case PlayerLayer::Mode::Settings:
      return "settings";
    case PlayerLayer::Mode::Menu:
      return "menu";
  }
  return "none";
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
  // Also when no settings were read, so that the story and the layer start from the defaults in
  // settings_.
  ApplySettings();
}

void PlayerLayer::ApplySettings() {
  story_.SetMusicVolume(settings_.musicVolume);
  story_.SetTypingPace(settings_.textSpeed == kInstantTextSpeed ? kInstantTypingPace : settings_.textSpeed);
  const LayerLanguage asked = settings_.language == 1 ? LayerLanguage::Korean : LayerLanguage::English;
  SetLayerLanguage(settings_.language == 0 ? LanguageFromLang(std::getenv("LANG")) : asked);
  SetLargeLayerText(settings_.largeText != 0);
}

// ---- Each step ------------------------------------------------------------------

bool PlayerLayer::BeforeStep(StoryKeys& keys) {
  // Kept for DrawMarks, which runs after the frame and has no keys to ask.
  controlHeld_ = keys.Held(VK_CONTROL);
  if (noticeSteps_ > 0) --noticeSteps_;
  // First, so that the keys it presses reach the handlers below in this same step. Highlighting
  // still tells of the last step, since Navigate comes later.
  pad_.Map(story_, keys, PadPlace{mode_ != Mode::None, navigation_.Highlighting()});
  HandleDesktopKeys(keys);
  if (mode_ != Mode::None) {
    RunScreen(keys);
    return true;
  }
  // A screen that closed, or a restore, leaves the game standing until its keys are up; presses
  // gathered meanwhile are then thrown away. An open screen returns above, so the wait begins only
  // when none shows.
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

// F12 and V, wherever the player is.
void PlayerLayer::HandleDesktopKeys(StoryKeys& keys) {
  if (keys.Take(VK_F12)) TakeScreenshot();
  if (keys.Take('V')) ToggleVoicing();
}

// The frame last shown, as the game drew it: without the layer's marks.
void PlayerLayer::TakeScreenshot() {
  const std::string folder =
      PicturesFolder(std::getenv("XDG_PICTURES_DIR"), std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME"));
  std::string error;
  const std::string name =
      WriteScreenshot(folder, gameName_, std::time(nullptr), story_.FramePicture(kScreenWidth, kScreenHeight), &error);
  if (name.empty()) {
    std::fprintf(stderr, "lirae: screenshot: %s\n", error.c_str());
    return Notice(Said(kScreenshotFailed));
  }
  const std::string said = Said(kScreenshotSaved);
  // The name gets only the bytes the words before it leave, so that the notice stays on one row:
  // with 90 bytes and 20 used, 70.
  Notice(said + FitRow(Utf8ToCp949(name), NoticeBytes() - said.size()));
}

void PlayerLayer::ToggleVoicing() {
  switch (voicing_.Toggle()) {
    case SelfVoicing::Turned::On:
      return Notice(Said(kVoicingOn));
    case SelfVoicing::Turned::Off:
      return Notice(Said(kVoicingOff));
    case SelfVoicing::Turned::Unavailable:
      if (voicing_.FirstRefusal()) std::fprintf(stderr, "lirae: self-voicing: %s\n", voicing_.Problem().c_str());
      return Notice(Said(kVoicingMissing));
  }
}

bool PlayerLayer::HandleTitleKeys(StoryKeys& keys) {
  if (keys.Take(VK_F9)) ContinueNewest();
  if (keys.Take(VK_F3)) OpenSlots(SaveScreen::Kind::Load);
  if (keys.Take(VK_F1)) mode_ = Mode::Settings;
  if (keys.Take(kMenuKey)) OpenMenu(keys.Mouse());
  return mode_ != Mode::None;
}

void PlayerLayer::Navigate(StoryKeys& keys) {
  if (story_.AtTitle()) return navigation_.AtTitle(story_, keys);
  if (story_.Place().AtChoice()) return navigation_.AtChoice(story_, keys);
  // Drops the highlight elsewhere, so that the next choice starts with none and the pad's A first
  // highlights there instead of choosing.
  navigation_.Forget();
}

// True when a screen opened.
bool PlayerLayer::HandleGameKeys(StoryKeys& keys) {
  // Only noted here: AfterFrame writes it, once this step's frame is there to picture.
  if (keys.Take(VK_F5)) quickSavePending_ = true;
  if (keys.Take(VK_F9)) QuickLoad();
  if (keys.Take(VK_TAB)) skipToggled_ = !skipToggled_;
  if (keys.Take('A')) {
    autoMode_ = !autoMode_;
    autoWait_ = 0;
  }
  if (keys.Take(VK_F2)) OpenSave();
  if (keys.Take(VK_F3)) OpenSlots(SaveScreen::Kind::Load);
  if (keys.Take(VK_F1)) mode_ = Mode::Settings;
  const bool wheelUp = keys.Wheel() > 0;
  // One turn of the wheel does one thing: with wheelRollback 0 it opens the backlog, otherwise it
  // steps back below.
  if (keys.Take(VK_PRIOR) || (wheelUp && settings_.wheelRollback == 0)) OpenBacklog();
  if (keys.Take(kMenuKey)) OpenMenu(keys.Mouse());
  // After the loads: a step back asked for in the same step goes last, and wins.
  if (keys.Take(VK_LEFT) || (wheelUp && settings_.wheelRollback != 0)) StepBack();
  return mode_ != Mode::None;
}

// Skip and auto mode act on the line the story rests on.
void PlayerLayer::DriveStory(StoryKeys& keys) {
  const StoryPlace place = story_.Place();
  const bool skipHeld = keys.Held(VK_CONTROL) || skipToggled_;
  // Counts the steps in which skip is on but the story does not rest; a rest or letting go starts
  // it anew. Past 300 only the toggle ends: a held Control goes on skipping.
  stillSteps_ = place.Resting() || !skipHeld ? 0 : stillSteps_ + 1;
  if (place.AtChoice() || stillSteps_ > kStillStepsForSkip) skipToggled_ = false;
  const bool mayPass = restSeenBefore_ || settings_.skipUnseen != 0;
  // An unseen line ends the toggled skip, so it does not start again by itself at the next seen
  // line; a held Control only waits here.
  if (place.AtLine() && skipHeld && !mayPass) skipToggled_ = false;
  if (place.AtLine() && skipHeld && mayPass && story_.MessageShown()) {
    // A line still typing takes two steps: one to finish it, a later one to pass it.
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
  // Two bytes count as one character, so 40 bytes add 50 * 20 = 1000 ms; with autoDelayMs 1000
  // that makes 2000 ms, two seconds of steps. Multiplying before dividing keeps parts of a second.
  const int characters = static_cast<int>(story_.Line().text.size() / 2);
  const int pause = (settings_.autoDelayMs + 50 * characters) * kDefaultStepsPerSecond / 1000;
  if (++autoWait_ < pause) return;
  autoWait_ = 0;
  story_.AdvanceLine();
}

void PlayerLayer::AfterFrame(LayerCanvas& canvas) {
  // Keeps the autosave's snapshot up to date while the story plays; a restore clears restValid_,
  // which stops this until the story rests again.
  if (story_.InStory() && mode_ == Mode::None && restValid_) story_.TakeSnapshot(&rest_.game);
  if (quickSavePending_) {
    quickSavePending_ = false;
    SaveRecord record;
    if (CaptureRecord(&record)) Save(kQuickSaveName, record, Said(kQuickSaved));
  }
  // Taken in the step the save screen opened and kept while it shows; RunSlots writes this copy,
  // not the story's state at the time of the choice.
  if (capturePending_) {
    capturePending_ = false;
    capturedValid_ = CaptureRecord(&captured_);
  }
  DrawScreen(canvas);
  // Last, so that a notice lies over an open screen.
  DrawMarks(canvas);
  story_.ReportLayerState(ScreenName(mode_, slots_.Shown()), rollback_.PlacesBack());
}

// ---- The story's events -----------------------------------------------------------

void PlayerLayer::OnLineRest(const StoryPlace& place, const StoryLine& line) {
  // NoteRest must come first: it gives the rollback the place whose id the backlog keeps, and
  // GoBackTo later finds the line by it. A line reached by stepping back is already in the backlog
  // and is not added again.
  if (NoteRest(place)) backlog_.Add(line, rollback_.NewestId());
  voicing_.OnLine(line);
}

void PlayerLayer::OnChoiceOpened(const StoryPlace& place) {
  navigation_.Forget();
  NoteRest(place);
}

// A new line or choice: the seen lines, the rollback and the scene's
// autosave take note. False when the story rests again where a step back
// took it.
bool PlayerLayer::NoteRest(const StoryPlace& place) {
  // Note is true for a line not seen before, hence the negation; DriveStory reads the result to
  // decide whether skip may pass.
  restSeenBefore_ = !seen_.Note(place.sceneName, place.commandIndex);
  restValid_ = story_.TakeSnapshot(&rest_.game);
  const bool passed = !restValid_ || rollback_.Note(rest_.game);
  // These two lines must stay in this order. The first rest sets only rested_; the second finds it
  // set and makes played_ true. So a place just loaded is not autosaved until the player has gone
  // on from it.
  played_ = played_ || (restValid_ && rested_);
  rested_ = rested_ || restValid_;
  // autosavePending_ stays up when another of these conditions fails, so the scene's autosave is
  // written at a later rest, and only once.
  if (!restValid_ || !store_.OnDisk() || !autosavePending_ || !played_) return passed;
  autosavePending_ = false;
  Stamp(&rest_);
  Save(kAutoSaveName, rest_, "");
  seen_.TakeOthers();
  return passed;
}

void PlayerLayer::OnSceneBegan(const std::string&) { autosavePending_ = true; }

// The rollback and the backlog are the story's: the title begins anew.
void PlayerLayer::OnLeftForTitle() {
  // Before StartAnew, which clears played_: without that flag WriteAutosave writes nothing.
  WriteAutosave();
  StartAnew();
}

void PlayerLayer::StartAnew() {
  rollback_.Clear();
  backlog_.Clear();
  rested_ = false;
  played_ = false;
}

void PlayerLayer::OnEnding() {
  if (story_.InStory()) WriteAutosave();
}

// A load starts the rollback and the backlog from the loaded place; a step
// back keeps what lies before it. Neither writes the autosave.
void PlayerLayer::OnRestored(const GameSnapshot& snapshot, RestoreResult result) {
  // Both notes are taken and cleared whatever the result, so that a failed restore cannot make the
  // next load pass for a step back.
  const int steppedBackTo = std::exchange(stepBackTarget_, -1);
  const std::string file = std::exchange(loadingFile_, "");
  if (result == RestoreResult::NotRebuilt) {
    if (!file.empty()) {
      std::fprintf(stderr, "lirae: save file '%s' cannot be loaded: %s no longer holds the saved place\n",
                   store_.PathOf(file).c_str(), ShownPath(snapshot.sceneName).c_str());
    }
    Notice(SaidWith(kNotRebuilt, snapshot.sceneName));
  }
  if (result != RestoreResult::Restored) return;
  // rest_ still holds the place left behind. Until the story rests again it must neither be
  // refreshed nor autosaved.
  restValid_ = false;
  autosavePending_ = false;
  skipToggled_ = false;
  // The key or click that asked for the restore may still be down and must not act on the restored
  // line.
  waitRelease_ = true;
  if (steppedBackTo >= 0) {
    rollback_.Arrived(steppedBackTo);
    backlog_.DropAfter(steppedBackTo);
    return;
  }
  StartAnew();
  Notice(SaidWith(kLoaded, loadingText_));
}

// ---- Rollback ---------------------------------------------------------------------

// Left, or the wheel turned up when the settings say so: one rest back.
void PlayerLayer::StepBack() {
  const int target = rollback_.BackTarget(story_.Place().Resting());
  if (target < 0) return Notice(Said(kNothingFurtherBack));
  GoBackTo(target);
}

void PlayerLayer::GoBackTo(int place) {
  const GameSnapshot* snapshot = rollback_.Find(place);
  if (snapshot == nullptr) return Notice(Said(kLineNotKept));
  // Noted before the call, so that OnRestored finds it however soon it comes; otherwise it would
  // take the step back for a load and clear the rollback.
  stepBackTarget_ = place;
  story_.RestoreSnapshot(*snapshot);
}

// ---- Saving and loading -----------------------------------------------------------

bool PlayerLayer::CaptureRecord(SaveRecord* record) {
  // Filled aside and moved over only on success, so a refusal leaves the caller's record as it
  // was; the notice is given here, not by callers.
  SaveRecord out;
  if (!story_.TakeSnapshot(&out.game)) {
    Notice(Said(kCannotSaveHere));
    return false;
  }
  Stamp(&out);
  *record = std::move(out);
  return true;
}

void PlayerLayer::StampTime(SaveRecord* record) {
  const std::time_t now = std::time(nullptr);
  record->savedAt = static_cast<int64_t>(now);
  record->savedText = LocalTimeText(now, "%Y-%m-%d %H:%M");
}

// The time, the scene's description and the small picture of the frame.
void PlayerLayer::Stamp(SaveRecord* record) {
  StampTime(record);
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
    Notice(SaidWith(kCannotWrite, name));
    return;
  }
  if (!done.empty()) Notice(done);
}

// True only with a record read. Otherwise the player has been told why, so callers just stop.
bool PlayerLayer::ReadRecord(const std::string& name, SaveRecord* record) {
  std::string problem;
  switch (saves_.Read(name, record, &problem)) {
    case PlayerSaves::Found::Record:
      return true;
    case PlayerSaves::Found::Nothing:
      Notice(SaidWith(kNothingSaved, name));
      return false;
    case PlayerSaves::Found::Damaged:
      std::fprintf(stderr, "lirae: %s\n", problem.c_str());
      Notice(SaidWith(kDamaged, name));
      return false;
  }
  return false;
}

// A save of a scene that is gone leaves the player where they are.
void PlayerLayer::LoadRecord(const std::string& name, const SaveRecord& record) {
  if (!ResolveGamePath(record.game.sceneName)) {
    std::fprintf(stderr, "lirae: save file '%s' cannot be loaded: %s is not in this game\n",
                 store_.PathOf(name).c_str(), ShownPath(record.game.sceneName).c_str());
    Notice(SaidWith(kSceneGone, record.game.sceneName));
    return;
  }
  // Kept for OnRestored, which names the time in its notice and the file if the scene cannot be
  // rebuilt; both must be set before the restore is asked for.
  loadingText_ = record.savedText;
  loadingFile_ = name;
  story_.RestoreSnapshot(record.game);
}

void PlayerLayer::ContinueNewest() {
  std::string name;
  const std::optional<SaveRecord> newest = saves_.Newest(&name);
  if (!newest) {
    Notice(Said(kNothingToContinue));
    return;
  }
  LoadRecord(name, *newest);
}

// The frame last finished is the picture.
void PlayerLayer::WriteAutosave() {
  // Writes nothing after a load with no further play, when played_ is false, or between a restore
  // and the next rest, when restValid_ is.
  if (!restValid_ || !played_ || !store_.OnDisk()) return;
  Stamp(&rest_);
  Save(kAutoSaveName, rest_, "");
}

std::string PlayerLayer::Description(const std::string& sceneName) {
  // SceneDescription takes no name, so sceneName must be the scene the story is in. It is asked
  // again only when the name changes, not at each save.
  if (sceneName != describedScene_) {
    describedScene_ = sceneName;
    description_ = story_.SceneDescription();
  }
  return description_;
}

void PlayerLayer::Notice(const std::string& textCp949) {
  // A new notice replaces the one showing and gets its full 180 steps; none wait in line.
  notice_ = textCp949;
  noticeSteps_ = kNoticeSteps;
}

// ---- The screens ----------------------------------------------------------------

void PlayerLayer::OpenSave() {
  if (story_.CanSave()) return OpenSlots(SaveScreen::Kind::Save);
  Notice(Said(kCannotSaveHere));
}

void PlayerLayer::QuickLoad() {
  SaveRecord record;
  if (ReadRecord(kQuickSaveName, &record)) LoadRecord(kQuickSaveName, record);
}

void PlayerLayer::OpenBacklog() {
  mode_ = Mode::Backlog;
  backlog_.Open();
}

void PlayerLayer::OpenSlots(SaveScreen::Kind kind) {
  mode_ = Mode::Slots;
  if (kind == SaveScreen::Kind::Save) capturePending_ = true;
  slots_.Open(kind, saves_);
}

void PlayerLayer::Close() {
  // Written once on closing rather than at each change, which ApplySettings has already put to
  // use. A failure goes to stderr only, and the settings hold for this run.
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
    case Mode::Menu:
      return RunMenu(keys);
    case Mode::Backlog: {
      const BacklogScreen::Step step = backlog_.Run(keys);
      // The screen closes even if the line is no longer kept; GoBackTo then says so over the
      // story.
      if (step.closed || step.chosenPlace >= 0) Close();
      if (step.chosenPlace >= 0) GoBackTo(step.chosenPlace);
      return;
    }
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

// The screen asked before overwriting or deleting; this carries it out.
void PlayerLayer::RunSlots(StoryKeys& keys) {
  const SaveScreen::Step step = slots_.Run(keys);
  switch (step.action) {
    case SaveScreen::Action::None:
      return;
    case SaveScreen::Action::Close:
      return Close();
    case SaveScreen::Action::Save:
      if (!capturedValid_) return;
      StampTime(&captured_);  // when written, not when the screen opened
      Save(step.file, captured_, SaidWith(kSavedIn, step.name));
      // The screen stays open after a save, so the list must be brought up to date; the same
      // record can go into a second slot.
      return slots_.Refresh();
    case SaveScreen::Action::Delete: {
      std::string error;
      if (!saves_.Remove(step.file, &error)) {
        std::fprintf(stderr, "lirae: %s\n", error.c_str());
        Notice(error);
      } else {
        Notice(SaidWith(kDeleted, step.name));
      }
      return slots_.Refresh();
    }
    case SaveScreen::Action::Load: {
      SaveRecord record;
      if (!ReadRecord(step.file, &record)) return;
      Close();
      return LoadRecord(step.file, record);
    }
  }
}

// ---- The menu -------------------------------------------------------------------

void PlayerLayer::OpenMenu(POINT mouse) {
  mode_ = Mode::Menu;
  menu_.Open(story_.AtTitle(), mouse);
}

void PlayerLayer::RunMenu(StoryKeys& keys) {
  const MenuScreen::Step step = menu_.Run(keys);
  if (step.closed) return Close();
  if (step.chosen) CarryOut(*step.chosen);
}

// An item does what its key does outside the menu, and the menu closes: a
// screen opened from it closes back to the story (or the title).
void PlayerLayer::CarryOut(MenuItem item) {
  // Must come first: it sets mode_ to None and would shut the screen that an item below opens.
  Close();
  switch (item) {
    case MenuItem::Continue:
      return ContinueNewest();
    case MenuItem::Save:
      return OpenSave();
    case MenuItem::Load:
      return OpenSlots(SaveScreen::Kind::Load);
    case MenuItem::Settings:
      mode_ = Mode::Settings;
      return;
    case MenuItem::History:
      return OpenBacklog();
    case MenuItem::QuickSave:
      quickSavePending_ = true;
      return;
    case MenuItem::QuickLoad:
      return QuickLoad();
    case MenuItem::Title:
      return story_.LeaveForTitle();
    case MenuItem::Quit:
      return story_.AskToQuit();
  }
}

// ---- Drawing --------------------------------------------------------------------

void PlayerLayer::DrawScreen(LayerCanvas& canvas) const {
  switch (mode_) {
    case Mode::Slots:
      return slots_.Draw(canvas);
    case Mode::Menu:
      return menu_.Draw(canvas);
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
  // A notice too long for one row wraps to a second one, or ends in an ellipsis.
  const std::vector<std::string> rows =
      noticeSteps_ > 0 ? FitRows(notice_, NoticeBytes(), kNoticeRows) : std::vector<std::string>{};
  const int rowHeight = LayerTextHeight() + 4;
  const int noticeBottom = 4 + rowHeight * static_cast<int>(rows.size());
  // With a text height of 16, two rows end at 4 + 20 * 2 = 44 and the marks start at 46; without a
  // notice they keep to 24.
  const int marksTop = std::max(24, noticeBottom + 2);
  if (!rows.empty()) canvas.Shade(RECT{0, 0, kScreenWidth, noticeBottom}, 0);
  if (skipping || automatic) {
    canvas.Shade(RECT{kScreenWidth - 80, marksTop, kScreenWidth, marksTop + LayerTextHeight() + 6}, 80);
  }
  for (size_t i = 0; i < rows.size(); ++i) Write(canvas, 6, 4 + rowHeight * static_cast<int>(i), rows[i], kLayerWhite);
  // One place for both marks: while skipping, auto mode's mark gives way.
  if (skipping || automatic) Write(canvas, 572, marksTop + 3, Said(skipping ? kSkipMark : kAutoMark), kLayerYellow);
}
