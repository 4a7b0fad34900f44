// The real host's modal message box: CP949 text and caption, Yes/No or OK
// buttons in Korean, drawn by the host itself; a stop signal closes it at
// once.
#pragma once

#include "platform/win32.h"

struct SDL_Window;

// IDYES, IDNO or IDOK; the escape answer (No, or OK) when the box cannot
// be shown, or the run is ending. owner null: centred on the display.
int ShowHostMessageBox(SDL_Window* owner, const char* text, const char* caption, UINT type);
