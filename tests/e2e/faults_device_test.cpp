// Each step of the display device's set-up failing in turn, through the
// driver profile: the program ends with status -2 after that step's own
// message, if it has one, or goes on where the failure is one the set-up
// ignores. A device that cannot be made again after a minimise ends the
// program with its message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/faults_harness.h"
#include "platform/ddraw/driver_profile.h"

namespace faults_test {
namespace {

// PlayInChild keeps only the low eight bits of WinMain's result, so -2 reaches the test as 256 - 2
// = 254.
constexpr int kDeviceFailed = 254;  // -2 as an exit status
// A run whose set-up succeeds has to write exactly this many trace lines, one for each step up to
// the limit.
constexpr int kSteps = 20;

// One way for set-up to fail and what must follow from it. A row sets either failingCall, to make
// a named driver call fail, or adjust, to change what the simulated machine offers; the test skips
// whichever is null.
struct SetupFault {
  const char* name;
  const char* failingCall;         // or null
  void (*adjust)(DriverProfile&);  // or null
  // Compared whole, so a missing, additional or reordered box fails the case; an empty list means
  // that no box may appear.
  std::vector<std::string> boxes;  // "CAPTION: TEXT -> ANSWER"
  int status;
};

void EightBitDesktop(DriverProfile& profile) { profile.desktopBits = 8; }
void NoVideoMemory(DriverProfile& profile) { profile.videoMemoryExhausted = true; }
// Clears all three flags so that no kind is left to choose, unlike the CreateDevice row, where the
// call itself fails.
void NoDeviceKind(DriverProfile& profile) {
  profile.tnlHalAvailable = profile.halAvailable = profile.rgbAvailable = false;
}

// Each name becomes the suffix of a test name, so it must be unique and hold only letters, digits
// and underscores. The three rows with status 0 are the failures that set-up ignores.
// OutOfVideoMemory expects two boxes, in the order they are shown.
const SetupFault kFaults[] = {
    {"DirectDrawCreateEx", "DirectDrawCreateEx", nullptr, {}, kDeviceFailed},
    {"QueryInterface", "IDirectDraw7::QueryInterface", nullptr, {}, kDeviceFailed},
    {"SetCooperativeLevel", "IDirectDraw7::SetCooperativeLevel", nullptr, {}, kDeviceFailed},
    {"PrimarySurface", "IDirectDraw7::CreateSurface(primary)", nullptr, {}, kDeviceFailed},
    {"CreateClipper", "IDirectDraw7::CreateClipper", nullptr, {}, kDeviceFailed},
    {"SetClipper", "IDirectDrawSurface7::SetClipper", nullptr, {}, 0},
    {"BackBuffer", "IDirectDraw7::CreateSurface(backbuffer)", nullptr, {}, kDeviceFailed},
    {"GetDisplayMode", "IDirectDraw7::GetDisplayMode", nullptr, {}, kDeviceFailed},
    {"EightBitDesktop", nullptr, EightBitDesktop, {}, kDeviceFailed},
    {"CreateDevice", "IDirect3D7::CreateDevice", nullptr, {}, kDeviceFailed},
    {"NoDeviceKind", nullptr, NoDeviceKind, {}, kDeviceFailed},
    {"SetViewport", "IDirect3DDevice7::SetViewport", nullptr, {}, kDeviceFailed},
    {"GetCaps", "IDirect3DDevice7::GetCaps", nullptr, {}, 0},
    {"EnumZBufferFormats",
     "IDirect3D7::EnumZBufferFormats",
     nullptr,
     {"Information: Device doesn't support requested zbuffer format -> OK"},
     kDeviceFailed},
    {"ZBufferSurface",
     "IDirectDraw7::CreateSurface(zbuffer)",
     nullptr,
     {"Error: Couldn't create a ZBuffer surface -> OK"},
     kDeviceFailed},
    {"OutOfVideoMemory",
     nullptr,
     NoVideoMemory,
     {"Error: Couldn't create a ZBuffer surface -> OK", "Error: Out of video memory -> OK"},
     kDeviceFailed},
    {"AddAttachedSurface",
     "IDirectDrawSurface7::AddAttachedSurface",
     nullptr,
     {"Error: Couldn't attach zbuffer to render surface -> OK"},
     kDeviceFailed},
    {"SetRenderTarget",
     "IDirect3DDevice7::SetRenderTarget",
     nullptr,
     {"Error: SetRenderTarget() failed after attaching zbuffer -> OK"},
     kDeviceFailed},
    {"SetRenderState", "IDirect3DDevice7::SetRenderState", nullptr, {}, kDeviceFailed},
    {"SetMaterial", "IDirect3DDevice7::SetMaterial", nullptr, {}, kDeviceFailed},
    {"SetTextureStageState", "IDirect3DDevice7::SetTextureStageState", nullptr, {}, 0},
    {"SetTransform", "IDirect3DDevice7::SetTransform", nullptr, {}, kDeviceFailed},
};

class DeviceSetupFaultTest : public ::testing::TestWithParam<SetupFault> {};

TEST_P(DeviceSetupFaultTest, EndsWithItsMessageOrGoesOn) {
  const SetupFault& fault = GetParam();
  GameCopy game;
  // The hook runs in the forked child before WinMain, so the changed g_driverProfile dies with
  // that child and cannot leak into the next case. Capturing fault by reference is fine because
  // PlayInChild returns only after the child has ended.
  const Outcome run = game.PlayInChild("", kSteps, {}, [&fault](HookedHost&) {
    if (fault.failingCall) g_driverProfile.failingCalls = {fault.failingCall};
    if (fault.adjust) fault.adjust(g_driverProfile);
  });
  EXPECT_EQ(run.status, fault.status) << run.standardError;
  EXPECT_EQ(run.boxes, fault.boxes);
  EXPECT_FALSE(run.ReportsMemoryError()) << run.standardError;
  if (fault.status == 0) {
    // Has to be an ASSERT: back() on an empty trace in the next check would be undefined.
    ASSERT_EQ(run.trace.size(), static_cast<size_t>(kSteps));
    EXPECT_EQ(run.trace.back().state, GameApp::OpeningRun) << "the opening plays";
  } else {
    // The trace file is opened before WinMain but gets a line only after a step, so an empty trace
    // shows that the failure came before the first step.
    EXPECT_TRUE(run.trace.empty()) << "no step ran";
  }
}

INSTANTIATE_TEST_SUITE_P(EachStep, DeviceSetupFaultTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<SetupFault>& info) { return std::string(info.param.name); });

TEST(DeviceRestoreFaultTest, DeviceThatCannotBeMadeAgainEndsTheProgramWithItsMessage) {
  GameCopy game;
  // Comes after the device was first made and before the minimise, so set-up succeeds and only
  // making the device again meets the failing call.
  constexpr int kBreakStep = 4;
  constexpr int kMinimiseStep = 6;
  // Both events belong to step 6, so the window is minimised and restored before that step runs.
  const std::string input = "6 minimize\n6 restore\n";
  const Outcome run = game.PlayInChild(input, kSteps, {}, [](HookedHost& host) {
    host.onStep = [](int step) {
      if (step == kBreakStep) g_driverProfile.failingCalls = {"DirectDrawCreateEx"};
    };
  });
  // Unlike a failure during set-up, which gives 254, this ending leaves status 0, so the message
  // box and the short trace are what tell it from a normal run.
  EXPECT_EQ(run.status, 0) << run.standardError;
  EXPECT_EQ(run.boxes, std::vector<std::string>{"오류: 화면 복원 실패 -> OK"});
  // Steps 1 to 5 wrote their lines and step 6 never finished: 6 - 1 = 5, well short of kSteps.
  EXPECT_EQ(run.trace.size(), static_cast<size_t>(kMinimiseStep - 1)) << "no step after the failed restore";
  EXPECT_FALSE(run.ReportsMemoryError()) << run.standardError;
}

}  // namespace
}  // namespace faults_test
