// The real host's own message box under a virtual X server: its answers
// to keys, clicks and its close button, the text it draws, the text's
// wrapping, and the whole round through a process of its own, answered
// by keys the X server's test extension types.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/font_renderer.h"
#include "platform/hosts/box_layout.h"
#include "platform/hosts/box_window.h"
#include "platform/hosts/real_host.h"
#include "platform/text/cp949.h"
#include "support/display_number.h"

namespace {

// "저장하지 않고 끝낼까요?"
const std::string kQuestion = "\xC0\xFA\xC0\xE5\xC7\xCF\xC1\xF6 \xBE\xCA\xB0\xED \xB3\xA1\xB3\xBE\xB1\xEE\xBF\xE4?";

std::string FindXvfb() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    const std::string path = std::string(dir) + "/Xvfb";
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

// One virtual X server for the suite; DISPLAY names it.
class XServer {
 public:
  static bool Start() {
    if (pid_ > 0) return true;
    const std::string xvfb = FindXvfb();
    int ends[2];
    if (xvfb.empty() || pipe(ends) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      close(ends[0]);
      const int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, STDERR_FILENO);
      dup2(devNull, STDOUT_FILENO);
      const std::string fd = std::to_string(ends[1]);
      execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "800x600x24",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[1]);
    const std::string number = ReadDisplayNumber(ends[0]);
    close(ends[0]);
    if (number.empty()) return false;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return true;
  }
  static void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  static inline pid_t pid_ = 0;
};

class BoxWindowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { haveServer_ = XServer::Start(); }
  static void TearDownTestSuite() { XServer::Stop(); }
  void SetUp() override {
    if (!haveServer_) GTEST_SKIP() << "no Xvfb to show the box on";
    // Left up for the program's life: quitting would unload the X client
    // libraries with their own allocations still held, which the leak
    // checker then counts against the test.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }

  std::unique_ptr<BoxWindow> Open(UINT type, const std::string& text = kQuestion) {
    BoxRequest request;
    request.type = type;
    request.captionCp949 = "Lirae";
    request.textCp949 = text;
    std::string error;
    std::unique_ptr<BoxWindow> box = BoxWindow::Open(request, &error);
    EXPECT_TRUE(box) << error;
    return box;
  }

  static void PushKey(const BoxWindow& box, SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = box.WindowId();
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
  }

  static inline bool haveServer_ = false;
};

struct KeysCase {
  const char* label;
  UINT type;
  std::vector<SDL_Keycode> keys;
  int answer;
};

TEST_F(BoxWindowTest, KeysMoveTheFocusAndAnswer) {
  const KeysCase cases[] = {
      {"Return presses the default Yes", MB_YESNO, {SDLK_RETURN}, IDYES},
      {"Escape answers No", MB_YESNO, {SDLK_ESCAPE}, IDNO},
      {"Right then Return presses No", MB_YESNO, {SDLK_RIGHT, SDLK_RETURN}, IDNO},
      {"Left wraps round to No", MB_YESNO, {SDLK_LEFT, SDLK_SPACE}, IDNO},
      {"Tab twice comes back to Yes", MB_YESNO, {SDLK_TAB, SDLK_TAB, SDLK_SPACE}, IDYES},
      {"the second button as default", MB_YESNO | MB_DEFBUTTON2, {SDLK_RETURN}, IDNO},
      {"Y answers Yes whatever has the focus", MB_YESNO | MB_DEFBUTTON2, {SDLK_y}, IDYES},
      {"N answers No", MB_YESNO, {SDLK_a, SDLK_n}, IDNO},
      {"OK by Return", MB_OK, {SDLK_RETURN}, IDOK},
      {"OK by Escape", MB_OK | MB_ICONERROR, {SDLK_ESCAPE}, IDOK},
      {"Y on a box without Yes does nothing", MB_OK, {SDLK_y, SDLK_n, SDLK_RETURN}, IDOK},
  };
  for (const KeysCase& c : cases) {
    std::unique_ptr<BoxWindow> box = Open(c.type);
    ASSERT_TRUE(box) << c.label;
    for (const SDL_Keycode key : c.keys) PushKey(*box, key);
    EXPECT_EQ(box->Run(), c.answer) << c.label;
  }
}

