// The real host's own message box played end to end, on a virtual X
// server that has only its built-in fonts and under a Wayland compositor
// on one: closing the window asks in a box over it that keys and the mouse
// answer, and 예 quits; without a font to draw the box, the question lets
// the player quit and an error box is one line; a pure Wayland session
// shows the game's picture, says once when it cannot, and shows its box.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/game_app.h"
#include "e2e/e2e_support.h"
#include "platform/gdi/font_renderer.h"
#include "platform/hosts/box_layout.h"
#include "support/bitmap_file.h"
#include "support/virtual_x_server.h"
#include "support/x_display.h"

namespace {

namespace fs = std::filesystem;

constexpr auto kPatience = std::chrono::seconds(20);

// The quit question's caption and its line when it cannot be shown.
const std::string kQuitCaption = "확인";
const std::string kQuitQuestion = "정말로 끝내시겠습니까?";

// The built program with additions to the environment, some of its
// variables removed; its standard output and error go to a file.
class Program {
 public:
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

  bool Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
             const std::vector<std::string>& removed, const fs::path& errors) {
    std::vector<std::string> words = {LIRAE_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ != 0) return pid_ > 0;
    for (const std::string& name : removed) unsetenv(name.c_str());
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    const int out = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0) _exit(127);
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    execv(argv[0], argv.data());
    _exit(127);
  }

  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = 0;
    return false;
  }

  // The exit status once it ended within the patience; else -1, killed.
  int Wait() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (Running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!Running()) return status_;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
    return -1;
  }

 private:
  pid_t pid_ = 0;
  int status_ = -1;
};

// Waits until the condition holds, the program ends or patience runs out.
bool AwaitThat(Program& program, const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline && program.Running()) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The window library's session bus client leaks a kilobyte once when no
// bus is there; the leak checker would turn that into exit status 1.
std::string SessionBusLeakIgnored(const fs::path& dir) {
  const fs::path rules = dir / "session-bus.supp";
  WriteFileText(rules, "leak:libdbus-1.so\n");
  const char* options = std::getenv("LSAN_OPTIONS");
  return "LSAN_OPTIONS=" + (options && *options ? std::string(options) + ":" : std::string()) +
         "suppressions=" + rules.string();
}

// The client libraries under the window library's Wayland driver
// (libdecor, the GL driver its windows' surfaces go through) leave memory
// behind at exit on their own, as a bare SDL program on Wayland shows: the
// leak checker is off for the Wayland runs; the X11 runs keep it.
std::string LeakCheckOff() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return "ASAN_OPTIONS=" + (options && *options ? std::string(options) + ":" : std::string()) + "detect_leaks=0";
}

