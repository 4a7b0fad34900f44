#include "player/player_layer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string_view>

#include "app/game_app.h"
#include "app/globals.h"
#include "app/key_state.h"
#include "music/music_player.h"
#include "platform/dmusic.h"
#include "platform/services.h"
#include "player/frame_pixels.h"
#include "render/render_device.h"
#include "script/game_snapshot.h"
#include "script/scene_file.h"
#include "script/scene_parser.h"

namespace {

constexpr int kSlotCount = 9;
constexpr size_t kBacklogSize = 100;
constexpr int kNoticeSteps = 180;
constexpr int kBacklogRows = 21;
constexpr int kStillStepsForSkip = 300;  // a scene standing this long ends a skip
constexpr int kStepsPerSecond = 60;
constexpr const char kQuickSave[] = "quick.sav";
constexpr const char kAutoSave[] = "auto.sav";
constexpr const char kSeenFile[] = "seen.txt";
// The keys the game reads: while any is down after a screen of the layer
// closed, the game waits, so the press that closed it does not act twice.
constexpr int kGameKeys[] = {VK_LBUTTON, VK_RBUTTON, VK_RETURN, VK_SPACE, VK_ESCAPE};

std::string SlotName(int slot) { return "slot" + std::to_string(slot + 1) + ".sav"; }

bool TakePress(int key) {
  if (g_keyState.pressed[key] == 0) return false;
  g_keyState.pressed[key] = 0;
  return true;
}

bool GameKeyHeld() {
  return std::any_of(std::begin(kGameKeys), std::end(kGameKeys), [](int key) { return g_keyState.held[key] != 0; });
}

// The song playing now, -1 when none.
int PlayingSong(const MusicPlayer* player) {
  if (player == nullptr || player->performance == nullptr || player->segments == nullptr ||
      player->currentSlot >= player->slotCount) {
    return -1;
  }
  IDirectMusicSegment2* segment = player->segments[player->currentSlot];
  if (segment == nullptr || player->performance->IsPlaying(segment, player->segmentState) != S_OK) return -1;
  return static_cast<int>(player->currentSlot);
}

void StartSong(MusicPlayer* player, int song) {
  if (player == nullptr || player->performance == nullptr || player->segments == nullptr) return;
  if (PlayingSong(player) >= 0) player->Stop();
  if (song >= 0 && static_cast<unsigned>(song) < player->slotCount) player->Play(static_cast<unsigned>(song));
}

std::string LocalTimeText(std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// Whole CP949 characters of text that fit in limit bytes.
std::string Cut(const std::string& text, size_t limit) {
  size_t used = 0;
  while (used < text.size()) {
    const size_t width = (static_cast<unsigned char>(text[used]) & 0x80) != 0 ? 2 : 1;
    if (used + width > limit || used + width > text.size()) break;
    used += width;
  }
  return text.substr(0, used);
}

// Rows of at most width bytes, never splitting a character.
void WrapInto(const std::string& text, size_t width, std::vector<std::string>* rows) {
  std::string rest = text;
  while (!rest.empty()) {
    std::string row = Cut(rest, width);
    if (row.empty()) break;
    rest.erase(0, row.size());
    rows->push_back(std::move(row));
  }
}

constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr COLORREF kYellow = 0x0080FFFF;
constexpr COLORREF kGrey = 0x00B0B0B0;

struct SettingRow {
  const char* label;
  int PlayerSettings::*field;
  std::vector<int> choices;
  const char* unit;
};

const std::vector<SettingRow>& SettingRows() {
  static const std::vector<SettingRow> rows = {
      {"Text speed", &PlayerSettings::textSpeed, {50, 100, 150, 200, 400, 800}, "%"},
      {"Music volume", &PlayerSettings::musicVolume, {0, 25, 50, 75, 100}, "%"},
      {"Auto mode pause", &PlayerSettings::autoDelayMs, {500, 1000, 2000, 3000, 5000}, " ms"},
      {"Skip unseen lines", &PlayerSettings::skipUnseen, {0, 1}, ""},
  };
  return rows;
}

// The next choice above value, wrapping to the first.
int NextChoice(const std::vector<int>& choices, int value) {
  for (int choice : choices) {
    if (choice > value) return choice;
  }
  return choices.front();
}

}  // namespace

PlayerLayer::PlayerLayer(GameApp& app, PlayerPaths paths) : app_(app), store_(std::move(paths)) {
  std::string text;
  if (store_.ReadSettings(&text)) {
    std::vector<std::string> notes;
    settings_ = ParseSettings(text, &notes);
    for (const std::string& note : notes) std::fprintf(stderr, "lirae: settings.ini: %s\n", note.c_str());
  }
  ApplySettings();
  ReadSeen();
}

void PlayerLayer::ApplySettings() { SetMusicVolume(settings_.musicVolume); }

bool PlayerLayer::GameRunning() const { return app_.state == GameApp::GameRun && app_.gameScreen == &app_.game; }

void PlayerLayer::OnWindowMessage(UINT message, WPARAM wParam) {
  if (message == WM_MOUSEWHEEL) {
    wheel_ += static_cast<int16_t>(HIWORD(wParam)) / WHEEL_DELTA;
    return;
  }
  if (message != WM_DESTROY) return;
  if (GameRunning()) WriteAutosave();
  WriteSeen();
}

// ---- Each step ------------------------------------------------------------------

bool PlayerLayer::BeforeStep() {
  const int wheel = wheel_;
  wheel_ = 0;
  if (noticeSteps_ > 0) --noticeSteps_;
  if (mode_ != Mode::None) {
    RunScreen(wheel);
    g_keyState.DropPresses();
    return true;
  }
  if (waitRelease_) {
    g_keyState.DropPresses();
    if (GameKeyHeld()) return true;
    waitRelease_ = false;
  }
  if (app_.state == GameApp::TitleRun) return HandleTitleKeys();
  if (!GameRunning()) return false;
  if (HandleGameKeys(wheel)) {
    g_keyState.DropPresses();
    return true;
  }
  DriveStory();
  return false;
}

bool PlayerLayer::HandleTitleKeys() {
  if (TakePress(VK_F9)) ContinueNewest();
  if (TakePress(VK_F3)) Open(Mode::Load);
  if (TakePress(VK_F1)) Open(Mode::Settings);
  return mode_ != Mode::None;
}

// True when a screen opened.
bool PlayerLayer::HandleGameKeys(int wheel) {
  if (TakePress(VK_F5)) quickSavePending_ = true;
  if (TakePress(VK_F9)) {
    SaveRecord record;
    if (ReadRecord(kQuickSave, &record, false)) LoadRecord(record);
  }
  if (TakePress(VK_TAB)) skipToggled_ = !skipToggled_;
  if (TakePress('A')) {
    autoMode_ = !autoMode_;
    autoWait_ = 0;
  }
  if (g_keyState.pressed[VK_ESCAPE] != 0) WriteAutosave();  // the game leaves for the title
  if (TakePress(VK_F2)) {
    if (RestingCommand(app_.game) >= 0) {
      Open(Mode::Save);
    } else {
      Notice("The story can be saved only at a line or a choice");
    }
  }
  if (TakePress(VK_F3)) Open(Mode::Load);
  if (TakePress(VK_F1)) Open(Mode::Settings);
  if (TakePress(VK_PRIOR) || wheel > 0) Open(Mode::Backlog);
  return mode_ != Mode::None;
}

// Skip, auto mode and the text speed act on the line the story rests on,
// through the message window's own fields and the game's own advance key.
void PlayerLayer::DriveStory() {
  GameScreen& game = app_.game;
  MessageWindow& message = game.messageWindow;
  const int resting = RestingCommand(game);
  const bool atLine = resting >= 0 && game.commands[resting]->kind == Say;
  const bool atChoice = resting >= 0 && !atLine;
  const bool skipHeld = g_keyState.held[VK_CONTROL] != 0 || skipToggled_;
  stillSteps_ = resting >= 0 || !skipHeld ? 0 : stillSteps_ + 1;
  if (atChoice || stillSteps_ > kStillStepsForSkip) skipToggled_ = false;
  const bool mayPass = restSeenBefore_ || settings_.skipUnseen != 0;
  if (atLine && skipHeld && !mayPass) skipToggled_ = false;
  if (atLine && skipHeld && mayPass && message.visible != 0) {
    if (message.state == Typing) {
      std::memcpy(message.typedBytes, message.lineBytes, sizeof message.typedBytes);
      message.currentLine = message.lastLine;
    } else if (message.state == Waiting) {
      g_keyState.pressed[VK_RETURN] = 1;
    }
    return;
  }
  if (atLine && autoMode_ && message.state == Waiting && message.visible != 0) {
    const auto& say = static_cast<const SayCommand&>(*game.commands[resting]);
    const int pause = (settings_.autoDelayMs + 50 * static_cast<int>(std::strlen(say.text) / 2)) * kStepsPerSecond / 1000;
    if (++autoWait_ >= pause) {
      autoWait_ = 0;
      g_keyState.pressed[VK_RETURN] = 1;
    }
  } else {
    autoWait_ = 0;
  }
  // The game types two steps of its pace an update; the setting scales them.
  if (message.state == Typing && message.fastForward == 0 && settings_.textSpeed != 100) {
    typingCredit_ += 2 * settings_.textSpeed;
    message.stepBudget = typingCredit_ / 100;
    typingCredit_ %= 100;
  }
}

void PlayerLayer::AfterDraw(RenderDevice& device) {
  if (GameRunning() && mode_ == Mode::None) ObserveRest(device);
  if (quickSavePending_) {
    quickSavePending_ = false;
    SaveRecord record;
    if (CaptureRecord(device, &record)) Save(kQuickSave, record, "Quick saved");
  }
  if (capturePending_) {
    capturePending_ = false;
    capturedValid_ = CaptureRecord(device, &captured_);
  }
  DrawScreen(device);
  DrawMarks(device);
}

// A new line or choice: the backlog, the seen lines and the scene's
// autosave take note of it.
void PlayerLayer::ObserveRest(RenderDevice& device) {
  GameScreen& game = app_.game;
  const int resting = RestingCommand(game);
  if (resting < 0) return;
  const std::string key = std::string(game.sceneName) + " " + std::to_string(resting);
  if (key == restKey_ && restValid_) {
    TakeGameSnapshot(game, PlayingSong(app_.musicPlayer), &rest_.game);
    return;
  }
  restKey_ = key;
  restSeenBefore_ = !seen_.insert(key).second;
  seenChanged_ = seenChanged_ || !restSeenBefore_;
  const ScriptCommand& command = *game.commands[resting];
  if (command.kind == Say) {
    backlog_.push_back(BacklogLine{game.messageWindow.speaker, static_cast<const SayCommand&>(command).text});
    if (backlog_.size() > kBacklogSize) backlog_.pop_front();
  }
  restValid_ = TakeGameSnapshot(game, PlayingSong(app_.musicPlayer), &rest_.game);
  // The picture and the file are made once a scene: at its first rest.
  if (restValid_ && store_.OnDisk() && autosavedScene_ != game.sceneName) {
    autosavedScene_ = game.sceneName;
    Stamp(device.backBuffer, &rest_);
    Save(kAutoSave, rest_, "");
    WriteSeen();
  }
}

bool PlayerLayer::CaptureRecord(RenderDevice& device, SaveRecord* record) {
  SaveRecord out;
  if (!GameRunning() || !TakeGameSnapshot(app_.game, PlayingSong(app_.musicPlayer), &out.game)) {
    Notice("The story can be saved only at a line or a choice");
    return false;
  }
  Stamp(device.backBuffer, &out);
  *record = std::move(out);
  return true;
}

// The time, the scene's description and the small picture of the frame.
void PlayerLayer::Stamp(IDirectDrawSurface7* frameSurface, SaveRecord* record) {
  const std::time_t now = std::time(nullptr);
  record->savedAt = static_cast<int64_t>(now);
  record->savedText = LocalTimeText(now);
  record->description = Description(record->game.sceneName);
  FramePixels frame(frameSurface);
  record->thumbnailWidth = kThumbnailWidth;
  record->thumbnailHeight = kThumbnailHeight;
  record->thumbnail = frame.Thumbnail(kThumbnailWidth, kThumbnailHeight);
}

// ---- Files ----------------------------------------------------------------------

void PlayerLayer::Save(const std::string& name, const SaveRecord& record, const std::string& done) {
  std::string error;
  if (!store_.Write(name, EncodeSave(record), &error)) {
    std::fprintf(stderr, "lirae: %s\n", error.c_str());
    Notice(error);
    return;
  }
  if (!done.empty()) Notice(done);
}

bool PlayerLayer::ReadRecord(const std::string& name, SaveRecord* record, bool quiet) {
  std::string bytes;
  if (!store_.Read(name, &bytes)) {
    if (!quiet) Notice("Nothing saved in " + name + " yet");
    return false;
  }
  std::string reason;
  if (DecodeSave(bytes, record, &reason)) return true;
  const std::string text = "save file '" + store_.PathOf(name) + "' cannot be loaded: " + reason;
  std::fprintf(stderr, "lirae: %s\n", text.c_str());
  Notice(text);
  return false;
}

void PlayerLayer::LoadRecord(const SaveRecord& record) {
  // A save of a scene that is gone leaves the player where they are.
  if (!ResolveGamePath(record.game.sceneName)) {
    Notice("The saved scene '" + record.game.sceneName + "' is not in this game");
    return;
  }
  if (app_.state == GameApp::TitleRun && !app_.StartGameFromTitle()) return;
  if (!GameRunning()) return;
  if (!RestoreGameSnapshot(app_.game, record.game)) {
    Notice("The saved scene '" + record.game.sceneName + "' cannot be rebuilt");
    return;
  }
  StartSong(app_.musicPlayer, record.game.song);
  restKey_.clear();
  restValid_ = false;
  autosavedScene_ = record.game.sceneName;
  skipToggled_ = false;
  waitRelease_ = true;
  Notice("Loaded " + record.savedText);
}

void PlayerLayer::ContinueNewest() {
  std::vector<std::string> names = {kQuickSave, kAutoSave};
  for (int slot = 0; slot < kSlotCount; ++slot) names.push_back(SlotName(slot));
  SaveRecord newest;
  bool found = false;
  for (const std::string& name : names) {
    SaveRecord record;
    if (!ReadRecord(name, &record, true)) continue;
    if (!found || record.savedAt >= newest.savedAt) newest = std::move(record);
    found = true;
  }
  if (!found) {
    Notice("No saved place to continue from yet");
    return;
  }
  LoadRecord(newest);
}

// The frame last drawn is still on the back buffer.
void PlayerLayer::WriteAutosave() {
  if (!restValid_ || !store_.OnDisk()) return;
  Stamp(app_.renderDevice != nullptr ? app_.renderDevice->backBuffer : nullptr, &rest_);
  Save(kAutoSave, rest_, "");
}

void PlayerLayer::ReadSeen() {
  std::string text;
  if (!store_.Read(kSeenFile, &text)) return;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = std::min(text.find('\n', pos), text.size());
    if (end > pos) seen_.insert(text.substr(pos, end - pos));
    pos = end + 1;
  }
}