TEST_F(BoxWindowTest, ClicksAndTheCloseButtonAnswer) {
  std::unique_ptr<BoxWindow> box = Open(MB_YESNO);
  ASSERT_TRUE(box);
  const BoxRect no = box->Layout().buttons[1].rect;
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONUP;
  click.button.windowID = box->WindowId();
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = 0;  // outside every button: nothing
  click.button.y = 0;
  SDL_PushEvent(&click);
  click.button.x = no.x + no.width / 2;
  click.button.y = no.y + no.height / 2;
  SDL_PushEvent(&click);
  EXPECT_EQ(box->Run(), IDNO);

  for (const UINT type : {UINT{MB_YESNO}, UINT{MB_OK}}) {
    box = Open(type);
    ASSERT_TRUE(box);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = box->WindowId();
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);
    EXPECT_EQ(box->Run(), type == MB_OK ? IDOK : IDNO);
  }
}

int InkIn(const BoxWindow& box, const BoxRect& area) {
  int ink = 0;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) ink += box.Pixels()[y * box.Layout().width + x] == 0;
  }
  return ink;
}

// The window shows what the box drew: its text, each button's label, and
// the focus where the keys moved it.
TEST_F(BoxWindowTest, TheTextAndTheLabelsAreDrawnOnTheWindow) {
  std::unique_ptr<BoxWindow> box = Open(MB_YESNO);
  ASSERT_TRUE(box);
  const BoxLayout& layout = box->Layout();
  EXPECT_GT(InkIn(*box, layout.textArea), 100) << "the question's glyphs";
  for (const BoxButton& button : layout.buttons) EXPECT_GT(InkIn(*box, button.rect), 10) << button.answer;

  SDL_Window* window = SDL_GetWindowFromID(box->WindowId());
  ASSERT_NE(window, nullptr);
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  ASSERT_NE(surface, nullptr);
  SDL_Surface* shown = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0);
  ASSERT_NE(shown, nullptr);
  int differ = 0;
  for (int y = 0; y < layout.height; ++y) {
    const uint32_t* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(shown->pixels) + y * shown->pitch);
    for (int x = 0; x < layout.width; ++x) differ += (row[x] & 0xFFFFFF) != box->Pixels()[y * layout.width + x];
  }
  SDL_FreeSurface(shown);
  EXPECT_EQ(differ, 0) << "the window's surface holds the drawn box";

  const std::vector<uint32_t> yesFocused = box->Pixels();
  PushKey(*box, SDLK_RIGHT);
  PushKey(*box, SDLK_ESCAPE);
  box->Run();
  EXPECT_EQ(box->Focused(), 1);
  EXPECT_NE(box->Pixels(), yesFocused) << "the focus is drawn where it moved";
}

TEST(BoxLayoutTest, TextWrapsToTheWidthAtBlanksAndBetweenCharacters) {
  FontRenderer* font = FindFontRenderer("GULIMCHE", 16, 400);
  ASSERT_NE(font, nullptr);
  const int cell = font->CellWidth(2);
  auto width = [&](const std::string& line) {
    int w = 0;
    for (size_t pos = 0, bytes; (bytes = Cp949DrawnLength(line, pos)) > 0; pos += bytes) w += font->CellWidth(bytes);
    return w;
  };
  // Blanks: broken after the last one that fits, the blank itself dropped.
  EXPECT_EQ(WrapBoxText(*font, "aaaa bbbb cccc", width("aaaa bbbb")), (std::vector<std::string>{"aaaa bbbb", "cccc"}));
  // No blank: between two-byte characters, never inside one.
  std::string hangul;
  for (int i = 0; i < 7; ++i) hangul += "\xB0\xA1";  // "가"
  const std::vector<std::string> lines = WrapBoxText(*font, hangul, 3 * cell);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], hangul.substr(0, 6));
  EXPECT_EQ(lines[2], hangul.substr(0, 2));
  // Line breaks stay, an empty line too; nothing is lost.
  EXPECT_EQ(WrapBoxText(*font, "one\r\n\ntwo", 1000), (std::vector<std::string>{"one", "", "two"}));
  const BoxLayout box = LayOutBox(*font, std::string(400, 'x'), MB_OK);
  for (const std::string& line : box.lines) EXPECT_LE(width(line), box.textArea.width);
  EXPECT_LE(box.width, 800) << "a long text makes more lines, not a wider box";
  EXPECT_GT(box.lines.size(), 1u);
}

// ---- The whole round through the host, with keys typed by the X server ----

