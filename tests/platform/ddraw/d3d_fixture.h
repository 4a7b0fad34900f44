// A Direct3D device over a small render target for the device and
// rasterizer tests, with identity transforms so that vertex coordinates are
// clip coordinates: x and y from -1 to 1 across the viewport, z from 0 to 1.
#pragma once

#include <array>

#include "platform/ddraw/ddraw_fixture.h"

class D3DTest : public DDrawTest {
 protected:
  void TearDown() override {
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    DDrawTest::TearDown();
  }

  IDirect3D7* D3D() {
    if (!d3d_) {
      void* out = nullptr;
      EXPECT_EQ(ddraw_->QueryInterface(IID_IDirect3D7, &out), S_OK);
      d3d_ = static_cast<IDirect3D7*>(out);
    }
    return d3d_;
  }

  // A target of the size and format, with a z-buffer of zDepth bits
  // attached unless zDepth is 0, and a device on it inside a scene.
  void MakeDevice(int width, int height, const DDPIXELFORMAT& format, int zDepth = 32) {
    if (device_) device_->Release();
    device_ = nullptr;
    target_ = MakeTarget(width, height, format);
    if (zDepth) {
      zBuffer_ = MakeZBuffer(width, height, zDepth);
      ASSERT_EQ(target_->AddAttachedSurface(zBuffer_), DD_OK);
    }
    ASSERT_EQ(D3D()->CreateDevice(IID_IDirect3DRGBDevice, target_, &device_), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
  }

  void SetBlend(DWORD source, DWORD dest) {
    device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRENDERSTATE_SRCBLEND, source);
    device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, dest);
  }

  static D3DLVERTEX Vertex(float x, float y, float z, D3DCOLOR colour, float u = 0, float v = 0) {
    return D3DLVERTEX{x, y, z, 0, colour, 0, u, v};
  }

  // The game's square: corners bottom-left, top-left, bottom-right,
  // top-right, as one strip; texture v runs downwards.
  static std::array<D3DLVERTEX, 4> Quad(float left, float bottom, float right, float top, float z,
                                        std::array<D3DCOLOR, 4> colours) {
    return {Vertex(left, bottom, z, colours[0], 0, 1), Vertex(left, top, z, colours[1], 0, 0),
            Vertex(right, bottom, z, colours[2], 1, 1), Vertex(right, top, z, colours[3], 1, 0)};
  }

  static std::array<D3DLVERTEX, 4> Quad(float left, float bottom, float right, float top, float z, D3DCOLOR colour) {
    return Quad(left, bottom, right, top, z, {colour, colour, colour, colour});
  }

  HRESULT Draw(std::array<D3DLVERTEX, 4> quad) {
    return device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, quad.data(), 4, 0);
  }

  // A texture with the given texels, in A8R8G8B8, set on stage 0.
  IDirectDrawSurface7* SetTexture(int width, int height, const std::vector<uint32_t>& texels) {
    IDirectDrawSurface7* texture = Make(Describe(DDSCAPS_TEXTURE, width, height, PixelFormatArgb8888()));
    WriteAll(texture, texels);
    EXPECT_EQ(device_->SetTexture(0, texture), D3D_OK);
    return texture;
  }

  IDirect3D7* d3d_ = nullptr;
  IDirect3DDevice7* device_ = nullptr;
  IDirectDrawSurface7* target_ = nullptr;
  IDirectDrawSurface7* zBuffer_ = nullptr;
};
