/*
 * Turns the file names the game asks for into MIDI segments. SetSearchDirectory stores a directory
 * relative to the current one, and GetObject checks the request, joins the two names and hands
 * over to LoadSegment. That one finds the file, reads it up to a size limit and has the segment
 * built. Failures in these last steps are also printed to stderr.
 */
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "platform/dmusic/direct_music_segment.h"
#include "platform/dmusic/dmusic_classes.h"
#include "platform/services.h"
#include "platform/text/cp949.h"
#include "platform/text/game_path.h"

namespace {

// Far above any song; keeps a bogus file from taking all memory.
constexpr uint64_t kMaxMidiFileBytes = 16 << 20;

// The first call only measures, counting the terminator: "abc" needs 4, and pop_back leaves 3. A
// failed conversion gives an empty string, just as an empty name does.
std::string Narrow(const WCHAR* wide, UINT codePage) {
  const int needed = WideCharToMultiByte(codePage, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string text(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(codePage, 0, wide, -1, text.data(), needed, nullptr, nullptr);
  text.pop_back();
  return text;
}

std::optional<std::string> CurrentDirectory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return std::nullopt;
  return std::string(buffer);
}

// The current directory as the game reads it: CP949 bytes widened.
std::wstring CurrentDirectoryWide(const std::string& directory) {
  const int needed = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, directory.c_str(), -1, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, directory.c_str(), -1, wide.data(), needed);
  wide.pop_back();
  return wide;
}

// A search directory as a Windows name relative to the game directory (the
// current directory), "" for the game directory itself; nothing outside.
std::optional<std::string> RelativeToGameDirectory(const WCHAR* path) {
  std::optional<std::string> current = CurrentDirectory();
  if (!current) return std::nullopt;
  // The name the game made from the current directory may not survive a
  // trip through CP949 (UTF-8 names here); recognise it as it is.
  if (CurrentDirectoryWide(*current) == path) return std::string();
  std::optional<std::string> base = RealPath(*current);
  std::optional<std::string> target = RealPath(Narrow(path, CP_UTF8));
  if (!base || !target) return std::nullopt;
  if (*target == *base) return std::string();
  // The closing slash keeps "/game2" from passing as a part of "/game"; "/game/music" gives
  // "music". The root already ends in one.
  const std::string prefix = *base == "/" ? "/" : *base + "/";
  if (target->compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  return target->substr(prefix.size());
}

void ReportLoadFailure(const std::string& windowsName, const std::string& reason) {
  std::fprintf(stderr, "lirae: %s: %s\n", Cp949ToUtf8(windowsName).c_str(), reason.c_str());
}

// Holds a single search directory, which is empty until set and then means the game directory
// itself.
class MidiLoader final : public RefCounted<IDirectMusicLoader> {
 public:
  HRESULT SetSearchDirectory(REFGUID objectClass, const WCHAR* path, BOOL clear) override;
  HRESULT GetObject(DMUS_OBJECTDESC* desc, REFIID iid, void** out) override;

 private:
  HRESULT LoadSegment(const std::string& windowsName, void** out);

  std::string searchDirectory_;  // relative to the game directory
};

// Each successful call replaces the directory, whatever the unnamed last argument says. A refused
// one leaves the old directory in place, since the member is set last.
HRESULT MidiLoader::SetSearchDirectory(REFGUID objectClass, const WCHAR* path, BOOL) {
  if (path == nullptr) return E_POINTER;
  if (!(objectClass == GUID_DirectMusicAllTypes) && !(objectClass == CLSID_DirectMusicSegment)) {
    return DMUS_E_TYPE_UNSUPPORTED;
  }
  std::optional<std::string> relative = RelativeToGameDirectory(path);
  if (!relative) return DMUS_E_LOADER_BADPATH;
  searchDirectory_ = *relative;
  return S_OK;
}

// The result is cleared as soon as both pointers are known to be there, so the later refusals
// leave null and not an old pointer.
HRESULT MidiLoader::GetObject(DMUS_OBJECTDESC* desc, REFIID iid, void** out) {
  if (out == nullptr || desc == nullptr) return E_POINTER;
  *out = nullptr;
  if (desc->dwSize < sizeof(DMUS_OBJECTDESC)) return E_INVALIDARG;
  const DWORD needed = DMUS_OBJ_CLASS | DMUS_OBJ_FILENAME;
  // Both bits must be set: the class bit alone gives 0x02 where 0x12 is needed.
  if ((desc->dwValidData & needed) != needed) return E_INVALIDARG;
  if (!(desc->guidClass == CLSID_DirectMusicSegment)) return DMUS_E_TYPE_UNSUPPORTED;
  if (!(iid == IID_IDirectMusicSegment2)) return E_NOINTERFACE;
  // Narrow reads up to the terminator, so a name that fills the array without one would be read
  // past its end.
  if (wmemchr(desc->wszFileName, L'\0', DMUS_MAX_FILENAME) == nullptr) return E_INVALIDARG;
  const std::string fileName = Narrow(desc->wszFileName, CP_ACP);
  // "music" and "a.mid" make "music\a.mid"; with no directory set, the name gets no leading
  // backslash.
  const std::string windowsName = searchDirectory_.empty() ? fileName : searchDirectory_ + "\\" + fileName;
  return LoadSegment(windowsName, out);
}

// A file that is not found and one that cannot be read give the same code, while a segment that
// cannot be built passes on its own. The result is written only on success.
HRESULT MidiLoader::LoadSegment(const std::string& windowsName, void** out) {
  std::string refusal;
  std::optional<std::string> path = ResolveGamePath(windowsName, &refusal);
  if (!path) {
    ReportLoadFailure(windowsName, refusal.empty() ? "no such file in the game directory" : refusal);
    return DMUS_E_LOADER_FAILEDOPEN;
  }
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!ReadDataFile(*path, kMaxMidiFileBytes, &bytes, &reason)) {
    ReportLoadFailure(windowsName, reason);
    return DMUS_E_LOADER_FAILEDOPEN;
  }
  IDirectMusicSegment2* segment = nullptr;
  const HRESULT result = CreateMidiSegment(bytes, &segment, &reason);
  if (FAILED(result)) {
    ReportLoadFailure(windowsName, reason);
    return result;
  }
  *out = segment;
  return S_OK;
}

}  // namespace

// Here a refused interface leaves the result untouched, and the pointer to it must not be null.
// The cast matters because a void pointer keeps no type, so it has to hold the address of the very
// interface asked for.
HRESULT CreateDirectMusicLoader(REFIID iid, void** out) {
  if (!(iid == IID_IDirectMusicLoader)) return E_NOINTERFACE;
  *out = static_cast<IDirectMusicLoader*>(new MidiLoader);
  return S_OK;
}