void PlayerLayer::WriteSeen() {
  if (!seenChanged_) return;
  seenChanged_ = false;
  std::string text;
  for (const std::string& key : seen_) text += key + "\n";
  std::string error;
  if (!store_.Write(kSeenFile, text, &error)) std::fprintf(stderr, "lirae: %s\n", error.c_str());
}

// The text on the "##SceneDescriptor" line, or the line under it when the
// header stands alone.
std::string PlayerLayer::Description(const std::string& sceneName) {
  if (sceneName != describedScene_) {
    describedScene_ = sceneName;
    description_ = ReadDescription(sceneName);
  }
  return description_;
}

std::string PlayerLayer::ReadDescription(const std::string& sceneName) {
  const std::optional<std::string> path = ResolveGamePath(sceneName);
  if (!path) return "";
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!ReadDataFile(*path, kMaxSceneFileBytes, &bytes, &reason)) return "";
  std::istringstream file(std::string(bytes.begin(), bytes.end()));
  std::string line;
  while (std::getline(file, line)) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, kSceneHeaderWord.size(), kSceneHeaderWord) != 0) continue;
    std::string rest = line.substr(start + kSceneHeaderWord.size());
    if (rest.find_first_not_of(" \t\r") == std::string::npos && !std::getline(file, rest)) return "";
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ')) rest.pop_back();
    rest.erase(0, std::min(rest.size(), rest.find_first_not_of(" \t")));
    return Cut(rest, 255);
  }
  return "";
}

