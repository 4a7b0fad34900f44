// The program's entry point and main window procedure.
#pragma once

#include <functional>

#include "platform/win32.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand);
LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What the program adds to the message loop: a step limit that ends the
// run like the close button answered Yes, and a call after every step (the
// trace's line), given the step's number from 1.
struct RunControls {
  int stepLimit = 0;  // 0: no limit
  std::function<void(int step)> afterStep;
  int stepsRun = 0;
};
extern RunControls g_runControls;
