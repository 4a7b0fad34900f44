// The sound library's own error lines ("ALSA lib ...") would go to standard
// error before the engine says in one line that the music is silent.
#pragma once

// Sends the sound library's error lines nowhere; SDL's reason for a failed
// audio start is unaffected.
void SilenceAlsaMessages();
