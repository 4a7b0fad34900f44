#include "platform/hosts/alsa_messages.h"

#include <alsa/asoundlib.h>

namespace {

void Drop(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

// SDL loads the same shared library, so the handler set here is the one it sees.
void SilenceAlsaMessages() { snd_lib_error_set_handler(Drop); }
