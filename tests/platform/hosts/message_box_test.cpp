// The real host's own message box under a virtual X server with only its
// built-in fonts: its answers to keys, clicks and its close button, the
// icon and text it draws, the text's wrapping, its place over the game's
// window whose input it takes while it shows, and the whole round through
// the host, answered by keys the X server's test extension types.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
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
#include "platform/hosts/video_drivers.h"
#include "platform/text/cp949.h"
#include "support/virtual_x_server.h"
#include "support/x_display.h"

namespace {

// "저장하지 않고 끝낼까요?"
const std::string kQuestion = "\xC0\xFA\xC0\xE5\xC7\xCF\xC1\xF6 \xBE\xCA\xB0\xED \xB3\xA1\xB3\xBE\xB1\xEE\xBF\xE4?";

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// One virtual X server for the test program, started at first need and
// ended with the program: the window library, never quit, keeps its
// connection to it. DISPLAY names it.
bool HaveXServer() {
  static VirtualXServer server;
  static const bool started = [] {
    if (!server.Start()) return false;
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return true;
  }();
  return started;
}

class BoxWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveXServer()) GTEST_SKIP() << "no Xvfb to show the box on";
    // Started as the real host starts it, and left up for the program's
    // life: quitting would unload the X client libraries with their own
    // allocations still held, which the leak checker then counts against
    // the test.
    std::string error;
    ASSERT_TRUE(StartVideo(&error)) << error;
  }

  std::unique_ptr<BoxWindow> Open(UINT type, SDL_Window* owner = nullptr) {
    BoxRequest request;
    request.type = type;
    request.captionCp949 = "Lirae";
    request.textCp949 = kQuestion;
    request.owner = owner;
    std::string error;
    std::unique_ptr<BoxWindow> box = BoxWindow::Open(request, &error);
    EXPECT_TRUE(box) << error;
    return box;
  }

  static void PushKey(uint32_t windowId, SDL_Keycode key, uint16_t mod = KMOD_NONE, uint8_t repeat = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = windowId;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat;
    SDL_PushEvent(&event);
  }

  static void PushButton(uint32_t windowId, uint32_t type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = windowId;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
  }

  static void PushWindowEvent(uint32_t windowId, uint8_t what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = windowId;
    event.window.event = what;
    SDL_PushEvent(&event);
  }
};

struct KeysCase {
  const char* label;
  UINT type;
  std::vector<SDL_Keycode> keys;
  int answer;
  uint16_t mod = KMOD_NONE;
};

TEST_F(BoxWindowTest, KeysMoveTheFocusAndAnswer) {
  const KeysCase cases[] = {
      {"Return presses the default Yes", MB_YESNO, {SDLK_RETURN}, IDYES},
      {"Escape answers No", MB_YESNO, {SDLK_ESCAPE}, IDNO},
      {"Right then Return presses No", MB_YESNO, {SDLK_RIGHT, SDLK_RETURN}, IDNO},
      {"Down moves as Right does", MB_YESNO, {SDLK_DOWN, SDLK_KP_ENTER}, IDNO},
      {"Left wraps round to No", MB_YESNO, {SDLK_LEFT, SDLK_SPACE}, IDNO},
      {"Up moves back from No to Yes", MB_YESNO | MB_DEFBUTTON2, {SDLK_UP, SDLK_RETURN}, IDYES},
      {"Tab twice comes back to Yes", MB_YESNO, {SDLK_TAB, SDLK_TAB, SDLK_SPACE}, IDYES},
      {"Shift+Tab moves back", MB_YESNO | MB_DEFBUTTON2, {SDLK_TAB, SDLK_RETURN}, IDYES, KMOD_LSHIFT},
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
    for (const SDL_Keycode key : c.keys) PushKey(box->WindowId(), key, c.mod);
    EXPECT_EQ(box->Run(), c.answer) << c.label;
  }
  // A key held since before the box shows repeats into it: that answers
  // nothing, its next press does.
  std::unique_ptr<BoxWindow> box = Open(MB_YESNO);
  ASSERT_TRUE(box);
  PushKey(box->WindowId(), SDLK_RETURN, KMOD_NONE, 1);
  PushKey(box->WindowId(), SDLK_RIGHT);
  PushKey(box->WindowId(), SDLK_RETURN);
  EXPECT_EQ(box->Run(), IDNO);
}

