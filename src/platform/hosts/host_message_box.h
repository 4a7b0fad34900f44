// The real host's modal message box: CP949 text and caption, Yes/No or OK
// buttons in Korean, drawn by the host itself in a window of the game's
// own process; a stop signal closes it at once.
#pragma once

#include <functional>

#include "platform/win32.h"

struct SDL_Window;

// IDYES, IDNO or IDOK. owner null: centred on the display; repaintOwner
// redraws the owner while the box covers it. The cancel answer (No, or OK)
// when the run is ending. A box that cannot be shown is one line on
// standard error, and answers Yes to a question: the only one the game
// asks is whether to quit, and a player who cannot see it must be able to.
int ShowHostMessageBox(SDL_Window* owner, const char* text, const char* caption, UINT type,
                       const std::function<void()>& repaintOwner);
