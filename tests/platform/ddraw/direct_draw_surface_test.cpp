/*
 * Exercises DirectDraw surfaces through their COM interfaces: creation, locking, copies,
 * stretches, presenting, loss and lifetime. The copy tests write known values and compare the
 * whole destination, so a stray write shows as well as a wrong pixel. The global driver profile is
 * shared state: tests change it before the call that should obey it, at times without making a new
 * DirectDraw object. Presented frames are caught by a recording host, which has to be current
 * while the primary surface is used.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "platform/ddraw/ddraw_fixture.h"
#include "support/null_host.h"

namespace {

// A host that keeps every presented frame.
class RecordingHost : public NullHost {
 public:
  struct Frame {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    RECT destination{};
  };
  std::vector<Frame> frames;

  // Copies the pixels because a FrameView only points at them. The pitch steps between rows in
  // pixels, not bytes; taking just width values from a row leaves any padding out, so a 2x2 frame
  // gives four values.
  void PresentFrame(const FrameView& frame, const RECT& destination) override {
    Frame copy{{}, frame.width, frame.height, destination};
    for (int y = 0; y < frame.height; ++y) {
      copy.pixels.insert(copy.pixels.end(), frame.pixels + y * frame.pitch,
                         frame.pixels + y * frame.pitch + frame.width);
    }
    frames.push_back(copy);
  }
};

using CreateSurfaceTest = DDrawTest;

TEST_F(CreateSurfaceTest, RefusesBadDescriptions) {
  struct Case {
    const char* what;
    DDSURFACEDESC2 desc;
    HRESULT expected;
  };
  // Clearing a flag leaves the field's value in place, so these two show that dwFlags decides
  // whether the caps and the width count as given.
  DDSURFACEDESC2 noCaps = Describe(DDSCAPS_OFFSCREENPLAIN, 4, 4);
  noCaps.dwFlags &= ~DDSD_CAPS;
  DDSURFACEDESC2 noSize = Describe(DDSCAPS_OFFSCREENPLAIN, 4, 4);
  noSize.dwFlags &= ~DDSD_WIDTH;
  DDPIXELFORMAT badFormat = PixelFormatRgb565();
  badFormat.dwRGBBitCount = 12;
  // The size rows meet different limits: a height of -1 becomes 0xFFFFFFFF in its unsigned field
  // and is a bad parameter, while 16384 x 16384 is 268,435,456 pixels, already 256 MB at one byte
  // each, and fails for lack of memory.
  const Case cases[] = {
      {"no caps", noCaps, DDERR_INVALIDPARAMS},
      {"no width", noSize, DDERR_INVALIDPARAMS},
      {"no kind", Describe(0, 4, 4), DDERR_INVALIDPARAMS},
      {"zero width", Describe(DDSCAPS_OFFSCREENPLAIN, 0, 4), DDERR_INVALIDPARAMS},
      {"zero height", Describe(DDSCAPS_OFFSCREENPLAIN, 4, 0), DDERR_INVALIDPARAMS},
      {"absurd width", Describe(DDSCAPS_OFFSCREENPLAIN, 0x7FFFFFFF, 4), DDERR_INVALIDPARAMS},
      {"negative-looking height", Describe(DDSCAPS_OFFSCREENPLAIN, 4, -1), DDERR_INVALIDPARAMS},
      {"beyond 256 MB", Describe(DDSCAPS_OFFSCREENPLAIN, 16384, 16384), DDERR_OUTOFMEMORY},
      {"huge texture", Describe(DDSCAPS_TEXTURE, 8192, 8, PixelFormatRgb565()), DDERR_INVALIDPARAMS},
      {"bad pixel format", Describe(DDSCAPS_OFFSCREENPLAIN, 4, 4, badFormat), DDERR_INVALIDPIXELFORMAT},
      {"z-buffer without format", Describe(DDSCAPS_ZBUFFER, 4, 4), DDERR_INVALIDPIXELFORMAT},
      {"z-buffer of 8 bits", Describe(DDSCAPS_ZBUFFER, 4, 4, PixelFormatZBuffer(8)), DDERR_INVALIDPIXELFORMAT},
  };
  for (const Case& c : cases) {
    DDSURFACEDESC2 desc = c.desc;
    // Starts as a non-null junk value that is never dereferenced, so the check for nullptr proves
    // that a failed call clears the output.
    IDirectDrawSurface7* surface = reinterpret_cast<IDirectDrawSurface7*>(this);
    EXPECT_EQ(ddraw_->CreateSurface(&desc, &surface, nullptr), c.expected) << c.what;
    EXPECT_EQ(surface, nullptr) << c.what;
  }
  EXPECT_EQ(ddraw_->CreateSurface(nullptr, nullptr, nullptr), DDERR_INVALIDPARAMS);
}

// Plain surfaces are described without a pixel format and must take the desktop's. The 15-bit row
// expects 16 bits because 5-5-5 pixels still fill two bytes; its red mask 0x7C00 tells it from
// 565's 0xF800. The 8-bit row expects a red mask of 0, as paletted pixels carry no colour masks.
TEST_F(CreateSurfaceTest, PlainSurfacesTakeTheDisplayFormatAndTexturesTheirOwn) {
  struct Case {
    int desktopBits;
    DWORD red;
    DWORD bits;
  };
  for (const Case& c : {Case{32, 0xFF0000, 32}, Case{16, 0xF800, 16}, Case{15, 0x7C00, 16}, Case{8, 0, 8}}) {
    g_driverProfile.desktopBits = c.desktopBits;
    MakeDirectDraw();
    DDSURFACEDESC2 mode{};
    ASSERT_EQ(ddraw_->GetDisplayMode(&mode), DD_OK);
    EXPECT_EQ(mode.ddpfPixelFormat.dwRGBBitCount, c.bits);
    for (DWORD caps : {DDSCAPS_OFFSCREENPLAIN, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE}) {
      IDirectDrawSurface7* surface = Make(Describe(caps, 3, 3));
      DDPIXELFORMAT format{};
      ASSERT_EQ(surface->GetPixelFormat(&format), DD_OK);
      EXPECT_EQ(format.dwRGBBitCount, c.bits) << c.desktopBits;
      EXPECT_EQ(format.dwRBitMask, c.red) << c.desktopBits;
    }
    IDirectDrawSurface7* texture = Make(Describe(DDSCAPS_TEXTURE, 4, 4, PixelFormatArgb4444()));
    DDSURFACEDESC2 desc{};
    ASSERT_EQ(texture->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBAlphaBitMask, 0xF000u);
    EXPECT_EQ(desc.dwWidth, 4u);
  }
}

// 300 is not a power of two, so 300 x 256 is refused and 512 x 256 passes; once squares are
// demanded, the same 512 x 256 fails. The profile changes while one DirectDraw object lives on, so
// CreateSurface has to consult it at each call.
TEST_F(CreateSurfaceTest, TextureSizesFollowTheCaps) {
  g_driverProfile.texturePow2 = true;
  IDirectDrawSurface7* surface = nullptr;
  DDSURFACEDESC2 desc = Describe(DDSCAPS_TEXTURE, 300, 256, PixelFormatRgb565());
  EXPECT_EQ(ddraw_->CreateSurface(&desc, &surface, nullptr), DDERR_INVALIDPARAMS);
  Make(Describe(DDSCAPS_TEXTURE, 512, 256, PixelFormatRgb565()));
  g_driverProfile.textureSquareOnly = true;
  desc = Describe(DDSCAPS_TEXTURE, 512, 256, PixelFormatRgb565());
  EXPECT_EQ(ddraw_->CreateSurface(&desc, &surface, nullptr), DDERR_INVALIDPARAMS);
  Make(Describe(DDSCAPS_TEXTURE, 512, 512, PixelFormatRgb565()));
}

// The 24-bit z-buffer made first shows that this depth works until the list is narrowed to 16.
TEST_F(CreateSurfaceTest, ZBufferFollowsTheProfile) {
  MakeZBuffer(8, 8, 24);
  g_driverProfile.zBufferDepths = {16};
  IDirectDrawSurface7* surface = nullptr;
  DDSURFACEDESC2 desc = Describe(DDSCAPS_ZBUFFER, 8, 8, PixelFormatZBuffer(24));
  EXPECT_EQ(ddraw_->CreateSurface(&desc, &surface, nullptr), DDERR_INVALIDPIXELFORMAT);
  // This request uses 16 bits, the one depth still listed; with 24 the format error could hide the
  // video memory error.
  g_driverProfile.videoMemoryExhausted = true;
  desc = Describe(DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY, 8, 8, PixelFormatZBuffer(16));
  EXPECT_EQ(ddraw_->CreateSurface(&desc, &surface, nullptr), DDERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(surface, nullptr);
  MakeOffscreen(8, 8, PixelFormatRgb565());  // other surfaces still fit
}

using LockTest = DDrawTest;

// On a surface 3 wide, the rectangle {1, 2, 3, 4} makes lpSurface point at pixel (1, 2). A row
// needs 3 * 2 = 6 bytes and the pitch is a multiple of four, so it is at least 8: moving down a
// row must use lPitch, not the width.
TEST_F(LockTest, GivesRowsAPitchApartAndTheRectanglesCorner) {
  IDirectDrawSurface7* surface = MakeOffscreen(3, 4, PixelFormatRgb565());
  DDSURFACEDESC2 desc{};
  RECT rect{1, 2, 3, 4};
  ASSERT_EQ(surface->Lock(&rect, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  const LONG pitch = desc.lPitch;
  EXPECT_GE(pitch, 3 * 2);
  EXPECT_EQ(pitch % 4, 0);
  uint8_t* corner = static_cast<uint8_t*>(desc.lpSurface);
  // The low byte comes first, so 0x34, 0x12 is the pixel 0x1234. ReadAll later returns it at index
  // 2 * 3 + 1 = 7, without the row padding.
  corner[0] = 0x34;
  corner[1] = 0x12;
  corner[pitch + 2] = 0x78;  // (2, 3)
  corner[pitch + 3] = 0x56;
  DDSURFACEDESC2 again{};
  EXPECT_EQ(surface->Lock(nullptr, &again, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);  // already locked
  ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
  EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);
  const std::vector<uint32_t> values = ReadAll(surface);
  EXPECT_EQ(values[2 * 3 + 1], 0x1234u);
  EXPECT_EQ(values[3 * 3 + 2], 0x5678u);
  // The right edge 4 lies past the width of 3. The surface must be unlocked by now, since locking
  // it twice gives the same error code and would hide the cause.
  RECT outside{2, 2, 4, 4};
  EXPECT_EQ(surface->Lock(&outside, &desc, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
}

// The values are raw pixels in the layout of format. They must all differ, or a skipped pixel
// could not be told from a copied one.
struct KeyCase {
  const char* name;
  DDPIXELFORMAT format;
  uint32_t key;
  uint32_t nearKey;  // one bit away from the key: must be copied
  uint32_t other;
  uint32_t background;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the struct's raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class BltFastTest : public DDrawTest, public ::testing::WithParamInterface<KeyCase> {};

// The source rows are k n o k k and o k k n o. The rectangle {1, 0, 5, 2} drops the first column,
// leaving n o k k and k k n o, which land at (2, 1). The destination has two spare columns on the
// left, one on the right and a row above, where a write outside the target would show as lost
// background.
TEST_P(BltFastTest, OpaqueCopiesEverythingAndKeyedSkipsExactlyTheKey) {
  const KeyCase& c = GetParam();
  IDirectDrawSurface7* source = MakeOffscreen(5, 2, c.format);
  IDirectDrawSurface7* dest = MakeOffscreen(7, 3, c.format);
  const uint32_t k = c.key, n = c.nearKey, o = c.other;
  WriteAll(source, {k, n, o, k, k, o, k, k, n, o});
  DDCOLORKEY key{c.key, c.key};
  ASSERT_EQ(source->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);

  Fill(dest, c.background);
  RECT rect{1, 0, 5, 2};
  ASSERT_EQ(dest->BltFast(2, 1, source, &rect, DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT), DD_OK);
  const uint32_t b = c.background;
  EXPECT_EQ(ReadAll(dest), (std::vector<uint32_t>{b, b, b, b, b, b, b,  //
                                                  b, b, n, o, k, k, b,  //
                                                  b, b, k, k, n, o, b}));

  // The background is laid again because the opaque copy left k pixels behind, and a skipped pixel
  // would keep that k instead of b.
  Fill(dest, c.background);
  ASSERT_EQ(dest->BltFast(2, 1, source, &rect, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
  EXPECT_EQ(ReadAll(dest), (std::vector<uint32_t>{b, b, b, b, b, b, b,  //
                                                  b, b, n, o, b, b, b,  //
                                                  b, b, b, b, n, o, b}));
}

// In both rows nearKey differs from the key in the lowest blue bit alone, so a comparison that
// dropped low bits would skip it by mistake.
INSTANTIATE_TEST_SUITE_P(Formats, BltFastTest,
                         ::testing::Values(KeyCase{"Rgb565", PixelFormatRgb565(), 0x07E0, 0x07E1, 0xF800, 0x001F},
                                           KeyCase{"Xrgb8888", PixelFormatXrgb8888(), 0x00FF00, 0x00FF01, 0xFF0000,
                                                   0x0000FF}),
                         [](const auto& info) { return std::string(info.param.name); });

// The key is compared in the source's format: 0x07E0 matches before conversion, so those two
// pixels keep 0x123456, while red widens from 0xF800 to 0xFF0000. The opaque copy needs no new
// fill because it overwrites all three pixels.
TEST_F(DDrawTest, BltFastConvertsBetweenFormats) {
  IDirectDrawSurface7* source = MakeOffscreen(3, 1, PixelFormatRgb565());
  IDirectDrawSurface7* dest = MakeOffscreen(3, 1, PixelFormatXrgb8888());
  WriteAll(source, {0xF800, 0x07E0, 0x07E0});
  DDCOLORKEY key{0x07E0, 0x07E0};
  ASSERT_EQ(source->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  Fill(dest, 0x123456);
  ASSERT_EQ(dest->BltFast(0, 0, source, nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
  EXPECT_EQ(ReadAll(dest), (std::vector<uint32_t>{0xFF0000, 0x123456, 0x123456}));
  ASSERT_EQ(dest->BltFast(0, 0, source, nullptr, DDBLTFAST_NOCOLORKEY), DD_OK);
  EXPECT_EQ(ReadAll(dest), (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x00FF00}));
}

// Pixels 0 to 2 move one to the right over themselves. Copying from left to right in place would
// spread the first value and give 1, 1, 1, 1.
TEST_F(DDrawTest, BltFastWithinOneSurfaceHandlesOverlap) {
  IDirectDrawSurface7* surface = MakeOffscreen(4, 1, PixelFormatXrgb8888());
  WriteAll(surface, {1, 2, 3, 4});
  RECT rect{0, 0, 3, 1};
  ASSERT_EQ(surface->BltFast(1, 0, surface, &rect, 0), DD_OK);
  EXPECT_EQ(ReadAll(surface), (std::vector<uint32_t>{1, 1, 2, 3}));
}

TEST_F(DDrawTest, BltFastRefusesRectanglesOutsideEitherSurface) {
  IDirectDrawSurface7* source = MakeOffscreen(8, 8, PixelFormatRgb565());
  IDirectDrawSurface7* dest = MakeOffscreen(16, 16, PixelFormatRgb565());
  Fill(dest, 0x1234);
  struct Case {
    DWORD x, y;
    RECT rect;
  };
  // Source rectangles fail for a negative edge, an edge of 9 on a side of 8, no width, and left
  // beyond right. Positions fail when 13 + 4 = 17 passes the side of 16. In 32-bit unsigned
  // arithmetic 0xFFFFFFFF + 4 wraps to 3, so a plain sum would let that row through; 0x80000000
  // turns negative when read as signed.
  const Case cases[] = {
      {0, 0, {-1, 0, 4, 4}}, {0, 0, {0, 0, 9, 4}},          {0, 0, {0, 0, 4, 9}},
      {0, 0, {4, 4, 4, 8}},  {0, 0, {5, 0, 4, 4}},          {13, 0, {0, 0, 4, 4}},
      {0, 13, {0, 0, 4, 4}}, {0xFFFFFFFF, 0, {0, 0, 4, 4}}, {0, 0x80000000u, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    RECT rect = c.rect;
    EXPECT_EQ(dest->BltFast(c.x, c.y, source, &rect, 0), DDERR_INVALIDPARAMS)
        << c.x << "," << c.y << " " << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
  }
  EXPECT_EQ(dest->BltFast(0, 0, nullptr, nullptr, 0), DDERR_INVALIDPARAMS);
  // A refused copy writes nothing, not even the part that would fit. This has to run before the
  // valid copy below, which does change the destination.
  for (uint32_t value : ReadAll(dest)) ASSERT_EQ(value, 0x1234u);
  RECT corner{0, 0, 8, 8};
  EXPECT_EQ(dest->BltFast(8, 8, source, &corner, 0), DD_OK);  // exactly fits
}

// Each source pixel covers two columns and the single source row serves both destination rows,
// while the format changes on the way. A destination rectangle past the edge is refused, not
// clipped.
TEST_F(DDrawTest, BltStretchesBetweenMemorySurfaces) {
  IDirectDrawSurface7* source = MakeOffscreen(2, 1, PixelFormatXrgb8888());
  IDirectDrawSurface7* dest = MakeOffscreen(4, 2, PixelFormatRgb565());
  WriteAll(source, {0xFF0000, 0x0000FF});
  ASSERT_EQ(dest->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(ReadAll(dest), (std::vector<uint32_t>{0xF800, 0xF800, 0x001F, 0x001F, 0xF800, 0xF800, 0x001F, 0x001F}));
  RECT outside{0, 0, 5, 2};
  EXPECT_EQ(dest->Blt(&outside, source, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDPARAMS);
}

// Both stretches, a surface copy and one between device contexts, show the
// source pixel under each destination pixel's centre.
TEST_F(DDrawTest, BltAndStretchBltSampleAtPixelCentres) {
  // The source value is 4 * row + column. Destination pixel i of n takes source index floor((i +
  // 0.5) * 4 / n): for n = 3 the centres 0.67, 2.0 and 3.33 give 0, 2, 3. A centre on a boundary
  // takes the higher index, so for 1x1 the centre 2.0 picks row 2, column 2, value 10.
  struct Case {
    int width;
    int height;
    std::vector<uint32_t> expected;
  } cases[] = {
      {2, 2, {5, 7, 13, 15}},
      {3, 3, {0, 2, 3, 8, 10, 11, 12, 14, 15}},
      {6, 2, {4, 5, 5, 6, 7, 7, 12, 13, 13, 14, 15, 15}},
      {1, 1, {10}},
  };
  IDirectDrawSurface7* source = MakeOffscreen(4, 4, PixelFormatXrgb8888());
  std::vector<uint32_t> ramp(16);
  std::iota(ramp.begin(), ramp.end(), 0u);
  WriteAll(source, ramp);
  for (const Case& c : cases) {
    IDirectDrawSurface7* blitted = MakeOffscreen(c.width, c.height, PixelFormatXrgb8888());
    ASSERT_EQ(blitted->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(ReadAll(blitted), c.expected) << c.width << "x" << c.height << " by Blt";

    IDirectDrawSurface7* stretched = MakeOffscreen(c.width, c.height, PixelFormatXrgb8888());
    HDC from = nullptr;
    HDC to = nullptr;
    ASSERT_EQ(source->GetDC(&from), DD_OK);
    ASSERT_EQ(stretched->GetDC(&to), DD_OK);
    EXPECT_TRUE(StretchBlt(to, 0, 0, c.width, c.height, from, 0, 0, 4, 4, SRCCOPY));
    // Both contexts are given back before the pixels are read, since a surface with an open
    // context refuses Lock.
    ASSERT_EQ(stretched->ReleaseDC(to), DD_OK);
    ASSERT_EQ(source->ReleaseDC(from), DD_OK);
    EXPECT_EQ(ReadAll(stretched), c.expected) << c.width << "x" << c.height << " by StretchBlt";
  }
}

class PrimaryTest : public DDrawTest {
 protected:
  void SetUp() override {
    DDrawTest::SetUp();
    SetCurrentHost(&host_);
    DDSURFACEDESC2 desc{};
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    primary_ = Make(desc);
  }
  void TearDown() override {
    // host_ dies with the fixture, so the global pointer to it is cleared first.
    SetCurrentHost(nullptr);
    DDrawTest::TearDown();
  }
  RecordingHost host_;
  IDirectDrawSurface7* primary_ = nullptr;
};

// The back buffer holds raw 565 values and the host must get 0x00RRGGBB. The destination reaches
// the host in the caller's coordinates, not moved to the origin. primary_ dates from SetUp, before
// the desktop depth changes here.
TEST_F(PrimaryTest, BltHandsTheFrameToTheHostAsRgb) {
  g_driverProfile.desktopBits = 16;
  MakeDirectDraw();
  IDirectDrawSurface7* back = MakeTarget(2, 2, PixelFormatRgb565());
  WriteAll(back, {0xF800, 0x07E0, 0x001F, 0xFFFF});
  RECT screen{100, 50, 102, 52};
  ASSERT_EQ(primary_->Blt(&screen, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  ASSERT_EQ(host_.frames.size(), 1u);
  const RecordingHost::Frame& frame = host_.frames[0];
  EXPECT_EQ(frame.width, 2);
  EXPECT_EQ(frame.height, 2);
  EXPECT_EQ(frame.destination.left, 100);
  EXPECT_EQ(frame.destination.bottom, 52);
  EXPECT_EQ(frame.pixels, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
}

// The top byte 0xAB is no part of the colour, so presenting has to clear it even though the
// formats otherwise match.
TEST_F(PrimaryTest, FillerBitsNeverReachTheHost) {
  IDirectDrawSurface7* back = MakeTarget(1, 1, PixelFormatXrgb8888());
  WriteAll(back, {0xAB123456});
  ASSERT_EQ(primary_->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  ASSERT_EQ(host_.frames.size(), 1u);
  EXPECT_EQ(host_.frames[0].pixels[0], 0x00123456u);
}

// Loss marks the surfaces that exist at that moment, and each is restored on its own. A copy fails
// when either side is lost, so restoring the primary is not enough while back is still lost. The
// single frame counted at the end shows that the two refused presents left nothing with the host.
TEST_F(PrimaryTest, LossFailsEveryAccessUntilRestore) {
  IDirectDrawSurface7* back = MakeTarget(4, 4, PixelFormatXrgb8888());
  Fill(back, 0x00FFFFFF);
  MarkAllSurfacesLost();
  EXPECT_EQ(primary_->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(back->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(primary_->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
  EXPECT_TRUE(host_.frames.empty());
  HDC dc = reinterpret_cast<HDC>(this);
  EXPECT_EQ(back->GetDC(&dc), DDERR_SURFACELOST);
  EXPECT_EQ(dc, nullptr);
  DDSURFACEDESC2 desc{};
  EXPECT_EQ(back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
  IDirectDrawSurface7* other = MakeOffscreen(4, 4, PixelFormatXrgb8888());  // made after the loss
  EXPECT_EQ(other->IsLost(), DD_OK);
  EXPECT_EQ(other->BltFast(0, 0, back, nullptr, 0), DDERR_SURFACELOST);
  EXPECT_EQ(back->BltFast(0, 0, other, nullptr, 0), DDERR_SURFACELOST);

  ASSERT_EQ(primary_->Restore(), DD_OK);
  EXPECT_EQ(primary_->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);  // source still lost
  ASSERT_EQ(back->Restore(), DD_OK);
  EXPECT_EQ(back->IsLost(), DD_OK);
  for (uint32_t value : ReadAll(back)) ASSERT_EQ(value, 0u);  // memory came back without its content
  EXPECT_EQ(primary_->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(host_.frames.size(), 1u);
}

// While a context is open, a second one and a Lock are refused with different codes. A wrong
// handle given to ReleaseDC must not end the open context, which the release with the right handle
// then proves.
TEST_F(DDrawTest, DeviceContextIsExclusiveAndReleasedOnlyWithItsHandle) {
  IDirectDrawSurface7* surface = MakeOffscreen(4, 4, PixelFormatRgb565());
  HDC dc = nullptr;
  ASSERT_EQ(surface->GetDC(&dc), DD_OK);
  ASSERT_NE(dc, nullptr);
  HDC second = nullptr;
  EXPECT_EQ(surface->GetDC(&second), DDERR_CANTCREATEDC);
  DDSURFACEDESC2 desc{};
  EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(surface->ReleaseDC(reinterpret_cast<HDC>(this)), DDERR_INVALIDPARAMS);
  EXPECT_EQ(surface->ReleaseDC(dc), DD_OK);
  ASSERT_EQ(surface->GetDC(&dc), DD_OK);  // a context left open is given up with the surface
}

TEST_F(DDrawTest, ObjectsKeepWhatTheyReferToAlive) {
  // The render device's order: clipper given to the primary and released
  // at once; the DirectDraw object released last but before a texture that
  // a sprite still holds.
  DDSURFACEDESC2 desc{};
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  IDirectDrawSurface7* primary = nullptr;
  ASSERT_EQ(ddraw_->CreateSurface(&desc, &primary, nullptr), DD_OK);
  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(ddraw_->CreateClipper(0, &clipper, nullptr), DD_OK);
  EXPECT_EQ(clipper->SetHWnd(0, nullptr), DD_OK);
  EXPECT_EQ(primary->SetClipper(clipper), DD_OK);
  // Release returns the count that is left: the 1 is the primary's own reference.
  EXPECT_EQ(clipper->Release(), 1u);

  IDirectDrawSurface7* back = nullptr;
  desc = Describe(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 8, 8);
  ASSERT_EQ(ddraw_->CreateSurface(&desc, &back, nullptr), DD_OK);
  IDirectDrawSurface7* z = nullptr;
  desc = Describe(DDSCAPS_ZBUFFER, 8, 8, PixelFormatZBuffer(16));
  ASSERT_EQ(ddraw_->CreateSurface(&desc, &z, nullptr), DD_OK);
  ASSERT_EQ(back->AddAttachedSurface(z), DD_OK);
  EXPECT_EQ(back->AddAttachedSurface(z), DDERR_INVALIDPARAMS);  // one z-buffer only
  IDirectDrawSurface7* texture = nullptr;
  desc = Describe(DDSCAPS_TEXTURE, 4, 4, PixelFormatRgb565());
  ASSERT_EQ(ddraw_->CreateSurface(&desc, &texture, nullptr), DD_OK);

  EXPECT_EQ(z->Release(), 1u);  // still attached
  back->Release();
  primary->Release();
  ddraw_->Release();
  ddraw_ = nullptr;
  void* owner = nullptr;
  // The texture alone now keeps the DirectDraw object alive. GetDDInterface hands out a counted
  // reference, so it is released again before the texture, whose own count must then reach 0.
  ASSERT_EQ(texture->GetDDInterface(&owner), DD_OK);
  IDirectDraw7* ddraw = static_cast<IDirectDraw7*>(owner);
  DDSURFACEDESC2 mode{};
  EXPECT_EQ(ddraw->GetDisplayMode(&mode), DD_OK);
  ddraw->Release();
  EXPECT_EQ(texture->Release(), 0u);
}

// The key itself is valid, so it is the flag that is refused. Attaching fails for a surface that
// is not a z-buffer, for a 2x2 z-buffer on a 4x4 surface, and for null.
TEST_F(DDrawTest, ColourKeyAndAttachmentRefuseWrongUse) {
  IDirectDrawSurface7* surface = MakeOffscreen(4, 4, PixelFormatRgb565());
  DDCOLORKEY key{0x07E0, 0x07E0};
  EXPECT_EQ(surface->SetColorKey(0x2, &key), DDERR_INVALIDPARAMS);
  IDirectDrawSurface7* plain = MakeOffscreen(4, 4, PixelFormatRgb565());
  EXPECT_EQ(surface->AddAttachedSurface(plain), DDERR_INVALIDPARAMS);
  IDirectDrawSurface7* smallZ = MakeZBuffer(2, 2, 16);
  EXPECT_EQ(surface->AddAttachedSurface(smallZ), DDERR_INVALIDPARAMS);
  EXPECT_EQ(surface->AddAttachedSurface(nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(DDrawTest, DirectDrawCallsFailAsTheProfileSays) {
  struct Case {
    const char* name;
    DWORD caps;
  };
  const Case cases[] = {
      {"IDirectDraw7::CreateSurface(primary)", DDSCAPS_PRIMARYSURFACE},
      {"IDirectDraw7::CreateSurface(backbuffer)", DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE},
      {"IDirectDraw7::CreateSurface(offscreen)", DDSCAPS_OFFSCREENPLAIN},
      {"IDirectDraw7::CreateSurface(texture)", DDSCAPS_TEXTURE},
      {"IDirectDraw7::CreateSurface(zbuffer)", DDSCAPS_ZBUFFER},
  };
  // Lists one creation call at a time as failing and then makes all five kinds, to show that a
  // failure hits its own kind and leaves the others alone.
  for (const Case& failing : cases) {
    g_driverProfile.failingCalls = {failing.name};
    for (const Case& c : cases) {
      DDSURFACEDESC2 desc =
          Describe(c.caps, 4, 4, c.caps == DDSCAPS_ZBUFFER ? PixelFormatZBuffer(16) : PixelFormatRgb565());
      IDirectDrawSurface7* surface = nullptr;
      const HRESULT result = ddraw_->CreateSurface(&desc, &surface, nullptr);
      Own(surface);
      // Both references point into the same array, so equal addresses mean the same row.
      EXPECT_EQ(result == E_FAIL, &c == &failing) << failing.name << " made " << c.name << " fail";
    }
  }
  // The plain CreateSurface name, with no kind in brackets, has to stop creation too, as the
  // offscreen attempt below shows.
  g_driverProfile.failingCalls = {
      "DirectDrawCreateEx",          "IDirectDraw7::QueryInterface",       "IDirectDraw7::SetCooperativeLevel",
      "IDirectDraw7::CreateClipper", "IDirectDraw7::TestCooperativeLevel", "IDirectDraw7::CreateSurface"};
  void* out = this;
  EXPECT_EQ(DirectDrawCreateEx(nullptr, &out, IID_IDirectDraw7, nullptr), E_FAIL);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(ddraw_->QueryInterface(IID_IDirect3D7, &out), E_FAIL);
  EXPECT_EQ(ddraw_->SetCooperativeLevel(nullptr, DDSCL_NORMAL), E_FAIL);
  IDirectDrawClipper* clipper = nullptr;
  EXPECT_EQ(ddraw_->CreateClipper(0, &clipper, nullptr), E_FAIL);
  EXPECT_EQ(ddraw_->TestCooperativeLevel(), E_FAIL);
  DDSURFACEDESC2 desc = Describe(DDSCAPS_OFFSCREENPLAIN, 4, 4);
  IDirectDrawSurface7* surface = nullptr;
  EXPECT_EQ(ddraw_->CreateSurface(&desc, &surface, nullptr), E_FAIL);

  // Once the list is empty the same object works again, so a forced failure leaves no lasting mark
  // on it.
  g_driverProfile.failingCalls.clear();
  EXPECT_EQ(ddraw_->TestCooperativeLevel(), DD_OK);
  EXPECT_EQ(ddraw_->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
  ASSERT_EQ(ddraw_->QueryInterface(IID_IDirect3D7, &out), S_OK);
  static_cast<IUnknown*>(out)->Release();
}

}  // namespace