class RealHostBoxTest : public OnVirtualXServer<e2e::ScratchTest> {
 protected:
  void SetUp() override {
    OnVirtualXServer::SetUp();
    if (IsSkipped()) return;
    fs::create_directories(root_ / "empty");
    WriteFileText(root_ / "no-fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
  }

  // The game on the X server, its saves in the scratch folder.
  bool Play(const std::string& game, std::vector<std::string> environment = {}) {
    environment.insert(environment.end(), {"DISPLAY=" + server_.Display(), "SDL_VIDEODRIVER=x11",
                                           "SDL_AUDIODRIVER=dummy", SessionBusLeakIgnored(root_)});
    return program_.Start({"--game", game, "--data-dir", (root_ / "data").string()}, environment, {},
                          root_ / "errors.txt");
  }

  std::string Errors() const { return ReadFileText(root_ / "errors.txt"); }

  // The game's window once it shows: the program's one named window that
  // is not the box.
  unsigned long AwaitGameWindow(XDisplay& x) {
    unsigned long game = 0;
    AwaitThat(program_, [&] {
      for (const XNamedWindow& window : x.Windows()) {
        if (window.name != kQuitCaption) game = window.id;
      }
      return game != 0;
    });
    return game;
  }

  // The quit question's box once it shows and has the keyboard.
  unsigned long AwaitBox(XDisplay& x) {
    unsigned long box = 0;
    AwaitThat(program_, [&] {
      box = x.FindWindow(kQuitCaption);
      return box != 0 && x.Focused() == box;
    });
    return box;
  }

  Program program_;
};

TEST_F(RealHostBoxTest, ClosingTheWindowAsksInABoxOverItAndYesQuits) {
  XDisplay x(server_.Display());
  ASSERT_TRUE(x.Ready()) << "no X test extension";
  ASSERT_TRUE(Play(LIRAE_SOURCE_DIR "/demo"));
  const unsigned long game = AwaitGameWindow(x);
  ASSERT_NE(game, 0u) << Errors();

  // Escape answers No: the box goes, the game plays on.
  x.Close(game);
  unsigned long box = AwaitBox(x);
  ASSERT_NE(box, 0u) << Errors();
  XScreenRect gamePlace;
  XScreenRect boxPlace;
  ASSERT_TRUE(x.Place(game, &gamePlace) && x.Place(box, &boxPlace));
  EXPECT_NEAR(boxPlace.x + boxPlace.width / 2, gamePlace.x + gamePlace.width / 2, 1) << "centred over the game";
  EXPECT_NEAR(boxPlace.y + boxPlace.height / 2, gamePlace.y + gamePlace.height / 2, 1);
  x.Type(kXkEscape);
  ASSERT_TRUE(AwaitThat(program_, [&] { return x.FindWindow(kQuitCaption) == 0; })) << Errors();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(program_.Running()) << Errors();

  // A click on 예 quits.
  x.Close(game);
  box = AwaitBox(x);
  ASSERT_NE(box, 0u) << Errors();
  ASSERT_TRUE(x.Place(box, &boxPlace));
  FontRenderer* font = FindFontRenderer("GULIMCHE", 16, 400);
  ASSERT_NE(font, nullptr);
  const BoxRect yes =
      LayOutBox(*font, "\xC1\xA4\xB8\xBB\xB7\xCE \xB3\xA1\xB3\xBB\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?",
                MB_YESNO | MB_DEFBUTTON2)
          .buttons[0]
          .rect;
  x.MovePointer(boxPlace.x + yes.x + yes.width / 2, boxPlace.y + yes.y + yes.height / 2);
  x.Click();
  EXPECT_EQ(program_.Wait(), 0) << Errors();
  EXPECT_TRUE(e2e::MessageBoxes(Errors()).empty()) << Errors();
}

// Without a font the box cannot be drawn: the song's error box is one
// line, and closing the window quits, as the unseen question lets it.
TEST_F(RealHostBoxTest, WithoutAFontTheBoxesAreLinesAndClosingQuits) {
  XDisplay x(server_.Display());
  ASSERT_TRUE(x.Ready()) << "no X test extension";
  ASSERT_TRUE(
      Play((root_ / "empty").string(), {"FONTCONFIG_FILE=" + (root_ / "no-fonts.conf").string(), "LIRAE_FONT="}));
  const unsigned long game = AwaitGameWindow(x);
  ASSERT_NE(game, 0u) << Errors();
  ASSERT_TRUE(AwaitThat(program_, [&] { return CountOf(Errors(), "messagebox: DirectMusic: ") == 1; })) << Errors();
  x.Close(game);
  EXPECT_EQ(program_.Wait(), 0) << Errors();
  const std::string errors = Errors();
  EXPECT_EQ(CountOf(errors, "messagebox: " + kQuitCaption + ": " + kQuitQuestion +
                                " -> Yes (cannot be shown: no font to draw the box's text with)\n"),
            1)
      << errors;
  const std::vector<std::string> boxes = e2e::MessageBoxes(errors);
  ASSERT_EQ(boxes.size(), 2u) << errors;
  EXPECT_NE(boxes[0].find(" -> OK (cannot be shown: no font to draw the box's text with)"), std::string::npos)
      << boxes[0];
}

// ---- A pure Wayland session ---------------------------------------------------

// weston on its own X server, its X11 back end drawing in software: the
// compositor's picture, with the windows on it, is on the X server's
// screen for the test to read, and the test's keys and clicks reach it.
class Compositor {
 public:
  ~Compositor() { Stop(); }

