/*
 * Exercises the contract of IDirect3D7 and IDirect3DDevice7: which devices and formats are
 * offered, what is refused and with which code, what a clear touches, and who holds references.
 * The global g_driverProfile stands for the driver; a test changes it and the next call is
 * expected to follow. Tests that need a device get one from MakeDevice, which leaves it cleared to
 * black and depth 1.0 inside an open scene, so a test that wants to be outside a scene calls
 * EndScene first. Results are judged by the returned code and by reading the target or z-buffer
 * memory back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ddraw/d3d_fixture.h"

namespace {

using D3DDeviceTest = D3DTest;

TEST_F(D3DDeviceTest, DevicesExistAsTheProfileSays) {
  struct Case {
    bool tnl, hal, rgb;
  };
  // Same order as available[] below: index i picks both the device type and the profile flag that
  // should decide it.
  const GUID* types[] = {&IID_IDirect3DTnLHalDevice, &IID_IDirect3DHALDevice, &IID_IDirect3DRGBDevice};
  IDirectDrawSurface7* target = MakeTarget(8, 8, PixelFormatXrgb8888());
  for (const Case& c : {Case{true, true, true}, Case{false, true, true}, Case{false, false, true},
                        Case{false, false, false}, Case{true, false, true}}) {
    g_driverProfile.tnlHalAvailable = c.tnl;
    g_driverProfile.halAvailable = c.hal;
    g_driverProfile.rgbAvailable = c.rgb;
    const bool available[] = {c.tnl, c.hal, c.rgb};
    for (int i = 0; i < 3; ++i) {
      IDirect3DDevice7* device = nullptr;
      const HRESULT result = D3D()->CreateDevice(*types[i], target, &device);
      ASSERT_EQ(SUCCEEDED(result), available[i]) << i;
      // A refused creation leaves the pointer null, so there are no caps to look at and nothing to
      // release.
      if (!device) continue;
      D3DDEVICEDESC7 caps{};
      ASSERT_EQ(device->GetCaps(&caps), D3D_OK);
      EXPECT_TRUE(caps.deviceGUID == *types[i]);
      device->Release();
    }
  }
  GUID unknown = IID_IDirect3DRGBDevice;
  // One flipped bit makes an identifier that matches no offered type. The last profile of the loop
  // still has rgbAvailable set, so the refusal must come from the identifier and not from the
  // profile.
  unknown.data1 ^= 1;
  IDirect3DDevice7* device = nullptr;
  EXPECT_TRUE(FAILED(D3D()->CreateDevice(unknown, target, &device)));
}

TEST_F(D3DDeviceTest, DevicesNeedARenderTargetOfSixteenBitsOrMore) {
  IDirect3DDevice7* device = nullptr;
  EXPECT_EQ(D3D()->CreateDevice(IID_IDirect3DRGBDevice, MakeOffscreen(8, 8, PixelFormatRgb565()), &device),
            DDERR_INVALIDPARAMS);  // not made for 3-D
  EXPECT_EQ(D3D()->CreateDevice(IID_IDirect3DRGBDevice, MakeTarget(8, 8, PixelFormatPalette8()), &device),
            DDERR_INVALIDPIXELFORMAT);
  EXPECT_EQ(D3D()->CreateDevice(IID_IDirect3DRGBDevice, nullptr, &device), DDERR_INVALIDPARAMS);
  // None of the three refusals may have written to the out pointer.
  EXPECT_EQ(device, nullptr);
  ASSERT_EQ(D3D()->CreateDevice(IID_IDirect3DRGBDevice, MakeTarget(8, 8, PixelFormatRgb565()), &device), D3D_OK);
  device->Release();
}

TEST_F(D3DDeviceTest, CapsFollowTheProfile) {
  g_driverProfile.zBufferlessHsr = true;
  g_driverProfile.texturePow2 = true;
  g_driverProfile.textureSquareOnly = true;
  // The depth of 0 makes the device without a z-buffer.
  MakeDevice(8, 8, PixelFormatXrgb8888(), 0);
  D3DDEVICEDESC7 caps{};
  ASSERT_EQ(device_->GetCaps(&caps), D3D_OK);
  EXPECT_TRUE(caps.dpcTriCaps.dwRasterCaps & D3DPRASTERCAPS_ZBUFFERLESSHSR);
  EXPECT_TRUE(caps.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_POW2);
  EXPECT_TRUE(caps.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_SQUAREONLY);
  // The same device must report the default profile at once: caps are worked out at each GetCaps
  // call, not kept from creation.
  g_driverProfile = DriverProfile{};
  ASSERT_EQ(device_->GetCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.dpcTriCaps.dwRasterCaps & D3DPRASTERCAPS_ZBUFFERLESSHSR, 0u);
  EXPECT_EQ(caps.dpcTriCaps.dwTextureCaps, 0u);
  EXPECT_GE(caps.dwMaxTextureWidth, 256u);
}

// Collects what an enumeration offers, stopping after `limit` formats.
struct Offers {
  std::vector<DDPIXELFORMAT> formats;
  size_t limit = 100;
  // Static so that it can serve as the enumeration callback; the Offers object comes back through
  // the context pointer. The format is stored before the limit is tested, so a limit of 1 takes
  // one format and then cancels, and a limit of 0 would still take one.
  static HRESULT Take(DDPIXELFORMAT* format, void* context) {
    auto* self = static_cast<Offers*>(context);
    self->formats.push_back(*format);
    return self->formats.size() < self->limit ? D3DENUMRET_OK : D3DENUMRET_CANCEL;
  }
};

TEST_F(D3DDeviceTest, ZBufferFormatsComeInTheProfilesOrderAndStopOnCancel) {
  Offers all;
  ASSERT_EQ(D3D()->EnumZBufferFormats(IID_IDirect3DTnLHalDevice, &Offers::Take, &all), D3D_OK);
  ASSERT_EQ(all.formats.size(), 3u);
  const DWORD depths[] = {16, 24, 32};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(all.formats[i].dwSize, sizeof(DDPIXELFORMAT));
    EXPECT_EQ(all.formats[i].dwFlags, DDPF_ZBUFFER);
    EXPECT_EQ(all.formats[i].dwZBufferBitDepth, depths[i]);
  }
  // Deepest first, unlike the default order, so a list sorted by depth would give 16 here and
  // fail.
  g_driverProfile.zBufferDepths = {32, 16};
  Offers first;
  first.limit = 1;
  // An enumeration cut short by the callback still returns D3D_OK.
  ASSERT_EQ(D3D()->EnumZBufferFormats(IID_IDirect3DHALDevice, &Offers::Take, &first), D3D_OK);
  ASSERT_EQ(first.formats.size(), 1u);
  EXPECT_EQ(first.formats[0].dwZBufferBitDepth, 32u);
}

TEST_F(D3DDeviceTest, TextureFormatsComeInTheProfilesOrderAndStopOnCancel) {
  MakeDevice(8, 8, PixelFormatXrgb8888(), 0);
  Offers all;
  ASSERT_EQ(device_->EnumTextureFormats(&Offers::Take, &all), D3D_OK);
  const std::vector<DDPIXELFORMAT> expected = DriverProfile::DefaultTextureFormats();
  ASSERT_EQ(all.formats.size(), expected.size());
  EXPECT_EQ(all.formats[0].dwRBitMask, 0xF800u);         // R5G6B5 first
  EXPECT_EQ(all.formats[3].dwRGBAlphaBitMask, 0xF000u);  // A4R4G4B4
  EXPECT_EQ(all.formats[4].dwRGBAlphaBitMask, 0xFF000000u);
  Offers two;
  two.limit = 2;
  ASSERT_EQ(device_->EnumTextureFormats(&Offers::Take, &two), D3D_OK);
  EXPECT_EQ(two.formats.size(), 2u);
}

TEST_F(D3DDeviceTest, ClearFillsTheViewportOfTargetAndZBuffer) {
  for (const DDPIXELFORMAT& format : {PixelFormatRgb565(), PixelFormatXrgb8888()}) {
    MakeDevice(4, 3, format, 16);
    device_->EndScene();
    // Columns 1 to 2 and rows 1 to 2 of the 4 by 3 target, which are the indices 5, 6, 9 and 10 of
    // the lists below.
    D3DVIEWPORT7 view{1, 1, 2, 2, 0, 1};
    ASSERT_EQ(device_->SetViewport(&view), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF0000, 0.5f, 0), D3D_OK);
    // Packed in the target's own format, so one expected list serves both 16 and 32 bits.
    const uint32_t red = PackRgb(format, 255, 0, 0);
    EXPECT_EQ(ReadAll(target_), (std::vector<uint32_t>{0, 0, 0, 0, 0, red, red, 0, 0, red, red, 0}));
    // Depth is scaled to 16 bits and rounded: 0.5 * 65535 = 32767.5 becomes 0x8000.
    const uint32_t half = 0x8000, one = 0xFFFF;  // the fixture cleared to 1.0 at first
    EXPECT_EQ(ReadAll(zBuffer_),
              (std::vector<uint32_t>{one, one, one, one, one, half, half, one, one, half, half, one}));
    // Rectangles are cut to the viewport; the z-buffer alone may be cleared.
    D3DRECT rect{0, 0, 2, 2};
    // The rectangle covers columns and rows 0 to 1, and the viewport starts at 1, so only pixel
    // (1, 1) at index 5 is cleared. Its neighbour at index 6 keeps the half depth, and the colour
    // stays red because the target flag is absent.
    ASSERT_EQ(device_->Clear(1, &rect, D3DCLEAR_ZBUFFER, 0, 0.0f, 0), D3D_OK);
    EXPECT_EQ(ReadAll(zBuffer_)[5], 0u);
    EXPECT_EQ(ReadAll(zBuffer_)[6], half);
    EXPECT_EQ(ReadAll(target_)[5], red);
  }
}

TEST_F(D3DDeviceTest, ClearWithoutZBufferStillClearsTheTarget) {
  MakeDevice(2, 2, PixelFormatXrgb8888(), 0);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00123456, 1.0f, 0), D3D_OK);
  EXPECT_EQ(ReadAll(target_), std::vector<uint32_t>(4, 0x123456));
  // A count of one needs a rectangle to read, and a clear with no flags has nothing to clear; both
  // are refused.
  EXPECT_EQ(device_->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), DDERR_INVALIDPARAMS);
  EXPECT_EQ(device_->Clear(0, nullptr, 0, 0, 1.0f, 0), DDERR_INVALIDPARAMS);
}

TEST_F(D3DDeviceTest, ScenesDoNotNest) {
  MakeDevice(2, 2, PixelFormatXrgb8888(), 0);  // already in a scene
  EXPECT_EQ(device_->BeginScene(), D3DERR_SCENE_IN_SCENE);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(device_->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
  auto quad = Quad(-1, -1, 1, 1, 0.5f, 0xFFFFFFFF);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, quad.data(), 4, 0), D3DERR_SCENE_NOT_IN_SCENE);
  // The refused calls above must not leave the device stuck: a new scene can still begin.
  EXPECT_EQ(device_->BeginScene(), D3D_OK);
}

TEST_F(D3DDeviceTest, DrawPrimitiveRefusesWhatItCannotDraw) {
  MakeDevice(2, 2, PixelFormatXrgb8888(), 0);
  auto quad = Quad(-1, -1, 1, 1, 0.5f, 0xFFFFFFFF);
  // The open scene matters here: outside one, these calls could fail with
  // D3DERR_SCENE_NOT_IN_SCENE instead. Each call spoils one argument of a valid draw, here the
  // vertex format.
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0x142, quad.data(), 4, 0), DDERR_INVALIDPARAMS);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, nullptr, 4, 0), DDERR_INVALIDPARAMS);
  // Two vertices make no triangle, and in a triangle list four are not a multiple of three.
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, quad.data(), 2, 0), DDERR_INVALIDPARAMS);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, quad.data(), 4, 0), DDERR_INVALIDPARAMS);
  // One more than 16 bits can count. The quad holds just four vertices, so the count has to be
  // refused before any are read.
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, quad.data(), 0x10000, 0), DDERR_INVALIDPARAMS);
  EXPECT_EQ(device_->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(1), D3DFVF_LVERTEX, quad.data(), 4, 0),
            DDERR_INVALIDPARAMS);
  for (uint32_t pixel : ReadAll(target_)) EXPECT_EQ(pixel, 0u);
  // Comes last because it takes the target away. The draw and clear that follow have valid
  // arguments, so the loss alone explains their code.
  MarkAllSurfacesLost();
  EXPECT_EQ(Draw(quad), DDERR_SURFACELOST);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), DDERR_SURFACELOST);
}

TEST_F(D3DDeviceTest, SetRenderTargetReadsTheAttachedZBufferAgain) {
  MakeDevice(2, 1, PixelFormatXrgb8888(), 0);
  IDirectDrawSurface7* z = MakeZBuffer(2, 1, 16);
  ASSERT_EQ(target_->AddAttachedSurface(z), DD_OK);
  // Succeeds without touching z: the device looked for a z-buffer when it was created, before this
  // one was attached.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0), D3D_OK);
  EXPECT_EQ(ReadAll(z), (std::vector<uint32_t>{0, 0}));  // not seen yet
  // Setting the same target again is enough to pick up the attachment. The clear then stores 0.25
  // * 65535 = 16383.75, rounded to 0x4000.
  ASSERT_EQ(device_->SetRenderTarget(target_, 0), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0), D3D_OK);
  EXPECT_EQ(ReadAll(z), (std::vector<uint32_t>{0x4000, 0x4000}));
  EXPECT_EQ(device_->SetRenderTarget(MakeOffscreen(2, 1, PixelFormatXrgb8888()), 0), DDERR_INVALIDPARAMS);
}

TEST_F(D3DDeviceTest, ViewportMustLieInsideTheTarget) {
  MakeDevice(8, 4, PixelFormatXrgb8888(), 0);
  // In order: too wide, pushed past the right edge (4 + 5 > 8), empty, an x that wraps (0xFFFFFFFF
  // + 2 is 1 in 32 bits, so a plain sum would pass), minimum depth above the maximum, and maximum
  // depth above 1.
  D3DVIEWPORT7 cases[] = {{0, 0, 9, 4, 0, 1},          {4, 0, 5, 4, 0, 1},        {0, 0, 0, 4, 0, 1},
                          {0xFFFFFFFF, 0, 2, 2, 0, 1}, {0, 0, 8, 4, 0.5f, 0.25f}, {0, 0, 8, 4, 0, 2}};
  for (D3DVIEWPORT7& view : cases) EXPECT_EQ(device_->SetViewport(&view), DDERR_INVALIDPARAMS) << view.dwX;
  EXPECT_EQ(device_->SetViewport(nullptr), DDERR_INVALIDPARAMS);
  D3DVIEWPORT7 whole{0, 0, 8, 4, 0, 1};
  EXPECT_EQ(device_->SetViewport(&whole), D3D_OK);
}

TEST_F(D3DDeviceTest, ReferencesKeepTargetAndTextureAlive) {
  MakeDevice(2, 2, PixelFormatXrgb8888(), 16);
  IDirectDrawSurface7* texture = nullptr;
  DDSURFACEDESC2 desc = Describe(DDSCAPS_TEXTURE, 1, 1, PixelFormatArgb8888());
  // Created directly, so that the test owns the reference it gives up below.
  ASSERT_EQ(ddraw_->CreateSurface(&desc, &texture, nullptr), DD_OK);
  WriteAll(texture, {0xFF00FF00});
  ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
  // Release returns the count that remains. The draw after it must still find the texel, which
  // shows that the device's own reference keeps the texture alive.
  EXPECT_EQ(texture->Release(), 1u);  // the device holds it now
  EXPECT_EQ(Draw(Quad(-1, -1, 1, 1, 0.5f, 0xFFFFFFFF)), D3D_OK);
  EXPECT_EQ(ReadAll(target_)[0], 0x00FF00u);
  IDirectDrawSurface7* target = nullptr;
  ASSERT_EQ(device_->GetRenderTarget(&target), D3D_OK);
  EXPECT_EQ(target, target_);
  // GetRenderTarget adds a reference for the caller, which is given back here.
  target->Release();
  EXPECT_EQ(device_->SetTexture(0, target_), DDERR_INVALIDPARAMS);  // not a texture
  // Stages run from 0 to 7.
  EXPECT_EQ(device_->SetTexture(8, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(D3DDeviceTest, DeviceCallsFailAsTheProfileSays) {
  MakeDevice(2, 2, PixelFormatXrgb8888(), 0);
  // BeginScene is among the calls below and can succeed only outside a scene.
  device_->EndScene();
  D3DVIEWPORT7 view{0, 0, 2, 2, 0, 1};
  D3DMATERIAL7 material{};
  D3DMATRIX matrix{};
  D3DDEVICEDESC7 caps{};
  Offers offers;
  IDirect3DDevice7* device = nullptr;
  // Each name is the key that failingCalls is matched against, so it must agree with the call
  // beside it. AddAttachedSurface makes a fresh z-buffer each time it runs.
  const std::pair<const char*, std::function<HRESULT()>> calls[] = {
      {"IDirect3D7::CreateDevice", [&] { return D3D()->CreateDevice(IID_IDirect3DRGBDevice, target_, &device); }},
      {"IDirect3D7::EnumZBufferFormats",
       [&] { return D3D()->EnumZBufferFormats(IID_IDirect3DRGBDevice, &Offers::Take, &offers); }},
      {"IDirect3DDevice7::GetCaps", [&] { return device_->GetCaps(&caps); }},
      {"IDirect3DDevice7::SetViewport", [&] { return device_->SetViewport(&view); }},
      {"IDirect3DDevice7::SetRenderState", [&] { return device_->SetRenderState(D3DRENDERSTATE_ZENABLE, TRUE); }},
      {"IDirect3DDevice7::SetTextureStageState",
       [&] { return device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE); }},
      {"IDirect3DDevice7::SetMaterial", [&] { return device_->SetMaterial(&material); }},
      {"IDirect3DDevice7::SetTransform", [&] { return device_->SetTransform(D3DTRANSFORMSTATE_VIEW, &matrix); }},
      {"IDirect3DDevice7::SetRenderTarget", [&] { return device_->SetRenderTarget(target_, 0); }},
      {"IDirect3DDevice7::EnumTextureFormats", [&] { return device_->EnumTextureFormats(&Offers::Take, &offers); }},
      {"IDirect3DDevice7::Clear", [&] { return device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0); }},
      {"IDirectDrawSurface7::AddAttachedSurface", [&] { return target_->AddAttachedSurface(MakeZBuffer(2, 2, 16)); }},
      {"IDirect3DDevice7::BeginScene", [&] { return device_->BeginScene(); }},
  };
  for (const auto& [name, call] : calls) {
    g_driverProfile.failingCalls = {name};
    EXPECT_EQ(call(), E_FAIL) << name;
    // The same call must succeed once its name is cleared, so the forced failure may leave nothing
    // behind. A failed BeginScene that had opened the scene, for example, would now give
    // D3DERR_SCENE_IN_SCENE.
    g_driverProfile.failingCalls.clear();
    const HRESULT result = call();
    EXPECT_TRUE(SUCCEEDED(result)) << name << " " << std::hex << result;
    // Only the CreateDevice entry fills this. It is reset to null so that later rounds don't
    // release it again.
    if (device) device->Release();
    device = nullptr;
  }
}

}  // namespace
