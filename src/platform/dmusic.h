// Our stand-in for the DirectMusic calls the music player makes: a
// performance with one default port, a loader that reads Standard MIDI
// Files from its search directory, and segments that loop.
#pragma once

#include "platform/com.h"

using MUSIC_TIME = LONG;
using REFERENCE_TIME = int64_t;
using WCHAR = wchar_t;

inline constexpr int DMUS_MAX_FILENAME = 260;

inline constexpr DWORD DMUS_OBJ_CLASS = 1u << 1;
inline constexpr DWORD DMUS_OBJ_FILENAME = 1u << 4;

inline constexpr HRESULT DMUS_E_NOT_INIT = static_cast<HRESULT>(0x88781192u);
inline constexpr HRESULT DMUS_E_ALREADY_INITED = static_cast<HRESULT>(0x88781193u);
inline constexpr HRESULT DMUS_E_INVALIDFILE = static_cast<HRESULT>(0x88781194u);
inline constexpr HRESULT DMUS_E_LOADER_FAILEDOPEN = static_cast<HRESULT>(0x88781195u);
inline constexpr HRESULT DMUS_E_LOADER_BADPATH = static_cast<HRESULT>(0x88781196u);
inline constexpr HRESULT DMUS_E_TYPE_UNSUPPORTED = static_cast<HRESULT>(0x88781197u);

extern const GUID GUID_DirectMusicAllTypes;
extern const GUID GUID_StandardMIDIFile;
extern const GUID GUID_Download;
extern const GUID GUID_Unload;
extern const CLSID CLSID_DirectMusicPerformance;
extern const CLSID CLSID_DirectMusicLoader;
extern const CLSID CLSID_DirectMusicSegment;
extern const IID IID_IDirectMusicPerformance2;
extern const IID IID_IDirectMusicLoader;
extern const IID IID_IDirectMusicSegment2;

struct IDirectMusic;
struct IDirectSound;
struct IDirectMusicPort;

struct DMUS_OBJECTDESC {
  DWORD dwSize;
  DWORD dwValidData;
  GUID guidClass;
  WCHAR wszFileName[DMUS_MAX_FILENAME];
};

struct IDirectMusicSegmentState : IUnknown {};

struct IDirectMusicSegment : IUnknown {
  virtual HRESULT SetRepeats(DWORD repeats) = 0;
  virtual HRESULT SetParam(REFGUID type, DWORD groupBits, DWORD index, MUSIC_TIME time, void* param) = 0;
};
struct IDirectMusicSegment2 : IDirectMusicSegment {};

struct IDirectMusicPerformance : IUnknown {
  // Only null arguments are supported: no DirectMusic or DirectSound object
  // is handed out, and the window is not needed.
  virtual HRESULT Init(IDirectMusic** directMusic, IDirectSound* directSound, HWND window) = 0;
  // A null port is the default output: the host's audio device.
  virtual HRESULT AddPort(IDirectMusicPort* port) = 0;
  virtual HRESULT PlaySegment(IDirectMusicSegment* segment, DWORD flags, REFERENCE_TIME startTime,
                              IDirectMusicSegmentState** segmentState) = 0;
  // S_OK while the segment (or the given state) still has time left,
  // S_FALSE once it ran out or was stopped.
  virtual HRESULT IsPlaying(IDirectMusicSegment* segment, IDirectMusicSegmentState* segmentState) = 0;
  // A null segment and state with time 0 stops everything at once.
  virtual HRESULT Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* segmentState, MUSIC_TIME time,
                       DWORD flags) = 0;
  virtual HRESULT CloseDown() = 0;
};
struct IDirectMusicPerformance2 : IDirectMusicPerformance {};

struct IDirectMusicLoader : IUnknown {
  virtual HRESULT SetSearchDirectory(REFGUID objectClass, const WCHAR* path, BOOL clear) = 0;
  virtual HRESULT GetObject(DMUS_OBJECTDESC* desc, REFIID iid, void** out) = 0;
};

// The player's music volume in percent (0 to 100) of the synthesiser's own
// level; 100, the default, leaves the output untouched.
void SetMusicVolume(int percent);