void PlayerLayer::Notice(const std::string& text) {
  notice_ = text;
  noticeSteps_ = kNoticeSteps;
}

// ---- The screens ----------------------------------------------------------------

void PlayerLayer::Open(Mode mode) {
  mode_ = mode;
  if (mode == Mode::Save) capturePending_ = true;
  if (mode == Mode::Save || mode == Mode::Load) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
      SlotView& view = slots_[slot];
      std::string bytes, reason;
      view = SlotView{};
      view.present = store_.Read(SlotName(slot), &bytes);
      view.damaged = view.present && !DecodeSave(bytes, &view.record, &reason);
    }
  }
  if (mode == Mode::Backlog) backlogTop_ = std::max(0, static_cast<int>(BacklogRows().size()) - kBacklogRows);
}

void PlayerLayer::Close() {
  if (mode_ == Mode::Settings) {
    std::string error;
    if (!store_.WriteSettings(FormatSettings(settings_), &error)) std::fprintf(stderr, "lirae: %s\n", error.c_str());
  }
  mode_ = Mode::None;
  waitRelease_ = true;
}

void PlayerLayer::RunScreen(int wheel) {
  if (mode_ == Mode::Backlog) return RunBacklog(wheel);
  if (mode_ == Mode::Settings) return RunSettings(wheel);
  if (mode_ != Mode::None) RunSlots(wheel);
}