// A gamepad answers too: the D-pad moves the focus, A presses the focused
// button and B answers as Escape.
TEST_F(BoxWindowTest, APadsButtonsMoveTheFocusAndAnswer) {
  const struct {
    const char* label;
    UINT type;
    std::vector<SDL_GameControllerButton> buttons;
    int answer;
  } cases[] = {
      {"A presses the default No", MB_YESNO | MB_DEFBUTTON2, {SDL_CONTROLLER_BUTTON_A}, IDNO},
      {"B answers No", MB_YESNO, {SDL_CONTROLLER_BUTTON_B}, IDNO},
      {"Left then A presses Yes",
       MB_YESNO | MB_DEFBUTTON2,
       {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_A},
       IDYES},
      {"Right twice comes back",
       MB_YESNO,
       {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_A},
       IDYES},
      {"X and Y answer nothing",
       MB_YESNO,
       {SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_A},
       IDNO},
  };
  for (const auto& c : cases) {
    std::unique_ptr<BoxWindow> box = Open(c.type);
    ASSERT_TRUE(box) << c.label;
    for (const SDL_GameControllerButton button : c.buttons) {
      SDL_Event event{};
      event.type = SDL_CONTROLLERBUTTONDOWN;
      event.cbutton.button = static_cast<Uint8>(button);
      SDL_PushEvent(&event);
    }
    EXPECT_EQ(box->Run(), c.answer) << c.label;
  }
}

// A button answers when the left button goes down and up on it, as a
// player's click does; a press dragged off it to another answers nothing.
TEST_F(BoxWindowTest, ClicksAndTheCloseButtonAnswer) {
  std::unique_ptr<BoxWindow> box = Open(MB_YESNO);
  ASSERT_TRUE(box);
  const BoxRect yes = box->Layout().buttons[0].rect;
  const BoxRect no = box->Layout().buttons[1].rect;
  const uint32_t id = box->WindowId();
  PushButton(id, SDL_MOUSEBUTTONDOWN, 0, 0);  // outside every button: nothing
  PushButton(id, SDL_MOUSEBUTTONUP, 0, 0);
  PushButton(id, SDL_MOUSEBUTTONDOWN, yes.x + 4, yes.y + 4);
  PushButton(id, SDL_MOUSEBUTTONUP, no.x + 4, no.y + 4);
  PushButton(id, SDL_MOUSEBUTTONUP, yes.x + 4, yes.y + 4);  // released with no press before it
  PushButton(id, SDL_MOUSEBUTTONDOWN, no.x + no.width / 2, no.y + no.height / 2);
  PushButton(id, SDL_MOUSEBUTTONUP, no.x + no.width / 2, no.y + no.height / 2);
  EXPECT_EQ(box->Run(), IDNO);

  for (const UINT type : {UINT{MB_YESNO}, UINT{MB_OK}}) {
    box = Open(type);
    ASSERT_TRUE(box);
    PushWindowEvent(box->WindowId(), SDL_WINDOWEVENT_CLOSE);
    EXPECT_EQ(box->Run(), type == MB_OK ? IDOK : IDNO);
  }
}

int CountOf(const BoxWindow& box, const BoxRect& area, uint32_t colour) {
  int count = 0;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) count += box.Pixels()[y * box.Layout().width + x] == colour;
  }
  return count;
}

// The window shows what the box drew: its icon, its text, each button's
// label, and the focus where the keys moved it.
TEST_F(BoxWindowTest, TheIconTheTextAndTheLabelsAreDrawnOnTheWindow) {
  std::unique_ptr<BoxWindow> box = Open(MB_YESNO);
  ASSERT_TRUE(box);
  const BoxLayout& layout = box->Layout();
  EXPECT_GT(CountOf(*box, layout.textArea, 0), 100) << "the question's glyphs";
  for (const BoxButton& button : layout.buttons) EXPECT_GT(CountOf(*box, button.rect, 0), 10) << button.answer;
  EXPECT_GT(CountOf(*box, layout.iconArea, 0x2A64C8), 400) << "the question's blue disc";
  EXPECT_GT(CountOf(*box, layout.iconArea, 0xFFFFFF), 20) << "its mark";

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
  PushKey(box->WindowId(), SDLK_RIGHT);
  PushKey(box->WindowId(), SDLK_ESCAPE);
  box->Run();
  EXPECT_EQ(box->Focused(), 1);
  EXPECT_NE(box->Pixels(), yesFocused) << "the focus is drawn where it moved";

  box = Open(MB_ICONERROR);
  ASSERT_TRUE(box);
  EXPECT_GT(CountOf(*box, box->Layout().iconArea, 0xC42B1C), 400) << "the error's red disc";
}

