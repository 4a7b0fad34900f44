// A fade over the whole target after copies and text: once a target has
// faded, its next frame's copies and text wait, and a fade over them is
// taken into them. Each case draws the same frames on two targets from
// the same pixels; one reads its memory after every frame, which draws
// what waited and stops the waiting, so its fades go through the pipeline
// after everything under them. Both must end with the same pixels and
// depths. Each has pictures of its own: reading a picture draws whatever
// waits to copy it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/ddraw/d3d_fixture.h"
#include "platform/gdi/gdi_internal.h"

namespace {

constexpr int kWidth = 13;
constexpr int kHeight = 9;
constexpr uint32_t kKey = 0x00FF00;
const char* const kGa = "\xB0\xA1";  // 가
constexpr D3DCOLOR kBlack = 0x000000;
constexpr D3DCOLOR kWhite = 0xFFFFFF;

enum class Cover { Whole, LeftHalf, BehindNearer };

// How the frames under the fades change.
enum class Under {
  Moving,      // the sprite moves each frame
  Still,       // the same each frame: the frame under the fade is kept
  NewPicture,  // still, but the last frame's picture has new pixels
};

struct FadeCase {
  const char* name;
  std::array<uint8_t, 4> alphas;  // of the four frames
  D3DCOLOR colour;                // without alpha
  Cover cover;
  bool copyAfterText;
  Under under = Under::Moving;
};

void PrintTo(const FadeCase& c, std::ostream* out) { *out << c.name; }

std::vector<uint32_t> RandomPixels(std::mt19937& random, int count, bool withKey) {
  std::vector<uint32_t> pixels(static_cast<size_t>(count));
  for (uint32_t& pixel : pixels) pixel = random() & 0x00FFFFFFu;
  for (size_t i = 0; withKey && i < pixels.size(); i += 3) pixels[i] = kKey;
  return pixels;
}

class DeferredFadeTest : public D3DTest, public ::testing::WithParamInterface<FadeCase> {
 protected:
  struct Target {
    IDirectDrawSurface7* colour = nullptr;
    IDirectDrawSurface7* depth = nullptr;
    IDirect3DDevice7* device = nullptr;
    IDirectDrawSurface7* picture = nullptr;
    IDirectDrawSurface7* sprite = nullptr;
  };

  void SetUp() override {
    D3DTest::SetUp();
    font_ = CreateFontA(14, 0, 0, 0, FW_BOLD, 0, 0, 0, HANGUL_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "GULIMCHE");
    std::mt19937 random(27);
    start_ = RandomPixels(random, kWidth * kHeight, false);
    picture_ = RandomPixels(random, kWidth * kHeight, false);
    sprite_ = RandomPixels(random, 5 * 4, true);
  }

  void TearDown() override {
    for (Target* target : {&read_, &kept_}) {
      if (target->device) target->device->Release();
    }
    DeleteObject(static_cast<HGDIOBJ>(font_));
    D3DTest::TearDown();
  }

  Target MakeFadeTarget() {
    Target target;
    target.colour = MakeTarget(kWidth, kHeight, PixelFormatXrgb8888());
    target.depth = MakeZBuffer(kWidth, kHeight, 32);
    EXPECT_EQ(target.colour->AddAttachedSurface(target.depth), DD_OK);
    EXPECT_EQ(D3D()->CreateDevice(IID_IDirect3DRGBDevice, target.colour, &target.device), D3D_OK);
    target.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    WriteAll(target.colour, start_);
    target.picture = MakeOffscreen(kWidth, kHeight, PixelFormatXrgb8888());
    WriteAll(target.picture, picture_);
    target.sprite = MakeOffscreen(5, 4, PixelFormatXrgb8888());
    WriteAll(target.sprite, sprite_);
    DDCOLORKEY key{kKey, kKey};
    EXPECT_EQ(target.sprite->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    return target;
  }

  void Text(const Target& target, int x, int y) {
    HDC dc = nullptr;
    ASSERT_EQ(target.colour->GetDC(&dc), DD_OK);
    SelectObject(dc, static_cast<HGDIOBJ>(font_));
    SetTextColor(dc, RGB(250, 40, 90));
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, x, y, kGa, 2);
    ASSERT_EQ(target.colour->ReleaseDC(dc), DD_OK);
  }