namespace {

constexpr int kCellWidth = 213;
constexpr int kCellHeight = 140;
constexpr int kGridTop = 28;

RECT CellRect(int slot) {
  const int left = 4 + (slot % 3) * kCellWidth, top = kGridTop + (slot / 3) * kCellHeight;
  return RECT{left, top, left + kCellWidth - 8, top + kCellHeight - 6};
}

// The slot under a click or a digit key 1 to 9, or -1.
int PickedSlot() {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (TakePress('1' + slot)) return slot;
  }
  if (!TakePress(VK_LBUTTON)) return -1;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const RECT cell = CellRect(slot);
    if (PtInRect(&cell, POINT{g_mouseX, g_mouseY})) return slot;
  }
  return -1;
}

bool TakeBackPress() { return TakePress(VK_ESCAPE) || TakePress(VK_RBUTTON); }

}  // namespace

void PlayerLayer::RunSlots(int) {
  const int closeKey = mode_ == Mode::Save ? VK_F2 : VK_F3;
  if (TakeBackPress() || TakePress(closeKey)) {
    Close();
    return;
  }
  const int slot = PickedSlot();
  if (slot < 0) return;
  if (mode_ == Mode::Save) {
    if (!capturedValid_) return;
    Save(SlotName(slot), captured_, "Saved in slot " + std::to_string(slot + 1));
    Open(Mode::Save);
    capturePending_ = false;
    return;
  }
  SaveRecord record;
  if (!ReadRecord(SlotName(slot), &record, false)) return;
  Close();
  LoadRecord(record);
}

