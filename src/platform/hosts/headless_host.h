// The host without window or devices: unpaced steps, input from a script
// message boxes logged and answered by rule, frames kept (and written as
// PNG on request), audio pulled one step's worth at a time.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/formats/wav_writer.h"
#include "platform/host.h"
#include "platform/hosts/input_script.h"

struct Screenshot {
  int step = 0;
  std::string path;
};

struct HeadlessOptions {
  std::vector<InputEvent> events;  // ordered by step
  std::vector<Screenshot> screenshots;
  int yesNoAnswer = 0;  // IDYES or IDNO for every Yes/No box; 0 = its default button
  std::string audioOutPath;
};

// The line for an output file the run could not write: "cannot write
// 'PATH': REASON".
std::string CannotWrite(const std::string& path, const std::string& reason);

// 44100 / 60: one step's worth of samples.
inline constexpr int kAudioFramesPerStep = 735;

class HeadlessHost : public Host {
 public:
  HeadlessHost() = default;
  explicit HeadlessHost(HeadlessOptions options);

  // Opens the audio file, if any; false with the reason in error.
  bool Start(std::string* error);
  // Ends the run: completes the audio file and names the screenshots that
  // could not be taken. false when anything asked for was not written.
  bool Finish();
  // A screenshot or the audio could not be written (said on standard
  // error when it happened): the run should end.
  bool OutputLost() const { return screenshotFailed_ || audioLost_; }

  void PresentFrame(const FrameView& frame, const RECT& destination) override;
  int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) override;
  SHORT AsyncKeyState(int virtualKey) override;
  bool OpenAudio(AudioSource* source, std::string* error) override;
  void CloseAudio() override;
  void PumpEvents(bool wait) override;
  void AwaitStep() override;
  void WindowCreated(HWND window, const char* titleCp949, int clientWidth, int clientHeight) override;
  void WindowShown(HWND window) override;
  void WindowDestroyed(HWND window) override;

  // Steps begun so far; the one running now has this number.
  int StepCount() const { return stepCount_; }
  int PresentCount() const { return presentCount_; }
  const std::vector<uint32_t>& LastFrame() const { return lastFrame_; }
  // The title the window was made with, CP949.
  const std::string& WindowTitle() const { return windowTitle_; }
  int LastFrameWidth() const { return lastWidth_; }
  RECT LastDestination() const { return lastDestination_; }
  AudioSource* Audio() const { return audio_; }
  void SetKeyDown(int virtualKey, bool down);
  void SetYesNoAnswer(int answer) { options_.yesNoAnswer = answer; }

 private:
  void Apply(const InputEvent& event);
  void AwaitInputLine(int step);
  void ApplyEventsUpTo(int step);
  void Post(UINT message, WPARAM wParam, LPARAM lParam);
  void PullAudio();
  int Answer(UINT type) const;
  void CaptureScreenshots();

  HeadlessOptions options_;
  size_t nextEvent_ = 0;
  bool nextStepInputApplied_ = false;
  int stepCount_ = 0;
  HWND window_ = nullptr;
  std::string windowTitle_;
  std::array<bool, 256> keysDown_{};
  AudioSource* audio_ = nullptr;
  WavWriter wav_;
  std::vector<bool> screenshotTaken_;
  std::vector<bool> screenshotLost_;
  bool screenshotFailed_ = false;
  bool audioLost_ = false;
  std::vector<uint32_t> lastFrame_;
  int lastWidth_ = 0;
  int lastHeight_ = 0;
  RECT lastDestination_{0, 0, 0, 0};
  int presentCount_ = 0;
};
