/*
 * Loads speech-dispatcher's client library at run time and wraps one connection to it as a
 * Speaker. OpenSpeechDispatcher opens the library and the connection, then hands both to a
 * SpeechDispatcher, which looks up the remaining calls and owns the two from there on. Complete
 * has to be true before Say is used, because Say calls through the pointers untested.
 */
#include <dlfcn.h>

#include "platform/desktop.h"

namespace {

// The few calls of libspeechd used, as its library exports them.
struct SpdConnection;
using SpdOpen = SpdConnection* (*)(const char* client, const char* connection, const char* user, int mode);
using SpdClose = void (*)(SpdConnection*);
using SpdSay = int (*)(SpdConnection*, int priority, const char* text);
using SpdCancel = int (*)(SpdConnection*);
using SpdSetLanguage = int (*)(SpdConnection*, const char* language);
constexpr int kModeSingle = 0;
constexpr int kPriorityText = 3;

class SpeechDispatcher : public Speaker {
 public:
  SpeechDispatcher(void* library, SpdConnection* connection) : library_(library), connection_(connection) {
    close_ = reinterpret_cast<SpdClose>(dlsym(library, "spd_close"));
    say_ = reinterpret_cast<SpdSay>(dlsym(library, "spd_say"));
    cancel_ = reinterpret_cast<SpdCancel>(dlsym(library, "spd_cancel"));
    setLanguage_ = reinterpret_cast<SpdSetLanguage>(dlsym(library, "spd_set_language"));
  }
  ~SpeechDispatcher() override {
    // The connection is closed first, since close_ points into the library that dlclose may
    // unload. It can be null here when Complete was false.
    if (close_ != nullptr) close_(connection_);
    dlclose(library_);
  }
  SpeechDispatcher(const SpeechDispatcher&) = delete;
  SpeechDispatcher& operator=(const SpeechDispatcher&) = delete;

  bool Complete() const {
    return close_ != nullptr && say_ != nullptr && cancel_ != nullptr && setLanguage_ != nullptr;
  }

  bool Say(const std::string& textUtf8, const std::string& language) override {
    // Cancelling comes before the new text, or it would cut that text off too. The results of
    // cancel_ and setLanguage_ are ignored; only say_ decides what is returned.
    cancel_(connection_);
    setLanguage_(connection_, language.c_str());
    return say_(connection_, kPriorityText, textUtf8.c_str()) >= 0;
  }

 private:
  void* library_;
  SpdConnection* connection_;
  SpdClose close_ = nullptr;
  SpdSay say_ = nullptr;
  SpdCancel cancel_ = nullptr;
  SpdSetLanguage setLanguage_ = nullptr;
};

}  // namespace

std::unique_ptr<Speaker> OpenSpeechDispatcher(std::string* reason) {
  // RTLD_LOCAL keeps the library's names from resolving symbols of libraries loaded later.
  void* library = dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    *reason = "speech-dispatcher's library libspeechd.so.2 is not installed";
    return nullptr;
  }
  const auto open = reinterpret_cast<SpdOpen>(dlsym(library, "spd_open"));
  SpdConnection* connection = open != nullptr ? open("lirae", "main", nullptr, kModeSingle) : nullptr;
  if (connection == nullptr) {
    // No speaker owns the library yet, so it is closed by hand; further down, the speaker's
    // destructor does this.
    dlclose(library);
    *reason = "cannot connect to speech-dispatcher";
    return nullptr;
  }
  auto speaker = std::make_unique<SpeechDispatcher>(library, connection);
  if (!speaker->Complete()) {
    *reason = "libspeechd.so.2 lacks the calls to speak";
    return nullptr;
  }
  return speaker;
}
