// Message boxes, key sampling, hit tests, debug output and the stock
// objects the window class names.
#include <cstdio>
#include <cstring>

#include "platform/host.h"
#include "platform/win32.h"

struct CursorResource {
  int id;
};

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  return CurrentHost().ShowMessageBox(owner, text, caption, type);
}

SHORT GetAsyncKeyState(int virtualKey) { return CurrentHost().AsyncKeyState(virtualKey); }

BOOL PtInRect(const RECT* rect, POINT point) {
  if (!rect) return FALSE;
  return point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
  if (!a || !b) return FALSE;
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

void OutputDebugStringA(const char* text) {
  if (!text) return;
  const size_t length = std::strlen(text);
  std::fputs(text, stderr);
  if (length == 0 || text[length - 1] != '\n') std::fputc('\n', stderr);
}

// One arrow for every request: the hosts draw their own pointer.
HCURSOR LoadCursorA(HINSTANCE, const char*) {
  static CursorResource arrow{32512};
  return &arrow;
}

// Stock objects belong to the system; nobody deletes them.
HGDIOBJ GetStockObject(int) {
  static GdiObject whiteBrush;
  return &whiteBrush;
}
