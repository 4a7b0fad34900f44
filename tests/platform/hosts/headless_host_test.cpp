/*
 * Drives a HeadlessHost through the Win32 calls of a game loop and checks what it does in place of
 * screen, input devices and speakers. Time is counted in steps: a PeekMessageA loop first receives
 * what the coming step's script events posted, then finds the queue empty once the step is due.
 * Key and button events change the state GetAsyncKeyState reports, while moves and window events
 * arrive as messages. Frames and audio are kept or written per step. The current host, the message
 * queue, the message box log and g_messages are global, so the fixture resets them around each
 * test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/host.h"
#include "platform/hosts/headless_host.h"
#include "platform/win32.h"

namespace {

namespace fs = std::filesystem;

// "확인" and "정말로 끝내시겠습니까?" in CP949.
const char kConfirmCaption[] = "\xC8\xAE\xC0\xCE";
const char kQuitQuestion[] = "\xC1\xA4\xB8\xBB\xB7\xCE \xB3\xA1\xB3\xBB\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?";

std::vector<UINT> g_messages;

// Posting the quit message on WM_DESTROY is what lets a GetMessageA loop end once the window is
// destroyed.
LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_messages.push_back(message);
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(window, message, wParam, lParam);
}

class HeadlessHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearMessageQueue();
    MessageBoxLog().clear();
    g_messages.clear();
    // The process id keeps test processes running side by side out of each other's directory.
    dir_ = fs::temp_directory_path() / ("lirae_host_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    SetCurrentHost(nullptr);  // the test's host is gone already
    if (IsLiveWindow(window_)) DestroyWindow(window_);
    // Comes after DestroyWindow, because Proc answers WM_DESTROY by posting a quit message that
    // would otherwise reach the next test.
    ClearMessageQueue();
    fs::remove_all(dir_);
  }
  // Installs the host, then opens a window whose messages go to Proc. The host must outlive every
  // message call the test makes afterwards.
  void Use(HeadlessHost* host) {
    SetCurrentHost(host);
    WNDCLASSEXA windowClass{};
    windowClass.lpfnWndProc = Proc;
    windowClass.lpszClassName = "HEADLESSTEST";
    RegisterClassExA(&windowClass);
    // The outer size leaves a 640x480 client area: 6 pixels of the width and 29 of the height go
    // to frame and caption.
    window_ = CreateWindowExA(0, "HEADLESSTEST", "", WS_CAPTION, 0, 0, 646, 509, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window_, SW_SHOWNORMAL);
    // Creating and showing the window sends messages of its own; dropping them lets tests count
    // from zero.
    g_messages.clear();
  }
  // Runs the loop's idle pass: dispatches what the step's input posted and
  // returns once the step is due.
  void IdleUntilStep() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }

  fs::path dir_;
  // Stays null in tests that do not call Use, and may name a window the run has already destroyed;
  // TearDown asks IsLiveWindow for both reasons.
  HWND window_ = nullptr;
};

TEST_F(HeadlessHostTest, MessageBoxesAreLoggedAndAnsweredByRule) {
  // A forced value of 0 leaves the choice to the box's default button, so MB_DEFBUTTON2 turns Yes
  // into No. A forced IDYES has no effect on a box that offers just OK.
  const struct {
    UINT type;
    int forced;
    int answer;
    const char* name;
  } cases[] = {
      {MB_OK, 0, IDOK, "OK"},
      {MB_OK | MB_ICONERROR, IDYES, IDOK, "OK"},
      {MB_YESNO | MB_DEFBUTTON2, 0, IDNO, "No"},
      {MB_YESNO, 0, IDYES, "Yes"},
      {MB_YESNO | MB_DEFBUTTON2, IDYES, IDYES, "Yes"},
      {MB_YESNO, IDNO, IDNO, "No"},
  };
  for (const auto& c : cases) {
    HeadlessHost host;
    host.SetYesNoAnswer(c.forced);
    SetCurrentHost(&host);
    MessageBoxLog().clear();
    testing::internal::CaptureStderr();
    // The text goes in as CP949 bytes and must come out converted, both in the log and on stderr.
    EXPECT_EQ(MessageBoxA(nullptr, kQuitQuestion, kConfirmCaption, c.type), c.answer);
    const std::string expected = std::string("확인: 정말로 끝내시겠습니까? -> ") + c.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "messagebox: " + expected + "\n");
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0], expected);
  }
}

TEST_F(HeadlessHostTest, DefaultHostAnswersAndLogsToo) {
  // With no host set, a default one answers. The line break in the text becomes a space, so that
  // one box stays one log entry.
  SetCurrentHost(nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "two\nlines", "Error", MB_OK), IDOK);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(MessageBoxLog().size(), 1u);
  EXPECT_EQ(MessageBoxLog()[0], "Error: two lines -> OK");
  EXPECT_EQ(GetAsyncKeyState(VK_RETURN), 0);
}

TEST_F(HeadlessHostTest, ScriptedInputIsAppliedBeforeItsStep) {
  HeadlessOptions options;
  std::string error;
  // "key" and "click" each hold for one step: return is down in step 2 and up in step 3, the left
  // button down in step 4 and up in step 5.
  ASSERT_TRUE(ParseInputScript("1 move 10 20\n2 key return\n4 click 5 6", &options.events, &error));
  HeadlessHost host(options);
  Use(&host);

  IdleUntilStep();
  EXPECT_EQ(host.StepCount(), 1);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], WM_MOUSEMOVE);
  EXPECT_EQ(GetAsyncKeyState(VK_RETURN), 0);

  IdleUntilStep();
  EXPECT_EQ(host.StepCount(), 2);
  // The high bit, 0x8000, says the key is down now.
  EXPECT_NE(GetAsyncKeyState(VK_RETURN) & 0x8000, 0);
  IdleUntilStep();
  EXPECT_EQ(host.StepCount(), 3);
  EXPECT_EQ(GetAsyncKeyState(VK_RETURN), 0);
  IdleUntilStep();
  EXPECT_EQ(host.StepCount(), 4);
  EXPECT_NE(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
  // The two messages are the moves of steps 1 and 4; neither the key nor the button posted one.
  EXPECT_EQ(g_messages.size(), 2u);
  IdleUntilStep();
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
}

TEST_F(HeadlessHostTest, WaitingDeliversTheNextEventsAtOnceAndThenEndsTheRun) {
  HeadlessOptions options;
  std::string error;
  ASSERT_TRUE(ParseInputScript("1 deactivate\n50 activate\n60 down a", &options.events, &error));
  HeadlessHost host(options);
  Use(&host);

  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // step 1's input: the deactivation
  EXPECT_EQ(msg.message, WM_ACTIVATEAPP);
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_EQ(host.StepCount(), 0) << "the step whose input deactivated has not begun";
  // Waiting does not run through steps 2 to 49: the events of step 50 are delivered straight away.
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_ACTIVATEAPP);
  EXPECT_EQ(msg.wParam, 1u);
  EXPECT_EQ(host.StepCount(), 0) << "waiting counts no step";

  testing::internal::CaptureStderr();
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0)) << "the key event posts nothing; then input ends";
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ending the run"), std::string::npos);
  EXPECT_EQ(msg.message, WM_QUIT);
  // The key event of step 60 was applied during the wait although it gave GetMessageA nothing to
  // return.
  EXPECT_NE(GetAsyncKeyState('A'), 0);
  EXPECT_FALSE(IsLiveWindow(window_));
  EXPECT_EQ(g_messages.back(), WM_DESTROY);
}

TEST_F(HeadlessHostTest, WindowEventsBecomeWindowMessages) {
  HeadlessOptions options;
  std::string error;
  ASSERT_TRUE(ParseInputScript("1 minimize\n1 restore\n1 close\n1 deactivate\n1 activate", &options.events, &error));
  HeadlessHost host(options);
  Use(&host);
  // The messages are collected, not dispatched: DefWindowProcA would answer WM_CLOSE by destroying
  // the window.
  std::vector<MSG> taken;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) taken.push_back(msg);
  ASSERT_EQ(taken.size(), 5u);
  EXPECT_EQ(taken[0].message, WM_SIZE);
  EXPECT_EQ(taken[0].wParam, SIZE_MINIMIZED);
  EXPECT_EQ(taken[1].message, WM_SIZE);
  EXPECT_EQ(taken[1].wParam, SIZE_RESTORED);
  EXPECT_EQ(taken[1].lParam, MAKELPARAM(640, 480));
  EXPECT_EQ(taken[2].message, WM_CLOSE);
  EXPECT_EQ(taken[3].message, WM_ACTIVATEAPP);
  EXPECT_EQ(taken[3].wParam, 0u);
  EXPECT_EQ(taken[4].wParam, 1u);
}

// A constant tone, two samples per frame, that also records how many frames each call asked for.
class ToneSource : public AudioSource {
 public:
  void RenderAudio(float* samples, int frames) override {
    calls.push_back(frames);
    for (int i = 0; i < frames * 2; ++i) samples[i] = 0.5f;
  }
  std::vector<int> calls;
};

TEST_F(HeadlessHostTest, AudioIsPulledOneStepAtATimeAndWrittenAsWav) {
  HeadlessOptions options;
  options.audioOutPath = (dir_ / "out.wav").string();
  HeadlessHost host(options);
  std::string error;
  // Start opens the audio file, so it comes before the first step; otherwise the silence of that
  // step would have nowhere to go.
  ASSERT_TRUE(host.Start(&error)) << error;
  Use(&host);
  IdleUntilStep();  // silence before the music starts
  ToneSource tone;
  ASSERT_TRUE(CurrentHost().OpenAudio(&tone, &error));
  IdleUntilStep();
  IdleUntilStep();
  // Ends the pulls from tone, while the file goes on with silence for the step that follows.
  CurrentHost().CloseAudio();
  IdleUntilStep();
  EXPECT_EQ(tone.calls, (std::vector<int>{kAudioFramesPerStep, kAudioFramesPerStep}));
  ASSERT_TRUE(host.Finish());

  std::ifstream file(options.audioOutPath, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Four steps, one silent, two with the tone and one silent again, at 4 bytes a frame: two
  // channels of 16 bits. The 44 bytes added below are the WAV header.
  const size_t dataBytes = 4u * kAudioFramesPerStep * 4;
  ASSERT_EQ(bytes.size(), 44 + dataBytes);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(bytes[40] | bytes[41] << 8 | bytes[42] << 16, static_cast<int>(dataBytes));
  // Joins the two little-endian bytes of a frame's first channel. A sample of 0.5 is stored as 0.5
  // * 32768 = 16384.
  auto sample = [&](size_t frame) { return static_cast<int16_t>(bytes[44 + frame * 4] | bytes[45 + frame * 4] << 8); };
  EXPECT_EQ(sample(0), 0);
  EXPECT_EQ(sample(kAudioFramesPerStep), 16384);
  EXPECT_EQ(sample(3 * kAudioFramesPerStep), 0);
}

TEST_F(HeadlessHostTest, AudioFileThatCannotBeOpenedIsRefused) {
  HeadlessOptions options;
  // The directory "missing" is not created, so opening the file fails and Start has to report it.
  options.audioOutPath = (dir_ / "missing" / "out.wav").string();
  HeadlessHost host(options);
  std::string error;
  EXPECT_FALSE(host.Start(&error));
  EXPECT_NE(error.find("out.wav"), std::string::npos);
}

TEST_F(HeadlessHostTest, FramesAreKeptAndScreenshotsWrittenForTheirStep) {
  HeadlessOptions options;
  options.screenshots = {{2, (dir_ / "two.png").string()}, {9, (dir_ / "nine.png").string()}};
  HeadlessHost host(options);
  Use(&host);
  std::vector<uint32_t> pixels(4 * 3, 0x00FF8000);
  // Rows are 4 pixels apart but 3 wide, so index 5 is row 1, column 1. Packed without the spare
  // column it moves to 1 * 3 + 1 = 4.
  pixels[5] = 0x00123456;
  const FrameView frame{pixels.data(), 3, 3, 4};
  IdleUntilStep();
  host.PresentFrame(frame, RECT{10, 20, 13, 23});
  EXPECT_FALSE(fs::exists(dir_ / "two.png"));
  IdleUntilStep();
  host.PresentFrame(frame, RECT{10, 20, 13, 23});
  EXPECT_TRUE(fs::exists(dir_ / "two.png"));
  EXPECT_EQ(host.PresentCount(), 2);
  ASSERT_EQ(host.LastFrame().size(), 9u);
  EXPECT_EQ(host.LastFrame()[4], 0x00123456u) << "rows are packed at the frame's width";
  EXPECT_EQ(host.LastDestination().left, 10);

  std::ifstream png(dir_ / "two.png", std::ios::binary);
  char signature[8];
  png.read(signature, 8);
  // A PNG starts with a byte that is not text; the three letters follow it.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");

  testing::internal::CaptureStderr();
  // The run stopped after step 2, so the screenshot asked for at step 9 was not taken and Finish
  // reports failure.
  EXPECT_FALSE(host.Finish());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("step 9"), std::string::npos);
}

}  // namespace
