/*
 * Toggle calls the opener on the first press only and keeps what came of it; on_ is set only with
 * a speaker at hand, which is why OnLine uses speaker_ without a check.
 */
#include "player/self_voicing.h"

#include "platform/services.h"
#include "player/layer_text.h"

namespace {

// Korean as soon as the line holds a character beyond ASCII.
bool Korean(const StoryLine& line) {
  for (const std::string* text : {&line.speaker, &line.text}) {
    for (const char c : *text) {
      if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
  }
  return false;
}

}  // namespace

std::string SpokenLine(const StoryLine& line) {
  const std::string speaker = SquashBlanks(line.speaker);
  const std::string text = SquashBlanks(line.text);
  return Cp949ToUtf8(speaker.empty() ? text : speaker + ": " + text);
}

SelfVoicing::Turned SelfVoicing::Toggle() {
  if (on_) {
    on_ = false;
    return Turned::Off;
  }
  const bool firstTry = !tried_;
  if (firstTry) {
    tried_ = true;
    speaker_ = open_(&problem_);
  }
  if (!speaker_) {
    // True for the press that tried the opener, false again from the next refused press on, so the
    // reason can be shown once.
    firstRefusal_ = firstTry;
    return Turned::Unavailable;
  }
  on_ = true;
  return Turned::On;
}

void SelfVoicing::OnLine(const StoryLine& line) {
  if (!on_ || line.text.empty()) return;
  speaker_->Say(SpokenLine(line), Korean(line) ? "ko" : "en");
}
