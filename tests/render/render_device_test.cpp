/*
 * Drives a RenderDevice through creation, presenting, loss and release on a driver whose abilities
 * and failures are set in g_driverProfile. A test fills in the profile, calls Create, then looks
 * at the device's public fields, the message box log and the frames the headless host received.
 * The profile, the current host and the log are shared by the whole program, so the fixture resets
 * them around each test. The loops reuse one device object and therefore call ReleaseAll before
 * the next Create. The matrix tests at the end need neither window nor device.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/ddraw/driver_profile.h"
#include "platform/host.h"
#include "platform/hosts/headless_host.h"
#include "render/render_device.h"

namespace {

class RenderDeviceTest : public ::testing::Test {
 protected:
  // The profile and host come first because the window and the device made later work through
  // them. The log is emptied too, since tests compare its whole contents and would otherwise see
  // boxes from an earlier test.
  void SetUp() override {
    g_driverProfile = DriverProfile{};
    SetCurrentHost(&host_);
    MessageBoxLog().clear();
    WNDCLASSEXA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "RENDERDEVICETEST";
    RegisterClassExA(&windowClass);
    // No frame: the client area is the whole 640x480 window at (50, 60).
    window_ = CreateWindowExA(0, "RENDERDEVICETEST", "", 0, 50, 60, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  // The device goes before the window it was made on, and the host is unset last, so that it is
  // still current while both are being taken down. ReleaseAll also runs after tests whose Create
  // failed half way, which relies on it accepting null fields.
  void TearDown() override {
    device_.ReleaseAll();
    DestroyWindow(window_);
    ClearMessageQueue();
    g_driverProfile = DriverProfile{};
    SetCurrentHost(nullptr);
  }

  // What creation writes to stderr is captured and dropped, so that provoked failures don't fill
  // the test output. Googletest allows one stderr capture at a time: the capture has to be ended
  // here, before the result is returned, or the next Create would abort.
  HRESULT Create() {
    testing::internal::CaptureStderr();
    const HRESULT hr = device_.Create(window_);
    testing::internal::GetCapturedStderr();
    return hr;
  }

  // Tells which kind of device was chosen by asking the device itself. It needs a Create that got
  // as far as the device, as the pointer is used unchecked.
  GUID DeviceType() {
    D3DDEVICEDESC7 caps{};
    device_.device->GetCaps(&caps);
    return caps.deviceGUID;
  }

  // DirectDraw wants dwSize filled in before it writes a description. The z-buffer must exist, so
  // a test that may lack one asserts Create or the pointer first.
  DWORD ZDepth() {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    device_.zBuffer->GetSurfaceDesc(&desc);
    return desc.ddpfPixelFormat.dwZBufferBitDepth;
  }

  HeadlessHost host_;
  HWND window_ = nullptr;
  RenderDevice device_;
};

// The default profile leads to the first choice at each step: a TnL HAL device and a 32-bit
// z-buffer, with no message box shown.
TEST_F(RenderDeviceTest, CreatesEverythingOnTheDefaultDriver) {
  ASSERT_EQ(Create(), 0);
  EXPECT_NE(device_.ddraw, nullptr);
  EXPECT_NE(device_.primary, nullptr);
  EXPECT_NE(device_.backBuffer, nullptr);
  EXPECT_NE(device_.d3d, nullptr);
  EXPECT_NE(device_.device, nullptr);
  EXPECT_NE(device_.font, nullptr);
  ASSERT_NE(device_.zBuffer, nullptr);
  EXPECT_EQ(ZDepth(), 32u) << "the z depth of the 32-bit back buffer";
  EXPECT_TRUE(DeviceType() == IID_IDirect3DTnLHalDevice);
  // The screen rectangle is the client area in screen coordinates: the window stands at (50, 60),
  // so right is 50 + 640 = 690 and bottom is 60 + 480 = 540.
  EXPECT_EQ(device_.screenRect.left, 50);
  EXPECT_EQ(device_.screenRect.top, 60);
  EXPECT_EQ(device_.screenRect.right, 690);
  EXPECT_EQ(device_.screenRect.bottom, 540);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  device_.backBuffer->GetSurfaceDesc(&desc);
  EXPECT_EQ(desc.dwWidth, 640u);
  EXPECT_EQ(desc.dwHeight, 480u);
  EXPECT_TRUE(MessageBoxLog().empty());
  EXPECT_FLOAT_EQ(device_.eye.z, -4.06f);
  EXPECT_FLOAT_EQ(device_.up.y, 1.0f);
}

// A null z-buffer is a success here. The empty log tells this case from a z-buffer that was wanted
// and could not be had, which shows a box.
TEST_F(RenderDeviceTest, ZBufferlessHsrNeedsNoZBuffer) {
  g_driverProfile.zBufferlessHsr = true;
  EXPECT_EQ(Create(), 0);
  EXPECT_EQ(device_.zBuffer, nullptr);
  EXPECT_TRUE(MessageBoxLog().empty());
}

// The wanted depth is that of the desktop, wherever it stands in the driver's list; 16 bits is
// taken when it is missing. With a 32-bit desktop, {24, 32, 16} gives 32 although 24 comes first,
// while {16, 24} gives 16 and passes over the deeper 24.
TEST_F(RenderDeviceTest, ZFormatFallsBackToSixteenBitsAndTakesTheFirstOffered) {
  const struct {
    int desktopBits;
    std::vector<int> depths;
    DWORD expected;
  } cases[] = {
      {32, {16, 24}, 16},
      {32, {24, 32, 16}, 32},
      {16, {32, 16, 24}, 16},
      {32, {16, 32, 32}, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.desktopBits);
    g_driverProfile.desktopBits = c.desktopBits;
    g_driverProfile.zBufferDepths = c.depths;
    ASSERT_EQ(Create(), 0);
    EXPECT_EQ(ZDepth(), c.expected);
    // The next row creates on the same object, so what this row made has to be given up first.
    device_.ReleaseAll();
  }
}

// The rows follow the z-buffer's steps in order: finding a format, creating the surface, attaching
// it, setting the render target again. In the first row the desktop is 32 bits deep and the driver
// offers 24 alone, so neither 32 nor the fallback of 16 is found. Failures end in ERR_ZBUFFER
// except for exhausted video memory, which keeps its own code and shows a second box after the
// general one.
TEST_F(RenderDeviceTest, ZBufferFailuresShowTheirMessages) {
  const struct {
    const char* name;
    std::vector<int> depths;
    bool outOfVideoMemory;
    const char* failingCall;
    HRESULT result;
    std::vector<std::string> messages;
  } cases[] = {
      {"no format",
       {24},
       false,
       nullptr,
       ERR_ZBUFFER,
       {"Information: Device doesn't support requested zbuffer format -> OK"}},
      {"out of video memory",
       {32},
       true,
       nullptr,
       DDERR_OUTOFVIDEOMEMORY,
       {"Error: Couldn't create a ZBuffer surface -> OK", "Error: Out of video memory -> OK"}},
      {"surface refused",
       {32},
       false,
       "IDirectDraw7::CreateSurface(zbuffer)",
       ERR_ZBUFFER,
       {"Error: Couldn't create a ZBuffer surface -> OK"}},
      {"attach refused",
       {32},
       false,
       "IDirectDrawSurface7::AddAttachedSurface",
       ERR_ZBUFFER,
       {"Error: Couldn't attach zbuffer to render surface -> OK"}},
      {"target refused",
       {32},
       false,
       "IDirect3DDevice7::SetRenderTarget",
       ERR_ZBUFFER,
       {"Error: SetRenderTarget() failed after attaching zbuffer -> OK"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from a default profile keeps a failing call named by one row from reaching the
    // next.
    g_driverProfile = DriverProfile{};
    g_driverProfile.zBufferDepths = c.depths;
    g_driverProfile.videoMemoryExhausted = c.outOfVideoMemory;
    if (c.failingCall) g_driverProfile.failingCalls = {c.failingCall};
    MessageBoxLog().clear();
    EXPECT_EQ(Create(), c.result);
    // The whole list is compared, so an extra box or a changed order fails as well. An entry holds
    // the caption, the text and the answer the host gave.
    EXPECT_EQ(MessageBoxLog(), c.messages);
    device_.ReleaseAll();
    EXPECT_EQ(device_.zBuffer, nullptr);
  }
}

// The first choice, TnL HAL, is covered by the default driver test; these rows take away the
// better devices one after the other. GUIDs are compared by value through the pointer, since the
// device reports a copy.
TEST_F(RenderDeviceTest, DeviceFallsBackFromTnLHalToHalToRgb) {
  const struct {
    bool tnl, hal, rgb;
    const GUID* expected;
  } cases[] = {
      {false, true, true, &IID_IDirect3DHALDevice},
      {false, false, true, &IID_IDirect3DRGBDevice},
  };
  for (const auto& c : cases) {
    g_driverProfile.tnlHalAvailable = c.tnl;
    g_driverProfile.halAvailable = c.hal;
    g_driverProfile.rgbAvailable = c.rgb;
    ASSERT_EQ(Create(), 0);
    EXPECT_TRUE(DeviceType() == *c.expected);
    device_.ReleaseAll();
  }
  // The last row left TnL and HAL switched off, so without RGB no device kind remains. Create then
  // fails but keeps the surfaces it had already made, and the caller has to release them; here
  // TearDown does.
  g_driverProfile.rgbAvailable = false;
  EXPECT_LT(Create(), 0);
  EXPECT_EQ(device_.device, nullptr);
  EXPECT_NE(device_.backBuffer, nullptr) << "what was made stays until ReleaseAll";
}

// Failures outside the z-buffer come back as E_FAIL, without a translation to ERR_ZBUFFER. The
// rows stop Create at different depths, from before there is a DirectDraw object to the last
// render settings.
TEST_F(RenderDeviceTest, FailingStepsEndCreateWithTheirResult) {
  const struct {
    const char* call;
    HRESULT result;
  } cases[] = {
      {"DirectDrawCreateEx", E_FAIL},
      {"IDirectDraw7::QueryInterface", E_FAIL},
      {"IDirectDraw7::SetCooperativeLevel", E_FAIL},
      {"IDirectDraw7::CreateSurface(primary)", E_FAIL},
      {"IDirectDraw7::CreateClipper", E_FAIL},
      {"IDirectDraw7::CreateSurface(backbuffer)", E_FAIL},
      {"IDirect3DDevice7::SetViewport", E_FAIL},
      {"IDirect3DDevice7::SetMaterial", E_FAIL},
      {"IDirect3DDevice7::SetRenderState", E_FAIL},
      {"IDirect3DDevice7::SetTransform", E_FAIL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    g_driverProfile.failingCalls = {c.call};
    EXPECT_EQ(Create(), c.result);
    device_.ReleaseAll();
    // The second call checks that releasing a partly made device leaves nothing behind that would
    // be released twice.
    device_.ReleaseAll();
    EXPECT_EQ(device_.ddraw, nullptr);
    EXPECT_EQ(device_.primary, nullptr);
  }
  // Results nobody tests: the display mode, the clipper's binding, the
  // texture stages.
  g_driverProfile.failingCalls = {"IDirectDrawSurface7::SetClipper", "IDirect3DDevice7::SetTextureStageState"};
  EXPECT_EQ(Create(), 0);
}

// Neither a 16-bit nor a 32-bit desktop: Create gives up with DDERR_INVALIDMODE before a device is
// made.
TEST_F(RenderDeviceTest, EightBitDesktopIsAnInvalidMode) {
  g_driverProfile.desktopBits = 8;
  EXPECT_EQ(Create(), DDERR_INVALIDMODE);
  EXPECT_EQ(device_.device, nullptr);
}

TEST_F(RenderDeviceTest, ReleaseAllTwiceLeavesEverythingNull) {
  ASSERT_EQ(Create(), 0);
  EXPECT_EQ(device_.ReleaseAll(), 0);
  EXPECT_EQ(device_.ReleaseAll(), 0);
  // The fields are pointers to different interfaces; the casts to const void* let one list hold
  // them.
  for (const void* field : {static_cast<const void*>(device_.ddraw), static_cast<const void*>(device_.primary),
                            static_cast<const void*>(device_.backBuffer), static_cast<const void*>(device_.zBuffer),
                            static_cast<const void*>(device_.d3d), static_cast<const void*>(device_.device),
                            static_cast<const void*>(device_.font)}) {
    EXPECT_EQ(field, nullptr);
  }
  // On a released device these calls report failure instead of using a null pointer, so a frame
  // loop may run on between a release and the next Create.
  EXPECT_EQ(device_.Present(), E_FAIL) << "no primary";
  EXPECT_EQ(device_.ClearFrame(0), E_FAIL);
  EXPECT_EQ(device_.Begin3D(), nullptr);
  ASSERT_EQ(Create(), 0) << "the same object can be made again";
}

TEST_F(RenderDeviceTest, PresentCopiesTheClearedFrameToTheWindowsPlace) {
  ASSERT_EQ(Create(), 0);
  ASSERT_EQ(device_.ClearFrame(0xFF336699), 0);
  ASSERT_EQ(device_.Present(), 0);
  ASSERT_EQ(host_.PresentCount(), 1);
  EXPECT_EQ(host_.LastFrameWidth(), 640);
  // The clear colour's alpha byte does not reach the host: 0xFF336699 arrives as 0x00336699. The
  // first and last pixels are compared to show that the clear covered the frame from corner to
  // corner.
  EXPECT_EQ(host_.LastFrame()[0], 0x00336699u);
  EXPECT_EQ(host_.LastFrame().back(), 0x00336699u);
  EXPECT_EQ(host_.LastDestination().left, 50);

  // Moving keeps the size: right becomes -20 + 640 = 620 and bottom 300 + 480 = 780. A place
  // partly off the screen is kept unclipped, and the next Present uses it without a new Create or
  // Clear.
  device_.MoveTo(-20, 300);
  EXPECT_EQ(device_.screenRect.left, -20);
  EXPECT_EQ(device_.screenRect.top, 300);
  EXPECT_EQ(device_.screenRect.right, 620);
  EXPECT_EQ(device_.screenRect.bottom, 780);
  device_.Present();
  EXPECT_EQ(host_.LastDestination().left, -20);
  EXPECT_EQ(host_.LastDestination().bottom, 780);
}

// Present answers a loss by restoring the surfaces and still returns 0, so the caller learns
// nothing of the dropped frame. Restored surfaces do not get their old contents back, which is why
// the test clears again before it expects a frame.
TEST_F(RenderDeviceTest, LostPrimaryIsRestoredAndTheNextFramePresents) {
  ASSERT_EQ(Create(), 0);
  device_.ClearFrame(0);
  MarkAllSurfacesLost();
  EXPECT_EQ(device_.Present(), 0);
  EXPECT_EQ(host_.PresentCount(), 0) << "the frame of the loss is not presented";
  EXPECT_EQ(device_.primary->IsLost(), DD_OK);
  EXPECT_EQ(device_.backBuffer->IsLost(), DD_OK);
  device_.ClearFrame(0xFFFFFFFF);
  EXPECT_EQ(device_.Present(), 0);
  ASSERT_EQ(host_.PresentCount(), 1);
  EXPECT_EQ(host_.LastFrame()[0], 0x00FFFFFFu);
}

// A null from Begin3D means that no scene is open, so the caller must leave out both its drawing
// and End3D. Either a failing cooperative level or a failing BeginScene leads to it.
TEST_F(RenderDeviceTest, SceneBracketIsSkippedWhenItCannotBegin) {
  ASSERT_EQ(Create(), 0);
  EXPECT_EQ(device_.Begin3D(), device_.device);
  EXPECT_EQ(device_.End3D(), 0);
  for (const char* call : {"IDirectDraw7::TestCooperativeLevel", "IDirect3DDevice7::BeginScene"}) {
    g_driverProfile.failingCalls = {call};
    EXPECT_EQ(device_.Begin3D(), nullptr) << call;
  }
  // Assigning the list replaces the former entry, so from here on Clear is the one call that
  // fails.
  g_driverProfile.failingCalls = {"IDirect3DDevice7::Clear"};
  EXPECT_EQ(device_.ClearFrame(0), E_FAIL);
}

// Row vectors times the matrix.
D3DVECTOR Transform(const D3DMATRIX& m, const D3DVECTOR& v, float* w) {
  *w = v.x * m._14 + v.y * m._24 + v.z * m._34 + m._44;
  // The point counts as having a fourth component of 1, hence the fourth row is added unscaled.
  // The result is not yet divided by w; a caller that wants projected depth divides z by w itself.
  return {v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41, v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42,
          v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43};
}

// With a field of view of 60 degrees c is 1 / tan(30 degrees), about 1.732, and 0.75 scales x
// alone. Depth is (z * q - q) / z with q = 100 / 99: z = 1 gives 0, and z = 100 gives 99q / 100 =
// 1.
TEST(RenderDeviceMatrixTest, ProjectionIsLeftHandedPerspective) {
  const float fov = std::numbers::pi_v<float> / 3;
  const D3DMATRIX m = MakeProjectionMatrix(fov, 0.75f, 1.0f, 100.0f);
  const float c = 1.0f / std::tan(fov / 2);
  const float q = 100.0f / 99.0f;
  const float expected[16] = {0.75f * c, 0, 0, 0, 0, c, 0, 0, 0, 0, q, 1, 0, 0, -q, 0};
  // D3DMATRIX keeps its sixteen floats row after row from _11 on, so entry i is row i / 4, column
  // i % 4.
  const float* actual = &m._11;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "entry " << i;
  float w = 0;
  EXPECT_NEAR(Transform(m, {0, 0, 1}, &w).z / w, 0.0f, 1e-6f) << "the near plane maps to depth 0";
  EXPECT_NEAR(Transform(m, {0, 0, 100}, &w).z / w, 1.0f, 1e-6f) << "the far plane to depth 1";
}

// Camera and world axes agree here, so the rotation part is the identity and the fourth row holds
// the eye negated: the origin is seen at z = 4.06.
TEST(RenderDeviceMatrixTest, ViewOfTheFixedCameraIsATranslationAlongZ) {
  const D3DMATRIX m = MakeLookAtMatrix({0, 0, -4.06f}, {0, 0, 0}, {0, 1, 0});
  const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 4.06f, 1};
  const float* actual = &m._11;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6f) << "entry " << i;
}

TEST(RenderDeviceMatrixTest, LookAtPutsTheTargetStraightAhead) {
  const D3DVECTOR eye{3, 2, -5};
  const D3DVECTOR target{-1, 4, 2};
  // An up vector that leans towards the view axis still gives upright axes.
  const D3DMATRIX m = MakeLookAtMatrix(eye, target, {0.2f, 1, 0.5f});
  float w = 0;
  const D3DVECTOR seen = Transform(m, target, &w);
  // The way from eye to target is (-4, 2, 7), so the length is the root of 69, about 8.31. A view
  // matrix keeps lengths, and the target must land at that z with x and y at 0.
  const float distance = std::sqrt(4.0f * 4 + 2.0f * 2 + 7.0f * 7);
  EXPECT_NEAR(seen.x, 0, 1e-5f);
  EXPECT_NEAR(seen.y, 0, 1e-5f);
  EXPECT_NEAR(seen.z, distance, 1e-5f);
  const D3DVECTOR atEye = Transform(m, eye, &w);
  // The squared distance is compared: 1e-8 allows the eye to lie 1e-4 from the origin.
  EXPECT_NEAR(atEye.x * atEye.x + atEye.y * atEye.y + atEye.z * atEye.z, 0, 1e-8f);
}

}  // namespace
