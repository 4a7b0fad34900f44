// The real host's audio device on SDL's dummy driver, which pulls blocks
// at the real rate: a source is asked for samples while it plays, fades
// or still sounds, and left alone once it is idle and its output has
// reached silence, until it plays again.
#include "platform/hosts/audio_device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

class CountingSource : public AudioSource {
 public:
  CountingSource(bool idle, float level) : idle_(idle), level_(level) {}

  void RenderAudio(float* interleavedStereo, int frames) override {
    std::fill(interleavedStereo, interleavedStereo + 2 * frames, level_.load());
    ++renders;
  }
  // Each block pulled while the device left the source alone asks this.
  bool Idle() const override {
    ++idleAsks;
    return idle_;
  }
  void Play() { idle_ = false; }

  std::atomic<int> renders = 0;
  mutable std::atomic<int> idleAsks = 0;

 private:
  std::atomic<bool> idle_;
  std::atomic<float> level_;
};

// Waits, at most a few seconds, for the device to have pulled enough.
template <typename Done>
bool AwaitPulls(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class AudioDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(0) != 0) GTEST_SKIP() << SDL_GetError();
  }
  void TearDown() override {
    device_.Close();
    SDL_Quit();
  }

  bool Open(CountingSource* source) {
    std::string error;
    const bool opened = device_.Open(source, &error);
    EXPECT_TRUE(opened) << error;
    return opened;
  }

  AudioDevice device_;
};

TEST_F(AudioDeviceTest, AnIdleSilentSourceIsLeftAloneUntilItPlays) {
  CountingSource source(true, 0.0f);
  if (!Open(&source)) return;
  ASSERT_TRUE(AwaitPulls([&] { return source.idleAsks >= 6; }));
  EXPECT_EQ(source.renders, 1) << "silence rendered once, then no more";

  source.Play();
  const int rendersBefore = source.renders;
  EXPECT_TRUE(AwaitPulls([&] { return source.renders >= rendersBefore + 3; })) << "asked again once it plays";
}

// Idle but still sounding (a tail ringing out), or playing silence: asked
// at every block.
TEST_F(AudioDeviceTest, ASourceThatSoundsOrPlaysIsAskedAtEveryBlock) {
  const struct {
    bool idle;
    float level;
  } cases[] = {{true, 0.25f}, {false, 0.0f}, {false, 0.25f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "idle " << c.idle << ", level " << c.level);
    CountingSource source(c.idle, c.level);
    if (!Open(&source)) return;
    EXPECT_TRUE(AwaitPulls([&] { return source.renders >= 6; }));
    device_.Close();
  }
}

// A device that cannot open leaves nothing of SDL's audio running (where
// there is no sound card, SDL would go on looking for one).
TEST_F(AudioDeviceTest, ADeviceThatFailsToOpenQuitsSdlsAudio) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/nonexistent/lirae/audio.raw", 1);
  CountingSource source(true, 0.0f);
  std::string error;
  EXPECT_FALSE(device_.Open(&source, &error));
  EXPECT_NE(error.find("no audio device"), std::string::npos) << error;
  device_.Close();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_TRUE(Open(&source)) << "a later device opens again";
}

}  // namespace
