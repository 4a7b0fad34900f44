/*
 * Keeps songs as DirectMusic segments in numbered slots and plays one at a time through a single
 * performance. Init comes first, because it makes the performance, the loader and the slot array
 * that Load and Play need. currentSlot and segmentState describe the playing last started, and
 * together with the performance they tell Stop, PlayingSlot and Reload what is sounding. An error
 * that goes through Fail takes the whole player down, while a song that cannot be loaded only
 * makes Load or Reload return false.
 */
#include "music/music_player.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <vector>

#include "base/game_numbers.h"
#include "base/reference.h"
#include "platform/dmusic.h"

namespace {

constexpr DWORD kRepeats = 1024;
constexpr DWORD kAllTrackGroups = 0xFFFFFFFF;
const char kCaption[] = "DirectMusic";

// Message texts in CP949, each under its UTF-8 form.
// CoInitialze 실패
const char kCoInitializeFailed[] = "CoInitialze \xBD\xC7\xC6\xD0";
// Performance 생성 실패
const char kPerformanceNotCreated[] = "Performance \xBB\xFD\xBC\xBA \xBD\xC7\xC6\xD0";
// Performance 초기화 실패
const char kPerformanceInitFailed[] = "Performance \xC3\xCA\xB1\xE2\xC8\xAD \xBD\xC7\xC6\xD0";
// 포트 추가 실패
const char kAddPortFailed[] = "\xC6\xF7\xC6\xAE \xC3\xDF\xB0\xA1 \xBD\xC7\xC6\xD0";
// Loader 생성 실패
const char kLoaderNotCreated[] = "Loader \xBB\xFD\xBC\xBA \xBD\xC7\xC6\xD0";
// 이미 로드된 곳에는 로드할 수 없습니다.
const char kSlotFilled[] =
    "\xC0\xCC\xB9\xCC \xB7\xCE\xB5\xE5\xB5\xC8 \xB0\xF7\xBF\xA1\xB4\xC2 \xB7\xCE\xB5\xE5\xC7\xD2 \xBC\xF6 "
    "\xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";
// 지정된 곡 번호를 넘었습니다.
const char kSlotOutOfRange[] =
    "\xC1\xF6\xC1\xA4\xB5\xC8 \xB0\xEE \xB9\xF8\xC8\xA3\xB8\xA6 \xB3\xD1\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9.";
// Play 실패: Performance 또는 Midi Segment가 없습니다
const char kPlayWithoutSong[] =
    "Play \xBD\xC7\xC6\xD0: Performance \xB6\xC7\xB4\xC2 Midi Segment\xB0\xA1 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9";
// 반복 회수 설정 실패
const char kSetRepeatsFailed[] = "\xB9\xDD\xBA\xB9 \xC8\xB8\xBC\xF6 \xBC\xB3\xC1\xA4 \xBD\xC7\xC6\xD0";
// Play Segment 실패
const char kPlaySegmentFailed[] = "Play Segment \xBD\xC7\xC6\xD0";
// Stop 실패: Performance 또는 Midi Segment가 없습니다
const char kStopWithoutSong[] =
    "Stop \xBD\xC7\xC6\xD0: Performance \xB6\xC7\xB4\xC2 Midi Segment\xB0\xA1 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9";
// Stop Segment 실패
const char kStopSegmentFailed[] = "Stop Segment \xBD\xC7\xC6\xD0";

}  // namespace

MusicPlayer::MusicPlayer(HWND owner) : owner(owner) {}

MusicPlayer::~MusicPlayer() { Release(); }

// Tears the player down before the message box, which blocks until it is answered, so no song
// plays on behind it. segments is null afterwards, so a later Load returns false and a later Play
// fails again.
HRESULT MusicPlayer::Fail(HRESULT code, const char* text) {
  Release();
  MessageBoxA(owner, text, kCaption, MB_ICONERROR);
  return code;
}

