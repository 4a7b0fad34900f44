/*
 * Defines the shell's shared variables, with no window or device at first.
 */
#include "shell/globals.h"

#include "base/game_numbers.h"

HWND g_mainWindow = nullptr;
int g_appActive = 0;
int g_appReady = 0;
int g_mouseX = 0;
int g_mouseY = 0;
RenderDevice* g_renderDevice = nullptr;
int g_screenWidth = kScreenWidth;
int g_screenHeight = kScreenHeight;
