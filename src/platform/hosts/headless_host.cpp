/*
 * Runs the game with no real window or sound device: scripted input goes in by step number, and
 * chosen frames and the sound come out as files. AwaitStep drives it, applying a step's input,
 * counting the step and pulling its audio. PresentFrame compares the same step count with the
 * requested screenshots. Start has to open the sound file before the first step for it to hold the
 * whole run, and Finish closes it and tells whether all output was written.
 */
#include "platform/hosts/headless_host.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>

#include "platform/formats/png_writer.h"
#include "platform/hosts/message_box_line.h"
#include "platform/hosts/stop_signals.h"

namespace {

// Boxes kept for tests; a run that shows more has them on standard error
// only, so a long run's memory does not grow with its boxes.
constexpr size_t kMessageBoxLogLimit = 1000;

}  // namespace

std::string CannotWrite(const std::string& path, const std::string& reason) {
  return "cannot write '" + path + "': " + reason;
}

// The flags run parallel to options_.screenshots. They are sized from the member because the
// parameter has already been moved from, so options_ must be declared before them.
HeadlessHost::HeadlessHost(HeadlessOptions options)
    : options_(std::move(options)),
      screenshotTaken_(options_.screenshots.size(), false),
      screenshotLost_(options_.screenshots.size(), false) {}

bool HeadlessHost::Start(std::string* error) {
  // With no path there is nothing to open and the start succeeds. On failure Open leaves the bare
  // reason in error, which is then wrapped with the path.
  if (options_.audioOutPath.empty() || wav_.Open(options_.audioOutPath, kAudioSampleRate, error)) return true;
  *error = CannotWrite(options_.audioOutPath, *error);
  return false;
}

bool HeadlessHost::Finish() {
  bool complete = !OutputLost();
  // Close is called even after an earlier audio loss, but its failure is then not reported, since
  // PullAudio has already told of the loss.
  if (wav_.IsOpen() && !wav_.Close() && !audioLost_) {
    std::fprintf(stderr, "lirae: %s\n", CannotWrite(options_.audioOutPath, wav_.Error()).c_str());
    complete = false;
  }
  for (size_t i = 0; i < options_.screenshots.size(); ++i) {
    // What remains is a shot whose step never came or presented nothing; a failed write was
    // reported when it happened.
    if (screenshotTaken_[i] || screenshotLost_[i]) continue;
    std::fprintf(stderr, "headless: no frame was presented at step %d for %s\n", options_.screenshots[i].step,
                 options_.screenshots[i].path.c_str());
    complete = false;
  }
  return complete;
}

void HeadlessHost::PresentFrame(const FrameView& frame, const RECT& destination) {
  lastWidth_ = frame.width;
  lastHeight_ = frame.height;
  // The frame is copied without its row padding, so the PNG writer can take it by width and height
  // alone. This has to precede CaptureScreenshots, which reads the copy.
  PackFrame(frame, &lastFrame_);
  lastDestination_ = destination;
  ++presentCount_;
  CaptureScreenshots();
}

// A later present in the same step replaces the file: the step's last
// frame is the one that stays on screen.
void HeadlessHost::CaptureScreenshots() {
  for (size_t i = 0; i < options_.screenshots.size(); ++i) {
    const Screenshot& shot = options_.screenshots[i];
    // A shot that failed once is not tried again, so its error is printed once.
    if (shot.step != stepCount_ || screenshotLost_[i]) continue;
    std::string error;
    if (WritePng(shot.path, lastFrame_.data(), lastWidth_, lastHeight_, &error)) {
      screenshotTaken_[i] = true;
      continue;
    }
    std::fprintf(stderr, "lirae: %s\n", CannotWrite(shot.path, error).c_str());
    screenshotLost_[i] = true;
    screenshotFailed_ = true;
  }
}

// Any type but MB_YESNO answers IDOK. For Yes and No a configured answer wins, 0 meaning none;
// otherwise the default button decides, the second being No.
int HeadlessHost::Answer(UINT type) const {
  if ((type & MB_TYPEMASK) != MB_YESNO) return IDOK;
  if (options_.yesNoAnswer != 0) return options_.yesNoAnswer;
  return (type & MB_DEFMASK) == MB_DEFBUTTON2 ? IDNO : IDYES;
}

int HeadlessHost::ShowMessageBox(HWND, const char* text, const char* caption, UINT type) {
  const int answer = Answer(type);
  const std::string line = MessageBoxLine(text, caption, answer);
  std::fprintf(stderr, "messagebox: %s\n", line.c_str());
  if (MessageBoxLog().size() < kMessageBoxLogLimit) MessageBoxLog().push_back(line);
  return answer;
}

SHORT HeadlessHost::AsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey >= 256 || !keysDown_[virtualKey]) return 0;
  // The high bit means the key is down now; the low bit, for a press since the last call, is never
  // set.
  return static_cast<SHORT>(0x8000);
}

void HeadlessHost::SetKeyDown(int virtualKey, bool down) {
  if (virtualKey >= 0 && virtualKey < 256) keysDown_[virtualKey] = down;
}