HRESULT MusicPlayer::Init(unsigned count) {
  slotCount = count;
  const HRESULT started = CoInitialize(nullptr);
  if (FAILED(started)) return Fail(started, kCoInitializeFailed);
  if (FAILED(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC, IID_IDirectMusicPerformance2,
                              reinterpret_cast<void**>(&performance)))) {
    // Release tests this pointer, so nothing a failed call left in it may remain.
    performance = nullptr;
    return Fail(E_POINTER, kPerformanceNotCreated);
  }
  const HRESULT initialised = performance->Init(nullptr, nullptr, nullptr);
  if (FAILED(initialised)) {
    return Fail(initialised, kPerformanceInitFailed);
  }
  const HRESULT portAdded = performance->AddPort(nullptr);
  if (FAILED(portAdded)) {
    return Fail(portAdded, kAddPortFailed);
  }
  if (FAILED(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader,
                              reinterpret_cast<void**>(&loader)))) {
    loader = nullptr;
    return Fail(E_POINTER, kLoaderNotCreated);
  }
  // The empty parentheses set every slot to null, which Load, Play and Release read as an empty
  // slot.
  segments = new IDirectMusicSegment2*[slotCount]();
  return 0;
}

// A file that cannot be loaded is named in a message box: without it the
// game would stop before its first screen with no reason given.
bool MusicPlayer::Load(const wchar_t* fileName, unsigned slot) {
  if (segments != nullptr && slot < slotCount && segments[slot] != nullptr) {
    MessageBoxA(owner, kSlotFilled, kCaption, MB_ICONERROR);
    return false;
  }
  if (loader == nullptr || segments == nullptr || slot >= slotCount) return false;
  segments[slot] = LoadSegment(fileName);
  if (segments[slot] != nullptr) return true;
  char name[2 * kFileNameBytes] = "";
  WideCharToMultiByte(CP_ACP, 0, fileName, -1, name, sizeof name, nullptr, nullptr);
  MessageBoxA(owner, name, kCaption, MB_ICONERROR);
  return false;
}

bool MusicPlayer::Reload(const wchar_t* fileName, unsigned slot) {
  if (segments == nullptr || slot >= slotCount) return false;
  // Loaded before anything held is touched, so a failure leaves the old song playing.
  IDirectMusicSegment2* fresh = LoadSegment(fileName);
  if (fresh == nullptr) return false;
  // Asked before Stop, after which PlayingSlot would give -1 and the song would not be started
  // again.
  const bool playing = PlayingSlot() == static_cast<int>(slot);
  if (playing) Stop();
  // The state belongs to a playing of the old segment, so it goes before that segment does, even
  // when the song has already ended.
  if (currentSlot == slot) ReleaseSegmentState();
  if (segments[slot] != nullptr) segments[slot]->SetParam(GUID_Unload, kAllTrackGroups, 0, 0, performance);
  ReleaseReference(segments[slot]);
  segments[slot] = fresh;
  if (playing) Play(slot);
  return true;
}

// Gives a segment whose reference the caller holds, or null. The search directory is set to the
// current directory on every call, so file names are looked up from wherever the process stands at
// that moment.
IDirectMusicSegment2* MusicPlayer::LoadSegment(const wchar_t* fileName) {
  // The game directory's path may be of any length the system allows.
  std::unique_ptr<char, decltype(&std::free)> directory(getcwd(nullptr, 0), &std::free);
  if (directory == nullptr) {
    std::fprintf(stderr, "lirae: the game directory cannot be named: %s\n", std::strerror(errno));
    return nullptr;
  }
  const int wideLength = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, directory.get(), -1, nullptr, 0);
  // The length asked for above counts the terminator. If it comes back 0, one element still
  // remains, and the path is an empty string.
  std::vector<wchar_t> wideDirectory(static_cast<size_t>(std::max(wideLength, 1)), L'\0');
  MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, directory.get(), -1, wideDirectory.data(), wideLength);
  if (FAILED(loader->SetSearchDirectory(GUID_DirectMusicAllTypes, wideDirectory.data(), FALSE))) {
    std::fprintf(stderr, "lirae: the game directory %s cannot hold songs\n", directory.get());
    return nullptr;
  }

  DMUS_OBJECTDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_FILENAME;
  desc.guidClass = CLSID_DirectMusicSegment;
  // The terminator needs a place too, so a name of exactly DMUS_MAX_FILENAME characters is already
  // too long for wcscpy.
  if (std::wcslen(fileName) >= DMUS_MAX_FILENAME) return nullptr;
  std::wcscpy(desc.wszFileName, fileName);
  IDirectMusicSegment2* segment = nullptr;
  if (FAILED(loader->GetObject(&desc, IID_IDirectMusicSegment2, reinterpret_cast<void**>(&segment))) ||
      segment == nullptr) {
    return nullptr;
  }
  // Marked first, so that the download picks instruments for a Standard MIDI File.
  segment->SetParam(GUID_StandardMIDIFile, kAllTrackGroups, 0, 0, performance);
  segment->SetParam(GUID_Download, kAllTrackGroups, 0, 0, performance);
  return segment;
}

