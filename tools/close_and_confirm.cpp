// Closes the game's window on the X display named by DISPLAY as a window
// manager's close button does (WM_DELETE_WINDOW), waits for the quit
// question's box to take the keyboard, and answers 예 with Y (Return would
// press the question's default, 아니요). Typed through the X test
// extension, so it works with no window manager. Exits 0 once the key is
// typed, 1 with one line on standard error when what it waits for does not
// come in time.
// Build: c++ -O2 -o close_and_confirm close_and_confirm.cpp -lX11 -lXtst
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(60);
constexpr auto kPoll = std::chrono::milliseconds(50);

// Polls until found returns a window, or the patience runs out (None).
Window WaitFor(const std::function<Window()>& found) {
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    if (const Window window = found()) return window;
    std::this_thread::sleep_for(kPoll);
  }
  return None;
}

bool TakesDeleteWindow(Display* display, Window window) {
  const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  Atom* protocols = nullptr;
  int count = 0;
  if (!XGetWMProtocols(display, window, &protocols, &count)) return false;
  bool takes = false;
  for (int i = 0; i < count; ++i) takes = takes || protocols[i] == deleteWindow;
  XFree(protocols);
  return takes;
}

// The shown top-level windows that a close button could close, oldest first.
std::vector<Window> ClosableWindows(Display* display) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> closable;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return closable;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    if (TakesDeleteWindow(display, children[i])) closable.push_back(children[i]);
  }
  if (children) XFree(children);
  return closable;
}

Window TopLevelOf(Display* display, Window window) {
  const Window rootWindow = DefaultRootWindow(display);
  while (window != None && window != PointerRoot && window != rootWindow) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return None;
    if (children) XFree(children);
    if (parent == rootWindow) return window;
    window = parent;
  }
  return None;
}

void SendClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

void TypeKey(Display* display, KeySym keysym) {
  const KeyCode code = XKeysymToKeycode(display, keysym);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XFlush(display);
}

int Fail(const char* what) {
  std::fprintf(stderr, "close_and_confirm: %s\n", what);
  return 1;
}

}  // namespace

int main() {
  Display* display = nullptr;
  WaitFor([&] { return (display = XOpenDisplay(nullptr)) ? DefaultRootWindow(display) : None; });
  if (!display) return Fail("cannot open the display");
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) return Fail("the display has no X test extension");

  const Window game = WaitFor([&] {
    const std::vector<Window> windows = ClosableWindows(display);
    return windows.empty() ? None : windows.front();
  });
  if (!game) return Fail("no window to close came");
  SendClose(display, game);

  const Window box = WaitFor([&] {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    const Window top = TopLevelOf(display, focus);
    return top != game ? top : None;
  });
  if (!box) return Fail("no box took the keyboard after the close");
  TypeKey(display, XK_y);
  XCloseDisplay(display);
  return 0;
}
