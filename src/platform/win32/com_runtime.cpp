#include "platform/com.h"
#include "platform/dmusic/dmusic_classes.h"

namespace {

constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);

struct ComClass {
  const CLSID* clsid;
  HRESULT (*create)(REFIID iid, void** out);
};

const ComClass kClasses[] = {
    {&CLSID_DirectMusicPerformance, CreateDirectMusicPerformance},
    {&CLSID_DirectMusicLoader, CreateDirectMusicLoader},
};

// Calls of CoInitialize not yet matched by CoUninitialize. The game runs
// COM on its one thread only.
int g_comInitCount = 0;

}  // namespace

HRESULT CoInitialize(void*) { return g_comInitCount++ == 0 ? S_OK : S_FALSE; }

// A surplus call, as after a second release of the music, does nothing.
void CoUninitialize() {
  if (g_comInitCount > 0) --g_comInitCount;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (g_comInitCount == 0) return CO_E_NOTINITIALIZED;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  if ((context & CLSCTX_INPROC) == 0) return REGDB_E_CLASSNOTREG;
  for (const ComClass& entry : kClasses) {
    if (*entry.clsid == clsid) return entry.create(iid, out);
  }
  return REGDB_E_CLASSNOTREG;
}
