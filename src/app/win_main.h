// The program's entry point and main window procedure.
#pragma once

#include "platform/win32.h"

class Trace;

int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand);
LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What the command line adds to the message loop: a step limit that ends
// the run like the close button answered Yes, and a line of trace per step.
struct RunControls {
  int stepLimit = 0;  // 0: no limit
  Trace* trace = nullptr;
  int stepsRun = 0;
};
extern RunControls g_runControls;
