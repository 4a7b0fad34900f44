// A test's own connection to an X server: the top-level windows and their
// names, the keyboard's focus, the close button's request, keys and
// clicks typed through the X test extension as a player's would come, and
// the pixels on the screen. The few calls of Xlib and its test extension
// are looked up at run time, so their development headers need not be
// there; the event below is laid out as Xlib's own.
#pragma once

#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

struct XScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct XNamedWindow {
  unsigned long id = 0;
  std::string name;  // UTF-8, as the window library sets it
};

class XDisplay {
 public:
  // name empty: $DISPLAY.
  explicit XDisplay(const std::string& name = "") {
    x11_ = dlopen("libX11.so.6", RTLD_NOW);
    xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
    if (!x11_ || !xtst_) return;
    const bool found = Find(x11_, "XOpenDisplay", open_) && Find(x11_, "XCloseDisplay", close_) &&
                       Find(x11_, "XDefaultRootWindow", root_) && Find(x11_, "XQueryTree", queryTree_) &&
                       Find(x11_, "XFree", free_) && Find(x11_, "XInternAtom", internAtom_) &&
                       Find(x11_, "XGetWindowProperty", getProperty_) && Find(x11_, "XGetGeometry", getGeometry_) &&
                       Find(x11_, "XTranslateCoordinates", translate_) && Find(x11_, "XSendEvent", sendEvent_) &&
                       Find(x11_, "XGetImage", getImage_) && Find(x11_, "XGetPixel", getPixel_) &&
                       Find(x11_, "XDestroyImage", destroyImage_) && Find(x11_, "XKeysymToKeycode", keycode_) &&
                       Find(x11_, "XGetInputFocus", focus_) && Find(x11_, "XSync", sync_) &&
                       Find(x11_, "XSetErrorHandler", setErrorHandler_) && Find(xtst_, "XTestFakeKeyEvent", fakeKey_) &&
                       Find(xtst_, "XTestFakeButtonEvent", fakeButton_) &&
                       Find(xtst_, "XTestFakeMotionEvent", fakeMotion_);
    if (!found) return;
    // A window may go between two calls that name it (the tests look at
    // windows as they come and go): the error is no reason to end the test
    // program, as Xlib's own handler would. It is for the whole process.
    setErrorHandler_([](void*, void*) { return 0; });
    display_ = open_(name.empty() ? nullptr : name.c_str());
  }
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;
  ~XDisplay() {
    if (display_) close_(display_);
    if (xtst_) dlclose(xtst_);
    if (x11_) dlclose(x11_);
  }

  bool Ready() const { return display_ != nullptr; }

  // The root's children that have a name.
  std::vector<XNamedWindow> Windows() {
    std::vector<XNamedWindow> named;
    unsigned long root = 0;
    unsigned long parent = 0;
    unsigned long* children = nullptr;
    unsigned int count = 0;
    if (!queryTree_(display_, root_(display_), &root, &parent, &children, &count)) return named;
    for (unsigned int i = 0; i < count; ++i) {
      std::string name = Name(children[i]);
      if (!name.empty()) named.push_back({children[i], std::move(name)});
    }
    if (children) free_(children);
    return named;
  }

  // The first top-level window of that name, or 0.
  unsigned long FindWindow(const std::string& name) {
    for (const XNamedWindow& window : Windows()) {
      if (window.name == name) return window.id;
    }
    return 0;
  }

  unsigned long Focused() {
    unsigned long window = 0;
    int revert = 0;
    focus_(display_, &window, &revert);
    return window;
  }

  // Where the window is on the screen; false when it is gone.
  bool Place(unsigned long window, XScreenRect* rect) {
    unsigned long root = 0;
    unsigned long child = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    if (!getGeometry_(display_, window, &root, &x, &y, &width, &height, &border, &depth)) return false;
    if (!translate_(display_, window, root, 0, 0, &rect->x, &rect->y, &child)) return false;
    rect->width = static_cast<int>(width);
    rect->height = static_cast<int>(height);
    return true;
  }

  // What a window manager sends when the window's close button is pressed.
  void Close(unsigned long window) {
    XEventStorage event{};
    event.message.type = kClientMessage;
    event.message.window = window;
    event.message.messageType = internAtom_(display_, "WM_PROTOCOLS", 0);
    event.message.format = 32;
    event.message.data[0] = static_cast<long>(internAtom_(display_, "WM_DELETE_WINDOW", 0));
    sendEvent_(display_, window, 0, 0, &event);
    sync_(display_, 0);
  }

