// The ten narration lines of the bundled game's opening, CP949.
#pragma once

extern const char* const kNarrationLines[10];
