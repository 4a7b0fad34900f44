#include "platform/dmusic/direct_music_segment.h"

#include "platform/host.h"

HRESULT MidiSegment::SetRepeats(DWORD repeats) {
  repeats_ = repeats;
  return S_OK;
}

// The song's instruments come from the synthesizer's SoundFont, so there
// is nothing to download or unload; the calls are accepted as they are.
HRESULT MidiSegment::SetParam(REFGUID type, DWORD, DWORD, MUSIC_TIME, void*) {
  if (type == GUID_StandardMIDIFile || type == GUID_Download || type == GUID_Unload) return S_OK;
  return DMUS_E_TYPE_UNSUPPORTED;
}

HRESULT CreateMidiSegment(std::span<const uint8_t> data, IDirectMusicSegment2** out, std::string* error) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  auto song = std::make_shared<MidiSong>();
  if (!ReadMidiFile(data, kAudioSampleRate, song.get(), error)) return DMUS_E_INVALIDFILE;
  *out = new MidiSegment(std::move(song));
  return S_OK;
}
