// The program's entry point and main window procedure.
#pragma once

#include "platform/win32.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand);
LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What the program adds to the message loop: a step limit that ends the
// run like the close button answered Yes. (The layers over the story hear
// of every step through the story face.)
struct RunControls {
  int stepLimit = 0;  // 0: no limit
  int stepsRun = 0;
};
extern RunControls g_runControls;