  // False with why in error.
  bool Start(const fs::path& runtimeDir, std::string* error) {
    if (!x_.Start("1024x768x24")) {
      *error = "no Xvfb to run weston on";
      return false;
    }
    runtimeDir_ = runtimeDir;
    fs::create_directories(runtimeDir_);
    chmod(runtimeDir_.c_str(), 0700);
    socket_ = "lirae-test-" + std::to_string(getpid());
    const fs::path log = runtimeDir_ / "weston.log";
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      setenv("DISPLAY", x_.Display().c_str(), 1);
      setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      const std::string socketOption = "--socket=" + socket_;
      execlp("weston", "weston", "--backend=x11-backend.so", "--use-pixman", socketOption.c_str(), "--idle-time=0",
             "--width=800", "--height=600", static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 200 && !fs::exists(runtimeDir_ / socket_); ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (pid_ > 0 && fs::exists(runtimeDir_ / socket_)) return true;
    const std::string said = ReadFileText(log);
    *error = said.empty() ? "weston is not installed (tools/install-deps.sh installs it) or said nothing"
                          : "weston said: " + said.substr(said.size() > 600 ? said.size() - 600 : 0);
    Stop();
    return false;
  }

  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = 0;
    x_.Stop();
  }

  // What a program needs to be a client of the compositor only.
  std::vector<std::string> ClientEnvironment() const {
    return {"WAYLAND_DISPLAY=" + socket_, "XDG_RUNTIME_DIR=" + runtimeDir_.string(), "SDL_VIDEODRIVER=wayland",
            "SDL_AUDIODRIVER=dummy"};
  }
  const std::string& XDisplayName() const { return x_.Display(); }

 private:
  VirtualXServer x_;
  fs::path runtimeDir_;
  std::string socket_;
  pid_t pid_ = 0;
};

// The scene's background, a colour the compositor's picture shows nowhere
// else, and the title's quit item, in the client area.
constexpr uint32_t kBackground = 0x42825A;
constexpr int kQuitItemX = 428;
constexpr int kQuitItemY = 415;
// Of the box: its ground and its focused button's face.
constexpr uint32_t kBoxGround = 0xF0F0F0;
constexpr uint32_t kBoxFocus = 0xD8E6F8;

struct Found {
  int count = 0;
  int left = 0;  // the top left of where the colour is
  int top = 0;
};

Found Find(const std::vector<uint32_t>& pixels, int width, uint32_t colour) {
  Found found;
  found.left = width;
  found.top = static_cast<int>(pixels.size()) / std::max(1, width);
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (pixels[i] != colour) continue;
    ++found.count;
    found.left = std::min(found.left, static_cast<int>(i % width));
    found.top = std::min(found.top, static_cast<int>(i / width));
  }
  return found;
}

class RealHostWaylandTest : public e2e::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    std::string error;
    if (!compositor_.Start(root_ / "runtime", &error)) GTEST_SKIP() << "weston cannot start: " << error;
    x_ = std::make_unique<XDisplay>(compositor_.XDisplayName());
    if (!x_->Ready()) GTEST_SKIP() << "no X test extension to reach weston with";
  }
  void TearDown() override {
    x_.reset();
    compositor_.Stop();
    ScratchTest::TearDown();
  }

  bool Play(const std::vector<std::string>& arguments, std::vector<std::string> environment = {}) {
    for (const std::string& setting : compositor_.ClientEnvironment()) environment.push_back(setting);
    environment.push_back(LeakCheckOff());
    return program_.Start(arguments, environment, {"DISPLAY"}, root_ / "errors.txt");
  }

  std::string Errors() const { return ReadFileText(root_ / "errors.txt"); }

  // The compositor's X11 back end follows the pointer's moves from where
  // it came into its window: the pointer comes in from outside.
  void PointAt(int x, int y) {
    x_->MovePointer(kScreenWidth - 1, kScreenHeight - 1);
    x_->MovePointer(x, y);
  }
  std::vector<uint32_t> Screen() { return x_->Pixels(XScreenRect{0, 0, kScreenWidth, kScreenHeight}); }

  static constexpr int kScreenWidth = 1024;
  static constexpr int kScreenHeight = 768;
  Compositor compositor_;
  std::unique_ptr<XDisplay> x_;
  Program program_;
};

