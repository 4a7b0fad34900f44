// SDL's audio device pulling the game's samples on its own thread:
// interleaved stereo floats at the host's sample rate.
#pragma once

#include <cstdint>
#include <string>
#include <thread>

#include "platform/host.h"

class AudioDevice {
 public:
  AudioDevice() = default;
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;
  ~AudioDevice() { Close(); }

  // Starts SDL's audio when it is not yet; false with the reason in error
  // (SDL's audio then quits again).
  bool Open(AudioSource* source, std::string* error);
  void Close();

 private:
  void ReleaseAudio();

  uint32_t device_ = 0;
  std::thread releaser_;  // quits SDL's audio after a device failed to open
};