  // A key held for a few of the game's steps (it samples the keyboard).
  void Type(unsigned long keysym) {
    const unsigned int code = keycode_(display_, keysym);
    fakeKey_(display_, code, 1, 0);
    sync_(display_, 0);
    Hold();
    fakeKey_(display_, code, 0, 0);
    sync_(display_, 0);
  }

  void MovePointer(int x, int y) {
    fakeMotion_(display_, -1, x, y, 0);
    sync_(display_, 0);
  }

  // The left button pressed and held for a few steps at the pointer.
  void Click() {
    fakeButton_(display_, 1, 1, 0);
    sync_(display_, 0);
    Hold();
    fakeButton_(display_, 1, 0, 0);
    sync_(display_, 0);
  }

  // The screen's pixels in the rectangle, 0x00RRGGBB, row by row; empty
  // when they cannot be read.
  std::vector<uint32_t> Pixels(const XScreenRect& rect) {
    std::vector<uint32_t> pixels;
    void* image = getImage_(display_, root_(display_), rect.x, rect.y, static_cast<unsigned int>(rect.width),
                            static_cast<unsigned int>(rect.height), ~0UL, kZPixmap);
    if (!image) return pixels;
    pixels.reserve(static_cast<size_t>(rect.width) * rect.height);
    for (int y = 0; y < rect.height; ++y) {
      for (int x = 0; x < rect.width; ++x) pixels.push_back(static_cast<uint32_t>(getPixel_(image, x, y) & 0xFFFFFF));
    }
    destroyImage_(image);
    return pixels;
  }

 private:
  static constexpr int kClientMessage = 33;
  static constexpr int kZPixmap = 2;
  struct ClientMessage {
    int type;
    unsigned long serial;
    int sendEvent;
    void* display;
    unsigned long window;
    unsigned long messageType;
    int format;
    long data[5];
  };
  union XEventStorage {
    ClientMessage message;
    long pad[24];
  };

  template <typename Function>
  static bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
  }

  static void Hold() { std::this_thread::sleep_for(std::chrono::milliseconds(80)); }

  std::string Name(unsigned long window) {
    const unsigned long property = internAtom_(display_, "_NET_WM_NAME", 0);
    const unsigned long utf8 = internAtom_(display_, "UTF8_STRING", 0);
    unsigned long type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    std::string name;
    if (getProperty_(display_, window, property, 0, 1024, 0, utf8, &type, &format, &items, &after, &value) == 0 &&
        value) {
      name.assign(reinterpret_cast<const char*>(value), items);
    }
    if (value) free_(value);
    return name;
  }

  void* x11_ = nullptr;
  void* xtst_ = nullptr;
  void* display_ = nullptr;
  void* (*open_)(const char*) = nullptr;
  int (*close_)(void*) = nullptr;
  unsigned long (*root_)(void*) = nullptr;
  int (*queryTree_)(void*, unsigned long, unsigned long*, unsigned long*, unsigned long**, unsigned int*) = nullptr;
  int (*free_)(void*) = nullptr;
  unsigned long (*internAtom_)(void*, const char*, int) = nullptr;
  int (*getProperty_)(void*, unsigned long, unsigned long, long, long, int, unsigned long, unsigned long*, int*,
                      unsigned long*, unsigned long*, unsigned char**) = nullptr;
  int (*getGeometry_)(void*, unsigned long, unsigned long*, int*, int*, unsigned int*, unsigned int*, unsigned int*,
                      unsigned int*) = nullptr;
  int (*translate_)(void*, unsigned long, unsigned long, int, int, int*, int*, unsigned long*) = nullptr;
  int (*sendEvent_)(void*, unsigned long, int, long, XEventStorage*) = nullptr;
  void* (*getImage_)(void*, unsigned long, int, int, unsigned int, unsigned int, unsigned long, int) = nullptr;
  unsigned long (*getPixel_)(void*, int, int) = nullptr;
  int (*destroyImage_)(void*) = nullptr;
  unsigned char (*keycode_)(void*, unsigned long) = nullptr;
  int (*focus_)(void*, unsigned long*, int*) = nullptr;
  int (*sync_)(void*, int) = nullptr;
  using ErrorHandler = int (*)(void*, void*);
  ErrorHandler (*setErrorHandler_)(ErrorHandler) = nullptr;
  int (*fakeKey_)(void*, unsigned int, int, unsigned long) = nullptr;
  int (*fakeButton_)(void*, unsigned int, int, unsigned long) = nullptr;
  int (*fakeMotion_)(void*, int, int, int, unsigned long) = nullptr;
};

// X keysyms the tests type.
inline constexpr unsigned long kXkReturn = 0xFF0D;
inline constexpr unsigned long kXkEscape = 0xFF1B;
inline constexpr unsigned long kXkRight = 0xFF53;
inline constexpr unsigned long kXkY = 0x79;