std::vector<std::string> PlayerLayer::BacklogRows() const {
  std::vector<std::string> rows;
  for (const BacklogLine& line : backlog_) {
    if (!line.speaker.empty()) rows.push_back("\x01" + line.speaker);  // a speaker's row, drawn in its colour
    WrapInto(line.text, 76, &rows);
    rows.push_back("");
  }
  return rows;
}

void PlayerLayer::RunBacklog(int wheel) {
  const int rows = static_cast<int>(BacklogRows().size());
  const int lastTop = std::max(0, rows - kBacklogRows);
  if (TakeBackPress() || (wheel < 0 && backlogTop_ >= lastTop)) {
    Close();
    return;
  }
  int move = -wheel * 3;
  if (TakePress(VK_UP)) move -= 1;
  if (TakePress(VK_DOWN)) move += 1;
  if (TakePress(VK_PRIOR)) move -= 20;
  if (TakePress(VK_NEXT)) move += 20;
  backlogTop_ = std::clamp(backlogTop_ + move, 0, lastTop);
}

void PlayerLayer::RunSettings(int wheel) {
  if (TakeBackPress() || TakePress(VK_F1)) {
    Close();
    return;
  }
  const int count = static_cast<int>(SettingRows().size());
  if (TakePress(VK_UP)) settingsRow_ = (settingsRow_ + count - 1) % count;
  if (TakePress(VK_DOWN)) settingsRow_ = (settingsRow_ + 1) % count;
  bool change = TakePress(VK_RETURN) || TakePress(VK_SPACE) || wheel != 0;
  if (TakePress(VK_LBUTTON)) {
    const int row = (g_mouseY - 80) / 30;
    if (g_mouseY >= 80 && row < count) {
      settingsRow_ = row;
      change = true;
    }
  }
  if (!change) return;
  const SettingRow& row = SettingRows()[settingsRow_];
  settings_.*row.field = NextChoice(row.choices, settings_.*row.field);
  ApplySettings();
}

// ---- Drawing --------------------------------------------------------------------

void PlayerLayer::DrawScreen(RenderDevice& device) {
  if (mode_ == Mode::Backlog) return DrawBacklog(device);
  if (mode_ == Mode::Settings) return DrawSettings(device);
  if (mode_ != Mode::None) DrawSlots(device);
}

