#include "platform/hosts/audio_device.h"

#include <SDL.h>

#include <algorithm>

#include "platform/hosts/alsa_messages.h"

// SDL's thread pulls a block every few tens of milliseconds, sound or
// not: while the source is idle and already silent, the block is silence
// without asking it (a synthesizer would render its silence at full cost).
void AudioDevice::Pull(void* device, Uint8* stream, int bytes) {
  auto* self = static_cast<AudioDevice*>(device);
  float* samples = reinterpret_cast<float*>(stream);
  float* end = samples + bytes / static_cast<int>(sizeof(float));
  if (self->silent_ && self->source_->Idle()) {
    std::fill(samples, end, 0.0f);
    return;
  }
  self->source_->RenderAudio(samples, static_cast<int>(end - samples) / 2);
  self->silent_ = std::all_of(samples, end, [](float sample) { return sample == 0.0f; });
}

bool AudioDevice::Open(AudioSource* source, std::string* error) {
  Close();
  if (!source) {
    *error = "no audio source";
    return false;
  }
  SilenceAlsaMessages();
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = std::string("no audio: ") + SDL_GetError();
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kAudioSampleRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 2;
  wanted.samples = 1024;
  wanted.callback = Pull;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  source_ = source;
  silent_ = false;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) {
    *error = std::string("no audio device: ") + SDL_GetError();
    ReleaseAudio();
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

// Without a device SDL's audio would go on looking for sound cards to
// appear, opening them tens of times a second, though the game never opens
// another. Quitting it waits out that search's sleep (a tenth of a second,
// on the way to the first frame): it is done on a thread of its own.
void AudioDevice::ReleaseAudio() {
  releaser_ = std::thread([] { SDL_QuitSubSystem(SDL_INIT_AUDIO); });
}

void AudioDevice::Close() {
  if (releaser_.joinable()) releaser_.join();
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}