// Over the game's window the box stands in its middle and takes its
// place as the one that gets input: every key is the box's, even one the
// window library gives the game while the focus moves; the game's clicks
// and close button go nowhere, its other events wait for the game, and
// its window is repainted when it needs it. Without one it stands in the
// screen's middle.
TEST_F(BoxWindowTest, TheBoxStandsOverTheGameWindowAndTakesItsInput) {
  SDL_Window* game = SDL_CreateWindow("game", 60, 40, 640, 480, 0);
  ASSERT_NE(game, nullptr) << SDL_GetError();
  // The window library merges a window's repaints: the display's own, for
  // the new window, are taken before the test's.
  SDL_Event event;
  for (int quiet = 0; quiet < 10; ++quiet) {
    if (SDL_PollEvent(&event)) quiet = 0;
    SDL_Delay(10);
  }
  std::unique_ptr<BoxWindow> box = Open(MB_YESNO, game);
  ASSERT_TRUE(box);
  int x = 0;
  int y = 0;
  SDL_GetWindowPosition(SDL_GetWindowFromID(box->WindowId()), &x, &y);
  EXPECT_EQ(x, 60 + (640 - box->Layout().width) / 2);
  EXPECT_EQ(y, 40 + (480 - box->Layout().height) / 2);

  const uint32_t gameId = SDL_GetWindowID(game);
  const uint32_t waiting = SDL_RegisterEvents(1);
  SDL_Event user{};
  user.type = waiting;
  // A click of the game's where the box's Yes is, as the box sees it.
  const BoxRect yes = box->Layout().buttons[0].rect;
  PushButton(gameId, SDL_MOUSEBUTTONDOWN, yes.x + 4, yes.y + 4);
  PushButton(gameId, SDL_MOUSEBUTTONUP, yes.x + 4, yes.y + 4);
  PushWindowEvent(gameId, SDL_WINDOWEVENT_CLOSE);
  PushWindowEvent(gameId, SDL_WINDOWEVENT_EXPOSED);
  SDL_PushEvent(&user);
  PushKey(gameId, SDLK_RIGHT);
  PushKey(0, SDLK_RETURN);
  int repaints = 0;
  EXPECT_EQ(box->Run([&] { ++repaints; }), IDNO) << "the keys answered the box, the game's click did not";
  box.reset();
  EXPECT_GE(repaints, 1);

  bool exposed = false;
  bool userAfterExpose = false;
  // What waits in the queue, the display not asked again.
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    const bool ofGame =
        (event.type == SDL_WINDOWEVENT && event.window.windowID == gameId) ||
        (event.type == SDL_KEYDOWN && event.key.windowID == gameId) ||
        ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) && event.button.windowID == gameId);
    EXPECT_FALSE(ofGame && event.type == SDL_KEYDOWN) << "the box's key is not left for the game";
    EXPECT_FALSE(ofGame && event.type != SDL_WINDOWEVENT) << "the game's click was dropped";
    EXPECT_FALSE(ofGame && event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
        << "the game's close button was dropped";
    if (ofGame && event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) exposed = true;
    if (event.type == waiting) userAfterExpose = exposed;
  }
  EXPECT_TRUE(userAfterExpose) << "the other events wait for the game, in their order";
  SDL_DestroyWindow(game);

  box = Open(MB_OK);
  ASSERT_TRUE(box);
  SDL_GetWindowPosition(SDL_GetWindowFromID(box->WindowId()), &x, &y);
  EXPECT_EQ(x, (kScreenWidth - box->Layout().width) / 2);
  EXPECT_EQ(y, (kScreenHeight - box->Layout().height) / 2);
}

