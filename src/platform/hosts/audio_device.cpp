#include "platform/hosts/audio_device.h"

#include <SDL.h>

#include "platform/hosts/alsa_messages.h"

namespace {

void PullAudio(void* source, Uint8* stream, int bytes) {
  static_cast<AudioSource*>(source)->RenderAudio(reinterpret_cast<float*>(stream),
                                                 bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace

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
  wanted.callback = PullAudio;
  wanted.userdata = source;
  SDL_AudioSpec obtained{};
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
