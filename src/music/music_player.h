// The background music: six Standard MIDI Files in numbered slots, played
// one at a time, each looping, through the DirectMusic stand-in.
#pragma once

#include "platform/win32.h"

struct IDirectMusicPerformance2;
struct IDirectMusicLoader;
struct IDirectMusicSegment2;
struct IDirectMusicSegmentState;

class MusicPlayer {
 public:
  explicit MusicPlayer(HWND owner);
  virtual ~MusicPlayer();

  HRESULT Init(unsigned slotCount);
  bool Load(const wchar_t* fileName, unsigned slot);
  // The slot's file read again; playing, it starts again from its top.
  // False, the song held kept, when the file cannot be read.
  bool Reload(const wchar_t* fileName, unsigned slot);
  HRESULT Play(unsigned slot);
  HRESULT Stop();
  // The slot playing now, -1 when none.
  int PlayingSlot() const;
  // Stops what plays and starts slot (none when it is out of range).
  void Switch(int slot);
  int Release();

  HWND owner;
  IDirectMusicPerformance2* performance = nullptr;
  IDirectMusicLoader* loader = nullptr;
  IDirectMusicSegment2** segments = nullptr;
  IDirectMusicSegmentState* segmentState = nullptr;
  unsigned slotCount = 0;
  unsigned currentSlot = 0;

 private:
  IDirectMusicSegment2* LoadSegment(const wchar_t* fileName);
  HRESULT Fail(HRESULT code, const char* text);
  // The segment of currentSlot, null when that slot is empty or absent.
  IDirectMusicSegment2* CurrentSegment() const;
  void ReleaseSegmentState();
};
