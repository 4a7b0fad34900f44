// A headless host for the music tests: its audio device can be made to
// fail, and it keeps the type of every message box besides the log.
#pragma once

#include <string>
#include <vector>

#include "platform/hosts/headless_host.h"

class MusicTestHost : public HeadlessHost {
 public:
  bool OpenAudio(AudioSource* source, std::string* error) override {
    ++audioOpens;
    if (failAudio) {
      *error = "test device refused";
      return false;
    }
    return HeadlessHost::OpenAudio(source, error);
  }

  int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) override {
    boxTypes.push_back(type);
    return HeadlessHost::ShowMessageBox(owner, text, caption, type);
  }

  // Renders frames from the open device into samples, which it returns.
  std::vector<float> Render(int frames) {
    std::vector<float> samples(2 * static_cast<size_t>(frames), 0.0f);
    if (Audio() != nullptr) Audio()->RenderAudio(samples.data(), frames);
    return samples;
  }

  bool failAudio = false;
  int audioOpens = 0;
  std::vector<UINT> boxTypes;
};
