/*
 * Makes the main window, starts the controller on it and runs the message loop, which gives the
 * game a step when the window is active and ready and no message waits. No step runs until WinMain
 * sets g_appReady after Init. A step that returns 0 or reaches the limit destroys the window, and
 * the quit message posted on WM_DESTROY then ends the loop.
 */
#include "app/win_main.h"

#include "app/game_app.h"
#include "settings/game_settings.h"
#include "shell/globals.h"

RunControls g_runControls;

namespace {

constexpr const char* kClassName = "QIRA";
constexpr int kIconResource = 103;
constexpr UINT kClassRecordSize = 48;

void RegisterMainWindowClass(HINSTANCE instance) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = kClassRecordSize;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIconResource));
  windowClass.hIconSm = windowClass.hIcon;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = kClassName;
  RegisterClassExA(&windowClass);
}

// The window was made 640x480 on the outside; grow it by its frame.
void SizeClientArea(HWND window) {
  RECT outer, client;
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  // An outer width of 640 around a client width of 634 gives 640 + 640 - 634 = 646.
  const int width = outer.right - outer.left + g_screenWidth - client.right;
  const int height = outer.bottom - outer.top + g_screenHeight - client.bottom;
  SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

bool StepLimitReached() { return g_runControls.stepLimit > 0 && g_runControls.stepsRun >= g_runControls.stepLimit; }

void RunStep() {
  const int result = g_gameApp.Step();
  ++g_runControls.stepsRun;
  g_gameApp.story.AfterStep(g_runControls.stepsRun);
  // Destroys the window directly, so the close button's question is not asked.
  if (result == 0 || StepLimitReached()) DestroyWindow(g_mainWindow);
}

void RunMessageLoop(MSG& msg) {
  while (msg.message != WM_QUIT) {
    // While active it only peeks, which leaves idle passes for steps; otherwise GetMessageA
    // blocks, so an inactive game uses no processor time. GetMessageA returns 0 for WM_QUIT but
    // fills msg, and the loop's test then ends it.
    const BOOL taken = g_appActive ? PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) : GetMessageA(&msg, nullptr, 0, 0);
    if (taken) {
      DispatchMessageA(&msg);
    } else if (g_appActive && g_appReady) {
      RunStep();
    }
  }
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, char*, int) {
  RegisterMainWindowClass(instance);
  g_mainWindow =
      CreateWindowExA(0, kClassName, g_gameSettings.windowTitle.c_str(), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                      CW_USEDEFAULT, CW_USEDEFAULT, g_screenWidth, g_screenHeight, nullptr, nullptr, instance, nullptr);
  if (!g_mainWindow) return -1;
  SizeClientArea(g_mainWindow);
  ShowWindow(g_mainWindow, SW_SHOWNORMAL);
  UpdateWindow(g_mainWindow);
  if (g_gameApp.Init(g_mainWindow) < 0) return -2;
  g_renderDevice = g_gameApp.renderDevice;

  MSG msg{};
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  g_appReady = 1;
  RunMessageLoop(msg);
  return static_cast<int>(msg.wParam);
}
