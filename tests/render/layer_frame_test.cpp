// The layers' surface: marks drawn over a copy of the finished frame, and
// that copy shown again untouched while the frame under it repeats and the
// marks are those of the step before.
#include "render/layer_frame.h"

#include <gtest/gtest.h>

#include "render/graphics_fixture.h"

namespace graphics_test {
namespace {

// Two pixels of each frame shown: inside the shade and outside it.
class FrameHost : public TestHost {
 public:
  void PresentFrame(const FrameView& frame, const RECT&) override {
    shaded = frame.pixels[0];
    outside = frame.pixels[200 * frame.pitch + 200];
  }
  uint32_t shaded = 0;
  uint32_t outside = 0;
};

// The host outlives the test's window, which tells it when it goes.
class LayerFrameTest : public GraphicsTest {
 protected:
  FrameHost frameHost_;
};

TEST_F(LayerFrameTest, TheCopyIsShownAgainOnlyOverARepeatedFrameUnderTheSameMarks) {
  FrameHost& host = frameHost_;
  SetCurrentHost(&host);
  LayerFrame frame;
  struct Case {
    const char* name;
    DWORD gameFrame;  // what the game drew on the back buffer
    bool repeats;     // what the engine says of it
    int keep;         // the shade's; -1: none
    uint32_t shaded, outside;
  };
  const Case cases[] = {
      {"the first marks", 0xFFFFFFFF, false, 128, 0x7F7F7F, kWhite},
      // The back buffer is changed behind the layer's back: a repeat said
      // shows the copy as it was.
      {"a repeat under the same marks", 0xFF000000, true, 128, 0x7F7F7F, kWhite},
      {"a new frame under the same marks", 0xFF000000, false, 128, kBlack, kBlack},
      {"a repeat under other marks", 0xFFFFFFFF, true, 64, 0x3F3F3F, kWhite},
      {"no marks", 0xFF0000FF, true, -1, kBlue, kBlue},
      {"after a step without marks the copy is made anew", 0xFF000000, true, 64, kBlack, kBlack},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Device().ClearFrame(c.gameFrame), 0);
    frame.Begin(Device(), c.repeats);
    if (c.keep >= 0) frame.Shade(RECT{0, 0, 100, 100}, c.keep);
    EXPECT_EQ(frame.Present(), 0) << c.name;
    EXPECT_EQ(host.shaded, c.shaded) << c.name;
    EXPECT_EQ(host.outside, c.outside) << c.name;
  }
  frame.Release();
}

}  // namespace
}  // namespace graphics_test
