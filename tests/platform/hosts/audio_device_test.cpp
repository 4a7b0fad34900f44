// The real host's audio device, on drivers that SDL has everywhere.
#include "platform/hosts/audio_device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

class SilentSource : public AudioSource {
 public:
  void RenderAudio(float* interleavedStereo, int frames) override {
    std::fill(interleavedStereo, interleavedStereo + 2 * frames, 0.0f);
  }
};

class AudioDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    if (SDL_Init(0) != 0) GTEST_SKIP() << SDL_GetError();
  }
  void TearDown() override {
    device_.Close();
    SDL_Quit();
  }

  AudioDevice device_;
};

// A device that cannot open leaves nothing of SDL's audio running (where
// there is no sound card, SDL would go on looking for one).
TEST_F(AudioDeviceTest, ADeviceThatFailsToOpenQuitsSdlsAudio) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/nonexistent/lirae/audio.raw", 1);
  SilentSource source;
  std::string error;
  EXPECT_FALSE(device_.Open(&source, &error));
  EXPECT_NE(error.find("no audio device"), std::string::npos) << error;
  device_.Close();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_TRUE(device_.Open(&source, &error)) << "a later device opens: " << error;
}

}  // namespace
