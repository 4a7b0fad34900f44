// The files the engine itself reads before and around the scenes: the six
// songs, the message and choice windows, the title, and the first scene's
// set-up.
#include "check/game_folder_check.h"

#include <cwchar>

#include "base/shown_path.h"
#include "check/check_report.h"
#include "check/command_checks.h"
#include "platform/dmusic.h"
#include "platform/services.h"
#include "script/scene_file.h"
#include "script/scene_parser.h"

namespace {

// The songs in the order the game loads them; it stops at the first that
// fails, on a black window.
constexpr const char* kSongFiles[] = {"midi\\m_op.mid",     "midi\\m_menu.mid", "midi\\m_room.mid",
                                      "midi\\m_normal.mid", "midi\\m_ba.mid",   "midi\\m_ed.mid"};

constexpr const char kBackToTitle[] = "a new game goes back to the title at once";

struct EnginePicture {
  PictureNeed need;
  const char* withoutIt;  // what the game does when it cannot load it
  bool stopsTheGame;
};

// Pictures drawn whole need only to be there; strips need every frame.
const EnginePicture kEnginePictures[] = {
    {{"data\\textwnd.bmp", 1, 1, ""}, kBackToTitle, true},
    {{"data\\textwnd_btn.bmp", 34, 14, "the message window's two buttons are not drawn"}, kBackToTitle, true},
    {{"data\\textwnd_wait.bmp", 174, 24, "frames of the waiting mark are not drawn"}, kBackToTitle, true},
    {{"data\\selwnd.bmp", 1, 1, ""}, kBackToTitle, true},
    {{"data\\selcheck.bmp", 1, 1, ""}, kBackToTitle, true},
    {{"data\\title.bmp", 639, 480, "the title screen shows white, without the menu's labels"},
     "the title screen shows white, without the menu's labels",
     false},
    {{"data\\menuitem.bmp", 261, 152, "the menu item under the mouse is not lit"},
     "the menu item under the mouse is not lit",
     false},
    // The opening stretches each of its three pictures over a square, so
    // any size shows; one that cannot be loaded leaves the square white.
    {{"data\\op_bg00s.bmp", 1, 1, ""}, "the opening shows a white square in place of its first picture", false},
    {{"data\\op_bg01s.bmp", 1, 1, ""}, "the opening shows a white square in place of its second picture", false},
    {{"data\\op_bg02s.bmp", 1, 1, ""}, "the opening shows a white square in place of its last picture", false},
};

class SongLoader {
 public:
  SongLoader() {
    started_ = SUCCEEDED(CoInitialize(nullptr));
    if (FAILED(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader,
                                reinterpret_cast<void**>(&loader_)))) {
      loader_ = nullptr;
    }
  }
  ~SongLoader() {
    if (loader_ != nullptr) loader_->Release();
    if (started_) CoUninitialize();
  }
  SongLoader(const SongLoader&) = delete;
  SongLoader& operator=(const SongLoader&) = delete;

  bool Loads(const char* name) {
    if (loader_ == nullptr) return false;
    DMUS_OBJECTDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_FILENAME;
    desc.guidClass = CLSID_DirectMusicSegment;
    for (size_t i = 0; name[i] != '\0'; ++i) desc.wszFileName[i] = static_cast<WCHAR>(name[i]);
    IDirectMusicSegment2* segment = nullptr;
    if (FAILED(loader_->GetObject(&desc, IID_IDirectMusicSegment2, reinterpret_cast<void**>(&segment))) ||
        segment == nullptr) {
      return false;
    }
    segment->Release();
    return true;
  }

 private:
  bool started_ = false;
  IDirectMusicLoader* loader_ = nullptr;
};

// The game draws nothing but black until "##initend" runs; the first
// scene's first line to wait on must come after one.
void CheckSetUp(const CheckedScene& scene, CheckReport& report) {
  for (const auto& command : scene.commands) {
    if (command->kind == InitEnd) return;
    if (command->kind != Say && command->kind != Selection) continue;
    report.Error(
        scene.file, command->sourceLine,
        std::string(CommandWordOf(command->kind)) + ": " + kNoSetUpEnd + "; end the scene's set-up with ##initend");
    return;
  }
}

}  // namespace

std::vector<StartStop> CheckGameFolder(const CheckedScene* firstScene, bool bundledGame, BitmapShelf& bitmaps,
                                       CheckReport& report) {
  std::vector<StartStop> stops;
  SongLoader songs;
  for (const char* song : kSongFiles) {
    const bool present = ResolveGamePath(song).has_value();
    if (present && songs.Loads(song)) continue;
    const std::string fault = present ? " is not a song the game can read (a Standard MIDI File)" : " is missing";
    report.Error(SlashedName(song), 1,
                 "the song " + Quoted(song) + fault +
                     "; the game shows a message naming it and stays on a black window for good");
    stops.push_back({SlashedName(song), Quoted(song) + (present ? " is unreadable" : " is missing")});
    break;
  }
  for (const EnginePicture& picture : kEnginePictures) {
    const BitmapShelf::Look look = bitmaps.Find(picture.need.file);
    const std::string fault = PictureFault(look, picture.need);
    if (fault.empty()) continue;
    const bool loads = look.status == BitmapShelf::Readable;
    report.Error(SlashedName(picture.need.file), 1,
                 "the game's picture " + Quoted(picture.need.file) + fault +
                     (loads ? "" : std::string("; ") + picture.withoutIt));
    if (!loads && picture.stopsTheGame) {
      stops.push_back({SlashedName(picture.need.file), Quoted(picture.need.file) + " cannot be loaded"});
    }
  }
  if (firstScene != nullptr) CheckSetUp(*firstScene, report);
  if (!bundledGame && !ResolveGamePath("game.ini")) {
    report.Warning("game.ini", 1,
                   "the game folder has no game.ini, so the window's title and the opening's narration are the "
                   "engine's built-in ones, those of the bundled story");
  }
  return stops;
}
