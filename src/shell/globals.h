// The shell's shared state: the main window, activity flags, the mouse
// position and the fixed screen size.
#pragma once

#include "platform/win32.h"

class RenderDevice;

extern HWND g_mainWindow;
extern int g_appActive;
extern int g_appReady;
extern int g_mouseX;
extern int g_mouseY;
extern RenderDevice* g_renderDevice;
extern int g_screenWidth;
extern int g_screenHeight;