bool HeadlessHost::OpenAudio(AudioSource* source, std::string*) {
  audio_ = source;
  return true;
}

void HeadlessHost::CloseAudio() { audio_ = nullptr; }

// Silence while nothing plays keeps the file in step with the steps.
void HeadlessHost::PullAudio() {
  float samples[kAudioFramesPerStep * 2] = {};
  // The source is rendered even when no file is open or writing has failed, so playback advances
  // by the same amount each step with or without a recording.
  if (audio_) audio_->RenderAudio(samples, kAudioFramesPerStep);
  if (audioLost_ || !wav_.IsOpen() || wav_.Append(samples, kAudioFramesPerStep)) return;
  std::fprintf(stderr, "lirae: %s\n", CannotWrite(options_.audioOutPath, wav_.Error()).c_str());
  audioLost_ = true;
}

void HeadlessHost::Post(UINT message, WPARAM wParam, LPARAM lParam) {
  if (window_) PostMessageA(window_, message, wParam, lParam);
}

void HeadlessHost::Apply(const InputEvent& event) {
  switch (event.kind) {
    case InputEventKind::Move:
      Post(WM_MOUSEMOVE, 0, MAKELPARAM(event.x, event.y));
      return;
    case InputEventKind::Down:
    case InputEventKind::Up:
      // Keys post no message; the game sees them through AsyncKeyState.
      SetKeyDown(event.virtualKey, event.kind == InputEventKind::Down);
      return;
    case InputEventKind::Close:
      Post(WM_CLOSE, 0, 0);
      return;
    case InputEventKind::Wheel:
      // The script gives the distance in the message's own units, so it is not multiplied by
      // WHEEL_DELTA here.
      Post(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(event.wheel)) << 16, 0);
      return;
    case InputEventKind::Minimize:
      Post(WM_SIZE, SIZE_MINIMIZED, 0);
      return;
    case InputEventKind::Restore: {
      RECT client{0, 0, 0, 0};
      GetClientRect(window_, &client);
      Post(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
      return;
    }
    case InputEventKind::Deactivate:
    case InputEventKind::Activate:
      Post(WM_ACTIVATEAPP, event.kind == InputEventKind::Activate ? 1 : 0, 0);
      return;
    case InputEventKind::Wait:
      AwaitInputLine(event.step);
      return;
  }
}

// Said first, so that whoever drives the run knows the step has come; a
// stop signal ends the wait too.
void HeadlessHost::AwaitInputLine(int step) {
  std::fprintf(stderr, "lirae: step %d waits for a line on standard input\n", step);
  std::fflush(stderr);
  constexpr int kSignalLookMs = 100;
  while (StopSignal() == 0) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // The timeout brings the loop back to look for a stop signal ten times a second; an
    // interrupted poll goes the same way.
    if (poll(&input, 1, kSignalLookMs) <= 0) continue;
    char c = 0;
    // Reading byte by byte takes nothing past the newline, so the next wait finds its own line.
    // End of input or a read error ends the wait too.
    if (read(STDIN_FILENO, &c, 1) != 1 || c == '\n') return;
  }
}

// Relies on the events being sorted by step, as it stops at the first later one. An event whose
// step has already passed is applied at the next call, not dropped.
void HeadlessHost::ApplyEventsUpTo(int step) {
  while (nextEvent_ < options_.events.size() && options_.events[nextEvent_].step <= step) {
    Apply(options_.events[nextEvent_++]);
  }
}

// No step can run: hand over the next scripted events at once, without
// counting a step. With nothing left, no step could ever run again, so the
// run ends as if the window were destroyed.
void HeadlessHost::PumpEvents(bool wait) {
  if (!wait) return;
  if (nextEvent_ < options_.events.size()) {
    // Hands over the whole group that shares the next step: with events at 50, 50 and 60, the
    // first two go now and the third at a later call.
    ApplyEventsUpTo(options_.events[nextEvent_].step);
    return;
  }
  std::fprintf(stderr, "lirae: input ended while the game cannot step; ending the run\n");
  if (window_) {
    DestroyWindow(window_);
    return;
  }
  PostQuitMessage(0);
}

// A step may take two calls. With stepCount_ at 9, the first applies input up to step 10 and, if
// messages are queued, returns uncounted so the game can handle them first. The second finds the
// flag set, clears it, counts step 10 and pulls its audio. With an empty queue both halves happen
// in one call. The flag keeps input from being applied again and the step from being put off
// twice.
void HeadlessHost::AwaitStep() {
  if (!nextStepInputApplied_) {
    nextStepInputApplied_ = true;
    ApplyEventsUpTo(stepCount_ + 1);
    if (!MessageQueueEmpty()) return;
  }
  nextStepInputApplied_ = false;
  ++stepCount_;
  PullAudio();
}

void HeadlessHost::WindowCreated(HWND window, const char* titleCp949, int, int) {
  window_ = window;
  windowTitle_ = titleCp949 != nullptr ? titleCp949 : "";
}

void HeadlessHost::WindowShown(HWND) {}

void HeadlessHost::WindowDestroyed(HWND window) {
  // Another window going away leaves the remembered one in place.
  if (window == window_) window_ = nullptr;
}