TEST(BoxLayoutTest, TextWrapsToTheWidthAtBlanksAndBetweenCharacters) {
  FontRenderer* font = FindFontRenderer("GULIMCHE", 16, 400);
  ASSERT_NE(font, nullptr);
  const int cell = font->CellWidth(2);
  auto width = [&](const std::string& line) { return BoxTextWidth(*font, line); };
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

bool Overlap(const BoxRect& a, const BoxRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Each type's icon and buttons; the icon, the text and the buttons never
// cover one another and stay inside the box.
TEST(BoxLayoutTest, EachTypeHasItsIconAndButtons) {
  FontRenderer* font = FindFontRenderer("GULIMCHE", 16, 400);
  ASSERT_NE(font, nullptr);
  const struct {
    UINT type;
    BoxIcon icon;
    std::vector<int> answers;
    int defaultButton;
    int cancelButton;
  } cases[] = {
      {MB_YESNO | MB_DEFBUTTON2, BoxIcon::kQuestion, {IDYES, IDNO}, 1, 1},
      {MB_YESNO, BoxIcon::kQuestion, {IDYES, IDNO}, 0, 1},
      {MB_ICONERROR, BoxIcon::kError, {IDOK}, 0, 0},
      {MB_OK, BoxIcon::kInformation, {IDOK}, 0, 0},
  };
  for (const auto& c : cases) {
    for (const std::string& text : {std::string("?"), kQuestion + "\n" + kQuestion + "\n" + kQuestion}) {
      const BoxLayout box = LayOutBox(*font, text, c.type);
      EXPECT_EQ(box.icon, c.icon) << c.type;
      std::vector<int> answers;
      for (const BoxButton& button : box.buttons) answers.push_back(button.answer);
      EXPECT_EQ(answers, c.answers) << c.type;
      EXPECT_EQ(box.defaultButton, c.defaultButton) << c.type;
      EXPECT_EQ(box.cancelButton, c.cancelButton) << c.type;
      const BoxRect whole{0, 0, box.width, box.height};
      std::vector<BoxRect> parts = {box.iconArea, box.textArea};
      for (const BoxButton& button : box.buttons) parts.push_back(button.rect);
      for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(whole.Contains(parts[i].x, parts[i].y) &&
                    whole.Contains(parts[i].x + parts[i].width - 1, parts[i].y + parts[i].height - 1))
            << c.type << " part " << i;
        for (size_t j = i + 1; j < parts.size(); ++j) EXPECT_FALSE(Overlap(parts[i], parts[j])) << i << " " << j;
      }
    }
  }
}

// ---- The whole round through the host, with keys typed by the X server ----

class HostMessageBoxTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveXServer()) GTEST_SKIP() << "no Xvfb to show the box on";
  }
};

// The box shows in the host's own process; once it has the keyboard, the
// keys go to it as a player's would.
TEST_F(HostMessageBoxTest, KeysTypedOnTheDisplayAnswerTheHostsBox) {
  XDisplay keys;
  if (!keys.Ready()) GTEST_SKIP() << "no X test extension";
  const struct {
    std::vector<unsigned long> typed;
    int answer;
  } cases[] = {{{kXkReturn}, IDYES}, {{kXkEscape}, IDNO}, {{kXkRight, kXkReturn}, IDNO}, {{kXkY}, IDYES}};
  RealHost host(RealHostOptions{});
  std::string error;
  ASSERT_TRUE(host.Start(&error)) << error;
  for (const auto& c : cases) {
    std::atomic<bool> done{false};
    std::thread typist([&] {
      XDisplay display;
      for (int i = 0; i < 500 && !done; ++i) {
        const unsigned long box = display.FindWindow("Lirae");
        if (box != 0 && display.Focused() == box) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      for (const unsigned long key : c.typed) display.Type(key);
    });
    const int answer = host.ShowMessageBox(nullptr, kQuestion.c_str(), "Lirae", MB_YESNO);
    done = true;
    typist.join();
    EXPECT_EQ(answer, c.answer) << c.typed.size() << " keys, the first " << std::hex << c.typed[0];
    // The box's window goes with its answer.
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
      gone = keys.FindWindow("Lirae") == 0;
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone);
  }
}

}  // namespace