IDirectMusicSegment2* MusicPlayer::CurrentSegment() const {
  if (segments == nullptr || currentSlot >= slotCount) return nullptr;
  return segments[currentSlot];
}

HRESULT MusicPlayer::Play(unsigned slot) {
  if (slot >= slotCount) {
    return Fail(E_POINTER, kSlotOutOfRange);
  }
  if (performance == nullptr || segments == nullptr) {
    return Fail(E_POINTER, kPlayWithoutSong);
  }
  // currentSlot still names the previous song here, so this stops the old one, even when slot is
  // the same.
  if (performance->IsPlaying(CurrentSegment(), segmentState) == S_OK) {
    const HRESULT stopped = Stop();
    if (stopped != 0) return stopped;
  }
  IDirectMusicSegment2* segment = segments[slot];
  // An empty slot does not go through Fail, so the player survives, but the previous song has
  // stopped by now: with slot 2 playing and slot 3 empty, Play(3) leaves silence and currentSlot
  // at 2.
  if (segment == nullptr) return E_POINTER;
  const HRESULT repeats = segment->SetRepeats(kRepeats);
  if (repeats != S_OK) return Fail(repeats, kSetRepeatsFailed);
  // The state of the previous playing is given back before a new one
  // takes its place, so repeated plays hold no memory.
  ReleaseSegmentState();
  const HRESULT played = performance->PlaySegment(segment, 0, 0, &segmentState);
  if (played != S_OK) return Fail(played, kPlaySegmentFailed);
  currentSlot = slot;
  return 0;
}

HRESULT MusicPlayer::Stop() {
  if (performance == nullptr || CurrentSegment() == nullptr) {
    return Fail(E_POINTER, kStopWithoutSong);
  }
  if (performance->IsPlaying(CurrentSegment(), segmentState) == S_FALSE) return 0;
  const HRESULT stopped = performance->Stop(nullptr, nullptr, 0, 0);
  if (stopped != S_OK) return Fail(stopped, kStopSegmentFailed);
  return 0;
}

// Answers without calling Fail, so it can be asked at any time without a message box or losing the
// player.
int MusicPlayer::PlayingSlot() const {
  if (performance == nullptr || segments == nullptr || currentSlot >= slotCount) return -1;
  IDirectMusicSegment2* segment = segments[currentSlot];
  if (segment == nullptr || performance->IsPlaying(segment, segmentState) != S_OK) return -1;
  return static_cast<int>(currentSlot);
}

// Checks first what Play and Stop would treat as failures, so a player that is not set up stays
// silent without a message box. A slot of -1 only stops the music.
void MusicPlayer::Switch(int slot) {
  if (performance == nullptr || segments == nullptr) return;
  if (PlayingSlot() >= 0) Stop();
  if (slot >= 0 && static_cast<unsigned>(slot) < slotCount) Play(static_cast<unsigned>(slot));
}

void MusicPlayer::ReleaseSegmentState() { ReleaseReference(segmentState); }

int MusicPlayer::Release() {
  if (performance != nullptr) performance->Stop(nullptr, nullptr, 0, 0);
  ReleaseSegmentState();
  if (segments != nullptr) {
    for (unsigned slot = 0; slot < slotCount; ++slot) {
      if (segments[slot] == nullptr) continue;
      // Unloading needs the performance, so this loop runs before CloseDown.
      segments[slot]->SetParam(GUID_Unload, kAllTrackGroups, 0, 0, performance);
      ReleaseReference(segments[slot]);
    }
  }
  delete[] segments;
  segments = nullptr;
  if (performance != nullptr) performance->CloseDown();
  ReleaseReference(performance);
  ReleaseReference(loader);
  CoUninitialize();
  return 0;
}