void PlayerLayer::DrawSlots(RenderDevice& device) {
  {
    FramePixels frame(device.backBuffer);
    frame.Darken(0, 0, 640, 480, 64);
    for (int slot = 0; slot < kSlotCount; ++slot) {
      const RECT cell = CellRect(slot);
      frame.Darken(cell.left, cell.top, cell.right, cell.bottom, 128);
      const SaveRecord& record = slots_[slot].record;
      if (slots_[slot].present && !slots_[slot].damaged) {
        frame.DrawRgb(cell.left + 4, cell.top + 4, record.thumbnailWidth, record.thumbnailHeight, record.thumbnail);
      }
    }
  }
  device.PrintText(8, 6, mode_ == Mode::Save ? "Save" : "Load", kYellow);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const RECT cell = CellRect(slot);
    const SlotView& view = slots_[slot];
    const std::string number = std::to_string(slot + 1);
    const int textTop = cell.top + 4 + kThumbnailHeight + 2;
    if (!view.present) {
      device.PrintText(cell.left + 4, textTop, (number + "  empty").c_str(), kGrey);
    } else if (view.damaged) {
      device.PrintText(cell.left + 4, textTop, (number + "  damaged file").c_str(), kYellow);
    } else {
      device.PrintText(cell.left + 4, textTop, (number + "  " + view.record.savedText).c_str(), kWhite);
      device.PrintText(cell.left + 4, textTop + 16, Cut(view.record.description, 28).c_str(), kGrey);
    }
  }
  const char* help = mode_ == Mode::Save ? "1-9 or click: save in that slot   Esc, right click or F2: back"
                                         : "1-9 or click: load that slot   Esc, right click or F3: back";
  device.PrintText(8, 456, help, kGrey);
}

void PlayerLayer::DrawBacklog(RenderDevice& device) {
  {
    FramePixels frame(device.backBuffer);
    frame.Darken(0, 0, 640, 480, 72);
  }
  const std::vector<std::string> rows = BacklogRows();
  for (int i = 0; i < kBacklogRows && backlogTop_ + i < static_cast<int>(rows.size()); ++i) {
    const std::string& row = rows[backlogTop_ + i];
    const bool speaker = !row.empty() && row[0] == '\x01';
    device.PrintText(speaker ? 24 : 40, 30 + 19 * i, speaker ? row.c_str() + 1 : row.c_str(), speaker ? kYellow : kWhite);
  }
  device.PrintText(8, 456, "Wheel, arrows, Page Up/Down: scroll   wheel down at the end, right click or Esc: back",
                   kGrey);
}

void PlayerLayer::DrawSettings(RenderDevice& device) {
  {
    FramePixels frame(device.backBuffer);
    frame.Darken(0, 0, 640, 480, 64);
  }
  device.PrintText(8, 6, "Settings", kYellow);
  const std::vector<SettingRow>& rows = SettingRows();
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const int value = settings_.*rows[i].field;
    const std::string shown = rows[i].field == &PlayerSettings::skipUnseen ? (value != 0 ? "yes" : "no")
                                                                           : std::to_string(value) + rows[i].unit;
    const COLORREF colour = i == settingsRow_ ? kYellow : kWhite;
    device.PrintText(60, 86 + 30 * i, rows[i].label, colour);
    device.PrintText(300, 86 + 30 * i, shown.c_str(), colour);
  }
  device.PrintText(8, 456, "Up/Down: choose   Return, Space, click or wheel: change   Esc, right click or F1: back",
                   kGrey);
}

// The notice and the marks of skip and auto mode, only while they are up.
void PlayerLayer::DrawMarks(RenderDevice& device) {
  const bool skipping = GameRunning() && (skipToggled_ || g_keyState.held[VK_CONTROL] != 0);
  const bool automatic = GameRunning() && autoMode_;
  if (noticeSteps_ == 0 && !skipping && !automatic) return;
  {
    FramePixels frame(device.backBuffer);
    if (noticeSteps_ > 0) frame.Darken(0, 0, 640, 22, 0);
    if (skipping || automatic) frame.Darken(560, 24, 640, 44, 80);
  }
  if (noticeSteps_ > 0) device.PrintText(6, 4, Cut(notice_, 90).c_str(), kWhite);
  if (skipping || automatic) device.PrintText(572, 27, skipping ? "SKIP" : "AUTO", kYellow);
}
