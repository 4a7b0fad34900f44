// What the copies remember between calls: the opaque runs of keyed
// pictures, and the serial that tells the host a frame is a repeat.
#include <string>
#include <vector>

#include "platform/ddraw/ddraw_fixture.h"
#include "support/null_host.h"

namespace {

class SerialHost : public NullHost {
 public:
  void PresentFrame(const FrameView& frame, const RECT&) override {
    serials.push_back(frame.serial);
    firstPixels.push_back(frame.pixels[0]);
  }

  std::vector<uint64_t> serials;
  std::vector<uint32_t> firstPixels;
};

class FrameSerialTest : public DDrawTest {
 protected:
  void SetUp() override {
    DDrawTest::SetUp();
    SetCurrentHost(&host_);
  }
  void TearDown() override {
    SetCurrentHost(nullptr);
    DDrawTest::TearDown();
  }

  IDirectDrawSurface7* MakePrimary() {
    DDSURFACEDESC2 desc{};
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    return Make(desc);
  }

  void Present(IDirectDrawSurface7* primary, IDirectDrawSurface7* back) {
    ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  }

  SerialHost host_;
};

TEST_F(FrameSerialTest, ChangesWithThePixelsAndNotWithFillerBits) {
  IDirectDrawSurface7* primary = MakePrimary();
  // Wider than one group of compared pixels, with a change in the tail.
  IDirectDrawSurface7* back = MakeTarget(21, 3, PixelFormatXrgb8888());
  std::vector<uint32_t> pixels(21 * 3, 0x123456);
  WriteAll(back, pixels);
  Present(primary, back);
  Present(primary, back);
  pixels[21 * 3 - 1] = 0x123457;
  WriteAll(back, pixels);
  Present(primary, back);
  for (uint32_t& pixel : pixels) pixel |= 0xAB000000u;
  WriteAll(back, pixels);
  Present(primary, back);
  pixels[0] = 0;
  WriteAll(back, pixels);
  Present(primary, back);

  const std::vector<uint64_t>& s = host_.serials;
  ASSERT_EQ(s.size(), 5u);
  EXPECT_NE(s[0], 0u);
  EXPECT_EQ(s[1], s[0]) << "the same frame again";
  EXPECT_NE(s[2], s[1]) << "one pixel of the last row changed";
  EXPECT_EQ(s[3], s[2]) << "only the filler bits changed";
  EXPECT_EQ(host_.firstPixels[3], 0x123456u);
  EXPECT_NE(s[4], s[3]);
  EXPECT_EQ(host_.firstPixels[4], 0u);
}

TEST_F(FrameSerialTest, EveryPrimaryAndEverySizeStartsANewSerial) {
  IDirectDrawSurface7* first = MakePrimary();
  IDirectDrawSurface7* second = MakePrimary();
  IDirectDrawSurface7* back = MakeTarget(4, 4, PixelFormatRgb565());
  Fill(back, 0x07E0);
  Present(first, back);
  Present(second, back);
  RECT corner{0, 0, 2, 2};
  ASSERT_EQ(first->Blt(nullptr, back, &corner, DDBLT_WAIT, nullptr), DD_OK);
  ASSERT_EQ(host_.serials.size(), 3u);
  EXPECT_NE(host_.serials[1], host_.serials[0]);
  EXPECT_NE(host_.serials[2], host_.serials[0]);
  EXPECT_EQ(host_.firstPixels[2], 0x00FF00u);
}

// Frames drawn by blits: the first repeat is found by comparing, the
// following ones by the drawing alone; any change of what the drawing
// reads must still show.
class DrawnFrameTest : public FrameSerialTest {
 protected:
  void SetUp() override {
    FrameSerialTest::SetUp();
    primary_ = MakePrimary();
    back_ = MakeTarget(8, 2, PixelFormatXrgb8888());
    picture_ = MakeOffscreen(8, 2, PixelFormatXrgb8888());
    mark_ = MakeOffscreen(2, 2, PixelFormatXrgb8888());
    Fill(picture_, 0x102030);
    Fill(mark_, 0x00FF00);
  }

  // The background, then the mark at x.
  void DrawAndPresent(DWORD x) {
    ASSERT_EQ(back_->BltFast(0, 0, picture_, nullptr, 0), DD_OK);
    ASSERT_EQ(back_->BltFast(x, 0, mark_, nullptr, 0), DD_OK);
    Present(primary_, back_);
  }