TEST_F(RealHostWaylandTest, ThePictureReachesTheWindowAndTheQuitBoxAnswers) {
  const fs::path game = root_ / "game";
  fs::copy(fs::path(LIRAE_SOURCE_DIR) / "demo", game, fs::copy_options::recursive);
  WriteSolidBitmap(game / "data" / "solid.bmp", 640, 480, kBackground);
  WriteFileText(
      game / "scene" / "scn001.txt",
      "##SceneDescriptor\r\n##loadbg data\\solid.bmp\r\n##initend\r\n##say 100 \\line\\\r\n##nextscene -1\r\n");
  ASSERT_TRUE(Play({"--game", game.string(), "--start", "1", "--data-dir", (root_ / "data").string(), "--trace",
                    (root_ / "trace.jsonl").string()}));

  // The scene's ground, all of it but what the message window covers.
  Found ground;
  ASSERT_TRUE(AwaitThat(program_,
                        [&] {
                          ground = Find(Screen(), kScreenWidth, kBackground);
                          return ground.count > 640 * 300;
                        }))
      << ground.count << " pixels of the scene's ground on the screen: " << Errors();
  EXPECT_EQ(Errors().find("cannot draw"), std::string::npos) << Errors();

  // Escape leaves for the title, whose quit item asks.
  PointAt(ground.left + 320, ground.top + 100);
  x_->Type(kXkEscape);
  ASSERT_TRUE(AwaitThat(program_,
                        [&] {
                          const std::vector<e2e::TraceLine> trace = e2e::ReadTrace(root_ / "trace.jsonl");
                          return !trace.empty() && trace.back().Int("state", -1) == GameApp::TitleRun;
                        }))
      << "the title shows: " << Errors();
  PointAt(ground.left + kQuitItemX, ground.top + kQuitItemY);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // hovered at a step before the click
  x_->Click();
  ASSERT_TRUE(AwaitThat(program_,
                        [&] {
                          const std::vector<uint32_t> screen = Screen();
                          return Find(screen, kScreenWidth, kBoxGround).count > 10000 &&
                                 Find(screen, kScreenWidth, kBoxFocus).count > 1000;
                        }))
      << "the quit box shows: " << Errors();
  x_->Type(kXkY);
  EXPECT_EQ(program_.Wait(), 0) << Errors();
  EXPECT_TRUE(e2e::MessageBoxes(Errors()).empty()) << Errors();
  EXPECT_EQ(Errors().find("cannot draw"), std::string::npos) << Errors();
}

// Told to leave the window without a surface, the program says so once,
// with the reason, and plays on.
TEST_F(RealHostWaylandTest, AWindowThatCannotBeDrawnIntoIsSaidOnce) {
  ASSERT_TRUE(Play({"--game", LIRAE_SOURCE_DIR "/demo", "--data-dir", (root_ / "data").string(), "--frames", "120"},
                   {"SDL_FRAMEBUFFER_ACCELERATION=0"}));
  EXPECT_EQ(program_.Wait(), 0) << Errors();
  const std::string errors = Errors();
  EXPECT_EQ(CountOf(errors, "lirae: cannot draw into the window: "), 1) << errors;
  EXPECT_EQ(CountOf(errors, "lirae: cannot draw into the window: the wayland driver gave the window no surface\n"), 1)
      << errors;
}

}  // namespace
