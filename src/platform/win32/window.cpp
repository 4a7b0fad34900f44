// Window classes and windows: geometry, showing, destroying, and calling a
// window's procedure.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/ddraw/driver_profile.h"
#include "platform/host.h"
#include "platform/win32.h"
#include "platform/win32/win32_internal.h"

// What an HWND points to. CreateWindowExA allocates it and DestroyWindow deletes it, so a handle
// can outlast its window: check it with Live before reading a field.
struct Window {
  WNDPROC procedure = nullptr;
  HICON icon = nullptr;
  DWORD style = 0;
  RECT outer{0, 0, 0, 0};  // screen coordinates
  bool shown = false;
  bool destroying = false;
};

namespace {

// The frame a captioned window gets around its client area.
constexpr int kBorder = 3;
constexpr int kCaption = 23;
constexpr int kDefaultX = 100;
constexpr int kDefaultY = 100;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

struct WindowClass {
  WNDPROC procedure;
  HICON icon;
};

struct Registry {
  std::map<std::string, WindowClass> classes;
  std::set<Window*> windows;
};

// Allocated once and not deleted, so it can still be used while other static objects are being
// destroyed.
Registry& TheRegistry() {
  static auto* registry = new Registry;
  return *registry;
}

// Looks the pointer up by value, so a handle no longer in the set is turned away without being
// dereferenced.
Window* Live(HWND window) {
  if (!window || TheRegistry().windows.count(window) == 0) return nullptr;
  return window;
}

RECT FrameInsets(const Window& window) {
  if ((window.style & WS_CAPTION) == 0) return RECT{0, 0, 0, 0};
  // The caption adds to the top inset only: the client area starts 3 pixels right of and 26 below
  // the outer corner.
  return RECT{kBorder, kBorder + kCaption, kBorder, kBorder};
}

RECT ClientInScreen(const Window& window) {
  const RECT insets = FrameInsets(window);
  RECT client{window.outer.left + insets.left, window.outer.top + insets.top, window.outer.right - insets.right,
              window.outer.bottom - insets.bottom};
  // An outer rectangle smaller than its frame gives an empty client area, not a negative one:
  // captioned, from 0 to 4 across, left is 3 and right 1, so right is raised to 3.
  if (client.right < client.left) client.right = client.left;
  if (client.bottom < client.top) client.bottom = client.top;
  return client;
}

int OrDefault(int value, int fallback) { return value == CW_USEDEFAULT ? fallback : value; }

}  // namespace

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
  if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) return 0;
  auto& classes = TheRegistry().classes;
  // An existing class is left as it was, so registering a name twice returns 0. Classes are not
  // removed, so the map's size numbers the new one: 1 for the first, 2 for the second.
  const auto [entry, added] =
      classes.emplace(windowClass->lpszClassName, WindowClass{windowClass->lpfnWndProc, windowClass->hIcon});
  if (!added) return 0;
  return static_cast<ATOM>(classes.size());
}

