/*
 * Answers the main window's messages: it keeps the active flag, mouse and wheel up to date for the
 * game's steps, and passes moves, repaints and size changes to the render device. Cases that break
 * go on to DefWindowProcA, while destroying and closing end here.
 */
#include <cstdint>

#include "app/game_app.h"
#include "app/quit_question.h"
#include "app/win_main.h"
#include "render/render_device.h"
#include "shell/globals.h"

namespace {

// "화면 복원 실패" / "오류"
constexpr const char* kRestoreFailed = "\xC8\xAD\xB8\xE9 \xBA\xB9\xBF\xF8 \xBD\xC7\xC6\xD0";
constexpr const char* kErrorCaption = "\xBF\xC0\xB7\xF9";

void OnSize(HWND window, WPARAM kind) {
  if (kind == SIZE_MINIMIZED || kind == SIZE_MAXHIDE) {
    g_appActive = 0;
    return;
  }
  g_appActive = 1;
  if (g_appReady != 1) return;
  // Lowered during the restore because the message box runs a message loop of its own: a size or
  // move message arriving meanwhile must not reach the device.
  g_appReady = 0;
  if (g_gameApp.RestoreDevice(window) < 0) {
    MessageBoxA(window, kRestoreFailed, kErrorCaption, MB_ICONERROR);
    DestroyWindow(window);
  }
  g_appReady = 1;
}

}  // namespace

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      // The layers hear of the end first, while the devices still exist.
      g_gameApp.story.Ending();
      g_gameApp.ReleaseDevices();
      g_renderDevice = nullptr;  // it was the controller's, now deleted
      PostQuitMessage(0);
      return 0;
    case WM_MOVE:
      if (g_appActive && g_appReady && g_renderDevice) {
        // The casts keep the sign: a window left of the main monitor sends 0xFFF0, which means
        // -16, not 65520.
        g_renderDevice->MoveTo(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
      }
      break;
    case WM_SIZE:
      OnSize(window, wParam);
      break;
    case WM_PAINT:
      if (g_renderDevice) g_renderDevice->Present();
      break;
    case WM_CLOSE:
      if (AskToQuit(window)) {
        DestroyWindow(window);
      }
      // Does not go on to DefWindowProcA, which would destroy the window even after a No.
      return 0;
    case WM_ACTIVATEAPP:
      g_appActive = static_cast<int>(wParam);
      break;
    case WM_GETMINMAXINFO:
      if (lParam) reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{100, 100};
      break;
    case WM_MOUSEWHEEL:
      g_gameApp.story.AddWheel(static_cast<int16_t>(HIWORD(wParam)) / WHEEL_DELTA);
      break;
    case WM_MOUSEMOVE:
      g_mouseX = LOWORD(lParam);
      g_mouseY = HIWORD(lParam);
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
