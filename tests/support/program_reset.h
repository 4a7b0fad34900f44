// What a whole run of the program in this process leaves behind that the
// next run must not see: devices, the window, the state and the controls.
#pragma once

#include "app/game_app.h"
#include "render/render_device.h"
#include "shell/globals.h"

inline void ResetProgramState() {
  g_gameApp.ReleaseDevices();
  g_gameApp.state = GameApp::NotStarted;
  g_mainWindow = nullptr;
  g_appActive = 0;
  g_appReady = 0;
  g_mouseX = 0;
  g_mouseY = 0;
  g_renderDevice = nullptr;
  g_runControls = RunControls{};
}