HWND CreateWindowExA(DWORD, const char* className, const char* title, DWORD style, int x, int y, int width, int height,
                     HWND, HMENU, HINSTANCE, void*) {
  if (!className || DriverCallFails("CreateWindowExA")) return nullptr;
  const auto found = TheRegistry().classes.find(className);
  if (found == TheRegistry().classes.end()) return nullptr;

  auto window = std::make_unique<Window>();
  window->procedure = found->second.procedure;
  window->icon = found->second.icon;
  window->style = style;
  const int left = OrDefault(x, kDefaultX);
  // A default x decides the top as well, and y is then ignored. With all defaults the outer
  // rectangle runs from 100, 100 to 740, 580.
  const int top = x == CW_USEDEFAULT ? kDefaultY : y;
  window->outer = RECT{left, top, left + OrDefault(width, kDefaultWidth), top + OrDefault(height, kDefaultHeight)};
  HWND handle = window.release();
  // Must come before WM_CREATE, because SendWindowMessage drops messages for handles that are not
  // in the set.
  TheRegistry().windows.insert(handle);

  // An answer of -1 refuses the window: it is removed and deleted before the host hears of it, and
  // no WM_DESTROY is sent.
  if (SendWindowMessage(handle, WM_CREATE, 0, 0) == -1) {
    TheRegistry().windows.erase(handle);
    delete handle;
    return nullptr;
  }
  const RECT client = ClientInScreen(*handle);
  // The host is given the client size: a captioned window of 640 by 480 is reported as 634 by 451.
  CurrentHost().WindowCreated(handle, title ? title : "", client.right - client.left, client.bottom - client.top);
  return handle;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (!Live(window) || !rect) return FALSE;
  *rect = window->outer;
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  if (!Live(window) || !rect) return FALSE;
  const RECT client = ClientInScreen(*window);
  *rect = RECT{0, 0, client.right - client.left, client.bottom - client.top};
  return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  if (!Live(window) || !point) return FALSE;
  const RECT client = ClientInScreen(*window);
  point->x += client.left;
  point->y += client.top;
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
  if (!Live(window)) return FALSE;
  RECT& outer = window->outer;
  if ((flags & SWP_NOMOVE) == 0) {
    outer.right += x - outer.left;
    outer.bottom += y - outer.top;
    outer.left = x;
    outer.top = y;
  }
  // The size includes the frame and is measured from the left and top as they now stand, moved or
  // not. A negative size counts as 0.
  outer.right = outer.left + (width < 0 ? 0 : width);
  outer.bottom = outer.top + (height < 0 ? 0 : height);
  return TRUE;
}

// Shifts the outer rectangle so that the client corner lands on the point, keeping the size. A
// client corner at 103, 126 sent to 0, 0 puts the outer corner at -3, -26.
void MoveWindowClient(HWND window, int x, int y) {
  if (!Live(window)) return;
  const RECT client = ClientInScreen(*window);
  const int dx = x - client.left;
  const int dy = y - client.top;
  window->outer =
      RECT{window->outer.left + dx, window->outer.top + dy, window->outer.right + dx, window->outer.bottom + dy};
}

// A window shown for the first time is activated and told its size and
// place, as the platform does before ShowWindow returns.
BOOL ShowWindow(HWND window, int) {
  if (!Live(window)) return FALSE;
  if (window->shown) return TRUE;
  window->shown = true;
  CurrentHost().WindowShown(window);
  // The host call may have destroyed the window, so it is looked up again before being read. The
  // sends below need no such test: SendWindowMessage makes its own, and the client area is already
  // copied.
  if (!Live(window)) return FALSE;
  const RECT client = ClientInScreen(*window);
  SendWindowMessage(window, WM_ACTIVATEAPP, 1, 0);
  SendWindowMessage(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right - client.left, client.bottom - client.top));
  SendWindowMessage(window, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
  return FALSE;
}

BOOL UpdateWindow(HWND window) {
  if (!Live(window)) return FALSE;
  // Painting goes straight to the procedure, not through the queue. A window not yet shown gets no
  // WM_PAINT, yet the call succeeds.
  if (window->shown) SendWindowMessage(window, WM_PAINT, 0, 0);
  return TRUE;
}

// The destroying flag turns away a second call made from within WM_DESTROY. The window stays live
// until that message is handled, or it would not be delivered; queued messages are dropped
// afterwards, so those posted by the handler go too.
BOOL DestroyWindow(HWND window) {
  if (!Live(window) || window->destroying) return FALSE;
  window->destroying = true;
  CurrentHost().WindowDestroyed(window);
  SendWindowMessage(window, WM_DESTROY, 0, 0);
  DropWindowMessages(window);
  TheRegistry().windows.erase(window);
  delete window;
  return TRUE;
}

// WM_CLOSE ends in the window's deletion, so a procedure that passes it here must not use the
// window afterwards.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
  if (message == WM_CLOSE) DestroyWindow(window);
  return 0;
}

// Calls the procedure at once, without the queue. A null or destroyed window gives 0, so
// dispatching a message posted to no window does nothing.
LRESULT SendWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Live(window)) return 0;
  return window->procedure(window, message, wParam, lParam);
}

HICON WindowIcon(HWND window) { return Live(window) ? window->icon : nullptr; }

bool IsLiveWindow(HWND window) { return Live(window) != nullptr; }