  // The game's fader: one colour at one alpha, blended by its alpha, with
  // the alpha test at 2.
  void Fade(const Target& target, uint8_t alpha, D3DCOLOR colour, Cover cover) {
    IDirect3DDevice7* device = target.device;
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, TRUE);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, FALSE);
    if (cover == Cover::BehindNearer) {
      auto nearer = Quad(-1, -1, 0, 1, 0.2f, 0xFF102030u);
      ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, nearer.data(), 4, 0), D3D_OK);
    }
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRENDERSTATE_ALPHAREF, 2);
    device->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    const float right = cover == Cover::LeftHalf ? 0.0f : 1.0f;
    auto fader = Quad(-1, -1, right, 1, 0.5f, (D3DCOLOR{alpha} << 24) | colour);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, fader.data(), 4, 0), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
  }

  // A picture over all but the last column and row, a keyed sprite, text,
  // and the fade.
  void Frame(const Target& target, int frame) {
    const FadeCase& c = GetParam();
    RECT most{0, 0, kWidth - 1, kHeight - 1};
    ASSERT_EQ(target.colour->BltFast(0, 0, target.picture, &most, DDBLTFAST_NOCOLORKEY), DD_OK);
    const int place = c.under == Under::Moving ? frame : 1;
    ASSERT_EQ(target.colour->BltFast(8 - 2 * place, 5 - place, target.sprite, nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
    Text(target, 2 * place - 2, place);
    if (c.copyAfterText) {
      RECT corner{0, 0, 3, 3};
      ASSERT_EQ(target.colour->BltFast(1, 1, target.picture, &corner, DDBLTFAST_NOCOLORKEY), DD_OK);
    }
    Fade(target, c.alphas[frame], c.colour, c.cover);
  }

  HFONT font_ = nullptr;
  std::vector<uint32_t> start_;
  std::vector<uint32_t> picture_;
  std::vector<uint32_t> sprite_;
  Target read_;
  Target kept_;
};

TEST_P(DeferredFadeTest, FadesTakenIntoTheDrawingGiveThePipelinesPixels) {
  read_ = MakeFadeTarget();
  kept_ = MakeFadeTarget();
  std::vector<uint32_t> read;
  std::mt19937 random(28);
  for (int frame = 0; frame < 4; ++frame) {
    if (frame == 3 && GetParam().under == Under::NewPicture) {
      picture_ = RandomPixels(random, kWidth * kHeight, false);
      WriteAll(read_.picture, picture_);
      WriteAll(kept_.picture, picture_);
    }
    Frame(read_, frame);
    read = ReadAll(read_.colour);
    Frame(kept_, frame);
  }
  EXPECT_EQ(ReadAll(kept_.colour), read);
  EXPECT_EQ(ReadAll(kept_.depth), ReadAll(read_.depth));
}

INSTANTIATE_TEST_SUITE_P(
    Fades, DeferredFadeTest,
    ::testing::Values(
        FadeCase{"BlackAtHalf", {128, 129, 130, 131}, kBlack, Cover::Whole, false},
        FadeCase{"WhiteNearlyNone", {1, 2, 1, 2}, kWhite, Cover::Whole, false},
        FadeCase{"WhiteNearlyAll", {254, 255, 254, 255}, kWhite, Cover::Whole, false},
        FadeCase{"BlackNoneThenAll", {0, 0, 255, 0}, kBlack, Cover::Whole, false},
        FadeCase{"ColourOverACopyAfterText", {128, 200, 60, 2}, 0x3080C0, Cover::Whole, true},
        FadeCase{"OverHalfTheScreen", {128, 129, 130, 131}, kBlack, Cover::LeftHalf, false},
        FadeCase{"HiddenInPartByANearerQuad", {128, 129, 130, 131}, kWhite, Cover::BehindNearer, false},
        FadeCase{"StillUnderBlack", {128, 129, 130, 131}, kBlack, Cover::Whole, false, Under::Still},
        FadeCase{"StillUnderAColourAfterText", {254, 3, 128, 255}, 0x3080C0, Cover::Whole, true, Under::Still},
        FadeCase{"StillUntilThePictureChanges", {128, 129, 130, 131}, kWhite, Cover::Whole, false, Under::NewPicture}),
    [](const ::testing::TestParamInfo<FadeCase>& info) { return std::string(info.param.name); });

// The fade of a frame after a fade waits with the copy under it, and
// reading the memory draws both.
TEST_F(DeferredFadeTest, AFadeWaitsWithWhatItFades) {
  read_ = MakeFadeTarget();
  const Target& target = read_;
  auto fadeOverPicture = [&](uint8_t alpha) {
    ASSERT_EQ(target.colour->BltFast(0, 0, target.picture, nullptr, DDBLTFAST_NOCOLORKEY), DD_OK);
    Fade(target, alpha, kBlack, Cover::Whole);
  };
  fadeOverPicture(255);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  ASSERT_EQ(target.colour->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  const auto* memory = static_cast<const uint32_t*>(desc.lpSurface);
  ASSERT_EQ(target.colour->Unlock(nullptr), DD_OK);
  fadeOverPicture(255);  // after the read: drawn as it comes
  fadeOverPicture(128);
  EXPECT_EQ(memory[0], 0u) << "still the black of the fade before";
  // Black at alpha 128 keeps 127/255 of each channel, rounded.
  auto keep = [](uint32_t pixel, int shift) { return (((pixel >> shift & 0xFF) * 127 + 128) * 257 >> 16) << shift; };
  std::vector<uint32_t> expected = picture_;
  for (uint32_t& pixel : expected) pixel = keep(pixel, 0) | keep(pixel, 8) | keep(pixel, 16);
  EXPECT_EQ(ReadAll(target.colour), expected);
}

}  // namespace
