// The DirectMusic stand-in's creatable classes, for CoCreateInstance.
#pragma once

#include "platform/dmusic.h"

HRESULT CreateDirectMusicPerformance(REFIID iid, void** out);
HRESULT CreateDirectMusicLoader(REFIID iid, void** out);