  IDirectDrawSurface7* primary_ = nullptr;
  IDirectDrawSurface7* back_ = nullptr;
  IDirectDrawSurface7* picture_ = nullptr;
  IDirectDrawSurface7* mark_ = nullptr;
};

TEST_F(DrawnFrameTest, SameDrawingKeepsItsSerialAndNewSourcesShow) {
  for (int i = 0; i < 4; ++i) DrawAndPresent(0);
  Fill(mark_, 0xFF0000);  // the mark's picture changes: same calls, new pixels
  DrawAndPresent(0);
  DrawAndPresent(0);
  DrawAndPresent(4);  // the mark moves off the first pixel
  const std::vector<uint64_t>& s = host_.serials;
  ASSERT_EQ(s.size(), 7u);
  EXPECT_EQ(s[1], s[0]);
  EXPECT_EQ(s[3], s[0]);
  EXPECT_NE(s[4], s[3]);
  EXPECT_EQ(host_.firstPixels[4], 0xFF0000u);
  EXPECT_EQ(s[5], s[4]);
  EXPECT_NE(s[6], s[5]);
  EXPECT_EQ(host_.firstPixels[6], 0x102030u);
}

TEST_F(DrawnFrameTest, WritesTheLogCannotTellAreCompared) {
  for (int i = 0; i < 3; ++i) DrawAndPresent(0);
  // Same blits, then a pixel written through a lock.
  ASSERT_EQ(back_->BltFast(0, 0, picture_, nullptr, 0), DD_OK);
  ASSERT_EQ(back_->BltFast(0, 0, mark_, nullptr, 0), DD_OK);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  ASSERT_EQ(back_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  static_cast<uint32_t*>(desc.lpSurface)[0] = 0x0000FF;
  ASSERT_EQ(back_->Unlock(nullptr), DD_OK);
  Present(primary_, back_);
  EXPECT_NE(host_.serials[3], host_.serials[2]);
  EXPECT_EQ(host_.firstPixels[3], 0x0000FFu);
}

// After repeats the back buffer defers its copies: reading it, or
// changing what a copy reads, must still find everything drawn in order.
TEST_F(DrawnFrameTest, DeferredCopiesShowWhenTheMemoryIsRead) {
  for (int i = 0; i < 3; ++i) DrawAndPresent(0);
  ASSERT_EQ(back_->BltFast(0, 0, picture_, nullptr, 0), DD_OK);
  ASSERT_EQ(back_->BltFast(4, 0, mark_, nullptr, 0), DD_OK);
  const std::vector<uint32_t> pixels = ReadAll(back_);
  EXPECT_EQ(pixels[0], 0x102030u);
  EXPECT_EQ(pixels[4], 0x00FF00u);
  Present(primary_, back_);
  EXPECT_NE(host_.serials[3], host_.serials[2]);
  EXPECT_EQ(host_.firstPixels[3], 0x102030u);
}

TEST_F(DrawnFrameTest, ADeferredCopyReadsItsSourceAsItWas) {
  for (int i = 0; i < 3; ++i) DrawAndPresent(0);
  ASSERT_EQ(back_->BltFast(0, 0, picture_, nullptr, 0), DD_OK);
  ASSERT_EQ(back_->BltFast(0, 0, mark_, nullptr, 0), DD_OK);
  Fill(mark_, 0xFF0000);  // after the copy: the frame keeps the green mark
  Present(primary_, back_);
  EXPECT_EQ(host_.serials[3], host_.serials[2]);
  EXPECT_EQ(ReadAll(back_)[0], 0x00FF00u);
  DrawAndPresent(0);
  EXPECT_NE(host_.serials[4], host_.serials[3]);
  EXPECT_EQ(host_.firstPixels[4], 0xFF0000u);
}

// A drawing that starts by covering the whole back buffer with an opaque
// copy shows the same whatever the buffer held: drawn again right after a
// change, it is known to repeat, and changes after that still show.
TEST_F(DrawnFrameTest, DrawingOverAWholeOpaqueCopyRepeatsRightAfterAChange) {
  for (const DWORD x : {0u, 4u, 4u, 4u, 0u, 0u}) DrawAndPresent(x);
  const std::vector<uint64_t>& s = host_.serials;
  ASSERT_EQ(s.size(), 6u);
  EXPECT_NE(s[1], s[0]);
  EXPECT_EQ(s[2], s[1]);
  EXPECT_EQ(s[3], s[1]);
  EXPECT_NE(s[4], s[3]);
  EXPECT_EQ(host_.firstPixels[4], 0x00FF00u);
  EXPECT_EQ(s[5], s[4]);
  EXPECT_EQ(ReadAll(back_)[0], 0x00FF00u);
}

// A second primary showing the back buffer in between: the first one's
// frame no longer tells what the back buffer held before its drawing.
// A surface nothing changed since its present shows that frame again
// without its memory being looked at; the drawing it was made with still
// tells the next repeat, and a write through a lock still shows.
TEST_F(DrawnFrameTest, AnUntouchedSurfaceShowsItsFrameAgainUnread) {
  DrawAndPresent(0);
  DrawAndPresent(4);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  ASSERT_EQ(back_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  ASSERT_EQ(back_->Unlock(nullptr), DD_OK);
  uint32_t* memory = static_cast<uint32_t*>(desc.lpSurface);
  DrawAndPresent(4);
  memory[0] = 0x0000FF;  // behind the surface's back: no present may see it
  Present(primary_, back_);
  Present(primary_, back_);
  memory[0] = 0x102030;
  DrawAndPresent(4);  // drawn as the frame held was
  ASSERT_EQ(back_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  static_cast<uint32_t*>(desc.lpSurface)[0] = 0x0000FF;
  ASSERT_EQ(back_->Unlock(nullptr), DD_OK);
  Present(primary_, back_);
  const std::vector<uint64_t>& s = host_.serials;
  ASSERT_EQ(s.size(), 7u);
  EXPECT_NE(s[1], s[0]);
  EXPECT_EQ(s[3], s[2]);
  EXPECT_EQ(s[4], s[2]);
  EXPECT_EQ(host_.firstPixels[4], 0x102030u) << "the memory was not read";
  EXPECT_EQ(s[5], s[2]);
  EXPECT_NE(s[6], s[5]);
  EXPECT_EQ(host_.firstPixels[6], 0x0000FFu);
}

TEST_F(DrawnFrameTest, PresentsElsewhereEndTheRun) {
  IDirectDrawSurface7* other = MakePrimary();
  ASSERT_EQ(back_->BltFast(0, 0, picture_, nullptr, 0), DD_OK);
  RECT corner{0, 0, 1, 1};
  auto markOnly = [&](IDirectDrawSurface7* primary) {
    ASSERT_EQ(back_->BltFast(0, 0, mark_, &corner, 0), DD_OK);
    Present(primary, back_);
  };
  for (int i = 0; i < 3; ++i) markOnly(primary_);
  Fill(picture_, 0x0000FF);
  ASSERT_EQ(back_->BltFast(0, 0, picture_, nullptr, 0), DD_OK);
  Present(other, back_);
  markOnly(primary_);  // the same drawing as before, over other pixels
  ASSERT_EQ(host_.serials.size(), 5u);
  EXPECT_EQ(host_.serials[2], host_.serials[1]);
  EXPECT_NE(host_.serials[4], host_.serials[2]);
}

// Runs that start before, end after and lie inside the copied columns.
TEST_F(DDrawTest, KeyedCopyClipsRunsToTheRectangle) {
  IDirectDrawSurface7* source = MakeOffscreen(8, 1, PixelFormatXrgb8888());
  IDirectDrawSurface7* dest = MakeOffscreen(8, 1, PixelFormatXrgb8888());
  const uint32_t k = 0x00FF00;
  WriteAll(source, {1, 2, 3, k, 5, k, 7, 8});
  DDCOLORKEY key{k, k};
  ASSERT_EQ(source->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  Fill(dest, 0);
  RECT rect{1, 0, 7, 1};
  ASSERT_EQ(dest->BltFast(0, 0, source, &rect, DDBLTFAST_SRCCOLORKEY), DD_OK);
  EXPECT_EQ(ReadAll(dest), (std::vector<uint32_t>{2, 3, 0, 5, 0, 7, 0, 0}));
}

// The runs are found once, so every way of changing the picture or its
// key must be seen by the next copy.
TEST_F(DDrawTest, KeyedCopyFollowsNewContentAndANewKey) {
  IDirectDrawSurface7* source = MakeOffscreen(4, 2, PixelFormatRgb565());
  IDirectDrawSurface7* dest = MakeOffscreen(4, 2, PixelFormatRgb565());
  const uint32_t g = 0x07E0, r = 0xF800, b = 0x001F;
  WriteAll(source, {g, r, g, r, r, g, r, g});
  DDCOLORKEY green{g, g};
  ASSERT_EQ(source->SetColorKey(DDCKEY_SRCBLT, &green), DD_OK);
  Fill(dest, b);
  ASSERT_EQ(dest->BltFast(0, 0, source, nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
  EXPECT_EQ(ReadAll(dest), (std::vector<uint32_t>{b, r, b, r, r, b, r, b}));

  WriteAll(source, {r, g, g, g, g, g, g, r});
  Fill(dest, b);
  ASSERT_EQ(dest->BltFast(0, 0, source, nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
  EXPECT_EQ(ReadAll(dest), (std::vector<uint32_t>{r, b, b, b, b, b, b, r}));

  DDCOLORKEY red{r, r};
  ASSERT_EQ(source->SetColorKey(DDCKEY_SRCBLT, &red), DD_OK);
  Fill(dest, b);
  ASSERT_EQ(dest->BltFast(0, 0, source, nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
  EXPECT_EQ(ReadAll(dest), (std::vector<uint32_t>{b, g, g, g, g, g, g, b}));

  // A copy onto the picture itself changes it too.
  RECT left{0, 0, 1, 2};
  ASSERT_EQ(source->BltFast(3, 0, source, &left, DDBLTFAST_NOCOLORKEY), DD_OK);
  Fill(dest, b);
  ASSERT_EQ(dest->BltFast(0, 0, source, nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
  EXPECT_EQ(ReadAll(dest), (std::vector<uint32_t>{b, g, g, b, g, g, g, g}));
}

}  // namespace
