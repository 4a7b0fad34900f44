/*
 * Exercises the window, message queue, rectangle and debug output calls of the Win32 layer on a
 * headless host. The fixture registers a class whose procedure records each message in g_seen, so
 * a test clears the record, makes a call and compares what arrived. Sent messages show up there at
 * once, posted ones only after they are fetched and dispatched. The record, the queue and the
 * driver profile outlive a test, so the fixture resets them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ddraw/driver_profile.h"
#include "platform/host.h"
#include "platform/hosts/headless_host.h"
#include "platform/win32.h"

namespace {

struct Seen {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A window procedure is a plain function with no test object to reach, so its record and its
// switch are globals.
std::vector<Seen> g_seen;
bool g_destroyOnClose = false;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_seen.push_back({window, message, wParam, lParam});
  // The exit code 3 comes back as the wParam of WM_QUIT, which the destroying test checks.
  if (message == WM_DESTROY) PostQuitMessage(3);
  // Without the switch a WM_CLOSE is only recorded and the window stays; with it the default
  // procedure destroys the window, which calls back in here with WM_DESTROY.
  if (message == WM_CLOSE && g_destroyOnClose) return DefWindowProcA(window, message, wParam, lParam);
  return 0;
}

class Win32WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentHost(&host_);
    ClearMessageQueue();
    g_seen.clear();
    g_destroyOnClose = false;
    WNDCLASSEXA windowClass{};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = "TESTCLASS";
    RegisterClassExA(&windowClass);  // a second registration fails; the first stays
  }
  void TearDown() override {
    // Destroying comes before clearing the queue, because RecordingProc answers WM_DESTROY by
    // posting a quit that the next test would otherwise meet.
    if (window_) DestroyWindow(window_);
    ClearMessageQueue();
    g_driverProfile = DriverProfile{};
    // The host is a member of the fixture, so the global pointer must be dropped before the
    // fixture goes.
    SetCurrentHost(nullptr);
  }
  HWND MakeWindow() {
    // The handle is kept for TearDown; a test that destroys the window itself sets window_ back to
    // null. 640 by 480 is the outer size, frame included.
    window_ = CreateWindowExA(0, "TESTCLASS", "t", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                              CW_USEDEFAULT, 640, 480, nullptr, nullptr, nullptr, nullptr);
    return window_;
  }

  HeadlessHost host_;
  HWND window_ = nullptr;
};

TEST_F(Win32WindowTest, RegisteringAClassTwiceFails) {
  WNDCLASSEXA windowClass{};
  windowClass.lpfnWndProc = RecordingProc;
  windowClass.lpszClassName = "TESTCLASS";
  // SetUp has already registered this name, so even the first call here is a repeat.
  EXPECT_EQ(RegisterClassExA(&windowClass), 0);
  EXPECT_EQ(RegisterClassExA(nullptr), 0);
}

TEST_F(Win32WindowTest, UnknownClassOrInjectedFailureGivesNoWindow) {
  EXPECT_EQ(CreateWindowExA(0, "NOSUCH", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  // The class exists, so only the injected failure can make the creation return null.
  g_driverProfile.failingCalls = {"CreateWindowExA"};
  EXPECT_EQ(MakeWindow(), nullptr);
}

TEST_F(Win32WindowTest, FrameSurroundsTheClientAreaAndSizingMakesItExact) {
  ASSERT_NE(MakeWindow(), nullptr);
  ASSERT_FALSE(g_seen.empty());
  EXPECT_EQ(g_seen[0].message, WM_CREATE);
  RECT outer, client;
  ASSERT_TRUE(GetWindowRect(window_, &outer));
  ASSERT_TRUE(GetClientRect(window_, &client));
  EXPECT_EQ(outer.right - outer.left, 640);
  EXPECT_EQ(client.left, 0);
  EXPECT_LT(client.right, 640);
  EXPECT_LT(client.bottom, 480);

  // Adds the client area's shortfall to the outer size. If a 640 wide window had a client 634
  // wide, the new width would be 640 + 640 - 634 = 646, leaving exactly 640 inside the frame.
  SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left + 640 - client.right,
               outer.bottom - outer.top + 480 - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
  RECT sized;
  GetClientRect(window_, &client);
  GetWindowRect(window_, &sized);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  EXPECT_EQ(sized.left, outer.left) << "SWP_NOMOVE keeps the place";

  POINT origin{0, 0};
  ASSERT_TRUE(ClientToScreen(window_, &origin));
  EXPECT_GT(origin.x, sized.left);
  EXPECT_GT(origin.y, sized.top);

  // Places the client area's corner, not the frame's, at 300, 200, so client point 5, 6 lands at
  // 305, 206 on the screen.
  MoveWindowClient(window_, 300, 200);
  POINT moved{5, 6};
  ClientToScreen(window_, &moved);
  EXPECT_EQ(moved.x, 305);
  EXPECT_EQ(moved.y, 206);
  GetClientRect(window_, &client);
  EXPECT_EQ(client.right, 640) << "moving keeps the size";
}

TEST_F(Win32WindowTest, ShowingActivatesAndSizesTheWindowBeforeReturning) {
  ASSERT_NE(MakeWindow(), nullptr);
  // Drops the messages of creation, so the count below is of showing alone.
  g_seen.clear();
  ShowWindow(window_, SW_SHOWNORMAL);
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[0].message, WM_ACTIVATEAPP);
  EXPECT_EQ(g_seen[0].wParam, 1u);
  EXPECT_EQ(g_seen[1].message, WM_SIZE);
  EXPECT_EQ(g_seen[1].wParam, SIZE_RESTORED);
  EXPECT_EQ(g_seen[2].message, WM_MOVE);
  EXPECT_TRUE(MessageQueueEmpty()) << "sent, not posted";

  g_seen.clear();
  ShowWindow(window_, SW_SHOWNORMAL);
  EXPECT_TRUE(g_seen.empty()) << "only the first showing activates";
  UpdateWindow(window_);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].message, WM_PAINT);
}

TEST_F(Win32WindowTest, PostedMessagesArriveInOrderThroughDispatch) {
  ASSERT_NE(MakeWindow(), nullptr);
  g_seen.clear();
  PostMessageA(window_, WM_MOUSEMOVE, 0, MAKELPARAM(1, 2));
  PostMessageA(window_, WM_PAINT, 0, 0);
  MSG msg;
  // PM_NOREMOVE leaves the message queued, so the next peek must return the same mouse move.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_MOUSEMOVE);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  DispatchMessageA(&msg);
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  DispatchMessageA(&msg);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(g_seen[0].lParam, MAKELPARAM(1, 2));
  EXPECT_EQ(g_seen[1].message, WM_PAINT);
  EXPECT_TRUE(MessageQueueEmpty());
}

TEST_F(Win32WindowTest, DestroyingSendsDestroyDropsItsMessagesAndQuitComesNext) {
  ASSERT_NE(MakeWindow(), nullptr);
  HWND window = window_;
  // Left waiting on purpose: if destroying did not drop it, the GetMessageA below would return
  // this paint before the quit.
  PostMessageA(window, WM_PAINT, 0, 0);
  g_seen.clear();
  ASSERT_TRUE(DestroyWindow(window));
  window_ = nullptr;
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].message, WM_DESTROY);
  EXPECT_FALSE(DestroyWindow(window));
  EXPECT_FALSE(PostMessageA(window, WM_PAINT, 0, 0));
  RECT rect;
  EXPECT_FALSE(GetClientRect(window, &rect));

  MSG msg;
  // GetMessageA returns false for WM_QUIT but still fills in the message, so its code can be read.
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_TRUE(MessageQueueEmpty());
}

TEST_F(Win32WindowTest, DefaultCloseDestroysTheWindow) {
  ASSERT_NE(MakeWindow(), nullptr);
  g_destroyOnClose = true;
  PostMessageA(window_, WM_CLOSE, 0, 0);
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  DispatchMessageA(&msg);
  // The chain ran inside the dispatch: WM_CLOSE, the default procedure, WM_DESTROY, then the
  // posted quit that ends the loop below.
  EXPECT_FALSE(IsLiveWindow(window_));
  window_ = nullptr;
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
}

TEST(Win32ServicesTest, PtInRectIncludesLeftTopAndExcludesRightBottom) {
  const RECT rect{10, 20, 30, 40};
  const struct {
    POINT point;
    BOOL inside;
  } cases[] = {
      {{10, 20}, TRUE}, {{29, 39}, TRUE},  {{30, 20}, FALSE}, {{10, 40}, FALSE},
      {{9, 25}, FALSE}, {{15, 19}, FALSE}, {{-5, -5}, FALSE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PtInRect(&rect, c.point), c.inside) << c.point.x << "," << c.point.y;
  }
  EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));
  // The right and bottom edges are excluded, so a rectangle with left equal to right holds no
  // point, not even its own corner.
  const RECT empty{5, 5, 5, 5};
  EXPECT_FALSE(PtInRect(&empty, POINT{5, 5}));
}

TEST(Win32ServicesTest, EqualRectComparesEveryEdge) {
  const RECT rect{10, 20, 30, 40};
  // Each rectangle is one off in a single edge, so a comparison that skipped an edge would fail on
  // one of them.
  const RECT cases[] = {{11, 20, 30, 40}, {10, 21, 30, 40}, {10, 20, 31, 40}, {10, 20, 30, 41}};
  for (const RECT& other : cases) EXPECT_FALSE(EqualRect(&rect, &other)) << other.left << "," << other.top;
  const RECT same = rect;
  EXPECT_TRUE(EqualRect(&rect, &same));
  EXPECT_FALSE(EqualRect(&rect, nullptr));
}

TEST(Win32ServicesTest, DebugOutputIsOneLineOnStderr) {
  testing::internal::CaptureStderr();
  OutputDebugStringA("copy failed");
  OutputDebugStringA("already ended\n");
  // A line end is added only where the text lacks one.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "copy failed\nalready ended\n");
}

}  // namespace