// The few calls of Xlib and its test extension the test types keys with,
// looked up at run time: their development headers need not be there.
class XKeys {
 public:
  XKeys() {
    x11_ = dlopen("libX11.so.6", RTLD_NOW);
    xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
    if (!x11_ || !xtst_) return;
    open_ = reinterpret_cast<OpenDisplay>(dlsym(x11_, "XOpenDisplay"));
    close_ = reinterpret_cast<CloseDisplay>(dlsym(x11_, "XCloseDisplay"));
    keycode_ = reinterpret_cast<KeysymToKeycode>(dlsym(x11_, "XKeysymToKeycode"));
    focus_ = reinterpret_cast<GetInputFocus>(dlsym(x11_, "XGetInputFocus"));
    flush_ = reinterpret_cast<Flush>(dlsym(x11_, "XFlush"));
    fake_ = reinterpret_cast<FakeKeyEvent>(dlsym(xtst_, "XTestFakeKeyEvent"));
    if (open_ && close_ && keycode_ && focus_ && flush_ && fake_) display_ = open_(nullptr);
  }
  ~XKeys() {
    if (display_) close_(display_);
    if (xtst_) dlclose(xtst_);
    if (x11_) dlclose(x11_);
  }
  bool Ready() const { return display_ != nullptr; }
  // Some window (not none, not the pointer's root) has the keyboard.
  bool SomeWindowFocused() {
    unsigned long window = 0;
    int revert = 0;
    focus_(display_, &window, &revert);
    return window > 1;
  }
  void Type(unsigned long keysym) {
    const unsigned char code = keycode_(display_, keysym);
    fake_(display_, code, 1, 0);
    fake_(display_, code, 0, 0);
    flush_(display_);
  }

 private:
  using OpenDisplay = void* (*)(const char*);
  using CloseDisplay = int (*)(void*);
  using KeysymToKeycode = unsigned char (*)(void*, unsigned long);
  using GetInputFocus = int (*)(void*, unsigned long*, int*);
  using Flush = int (*)(void*);
  using FakeKeyEvent = int (*)(void*, unsigned int, int, unsigned long);
  void* x11_ = nullptr;
  void* xtst_ = nullptr;
  void* display_ = nullptr;
  OpenDisplay open_ = nullptr;
  CloseDisplay close_ = nullptr;
  KeysymToKeycode keycode_ = nullptr;
  GetInputFocus focus_ = nullptr;
  Flush flush_ = nullptr;
  FakeKeyEvent fake_ = nullptr;
};

constexpr unsigned long kXkReturn = 0xFF0D;
constexpr unsigned long kXkEscape = 0xFF1B;
constexpr unsigned long kXkRight = 0xFF53;

class HostMessageBoxTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { haveServer_ = XServer::Start(); }
  static void TearDownTestSuite() { XServer::Stop(); }
  void SetUp() override {
    if (!haveServer_) GTEST_SKIP() << "no Xvfb to show the box on";
  }
  static inline bool haveServer_ = false;
};

// The box shows from a copy of this program; once it has the keyboard, the
// keys go to it as a player's would.
TEST_F(HostMessageBoxTest, KeysTypedOnTheDisplayAnswerTheHostsBox) {
  XKeys keys;
  if (!keys.Ready()) GTEST_SKIP() << "no X test extension";
  const struct {
    std::vector<unsigned long> typed;
    int answer;
  } cases[] = {{{kXkReturn}, IDYES}, {{kXkEscape}, IDNO}, {{kXkRight, kXkReturn}, IDNO}};
  RealHost host(RealHostOptions{});
  std::string error;
  ASSERT_TRUE(host.Start(&error)) << error;
  for (const auto& c : cases) {
    std::atomic<bool> done{false};
    std::thread typist([&] {
      XKeys display;
      for (int i = 0; i < 500 && !done && !display.SomeWindowFocused(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      for (const unsigned long key : c.typed) display.Type(key);
    });
    const int answer = host.ShowMessageBox(nullptr, kQuestion.c_str(), "Lirae", MB_YESNO);
    done = true;
    typist.join();
    EXPECT_EQ(answer, c.answer) << c.typed.size() << " keys, the first " << std::hex << c.typed[0];
    // The box's window is gone with its process: the keyboard is free again.
    for (int i = 0; i < 100 && keys.SomeWindowFocused(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace
