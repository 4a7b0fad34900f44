// Standard error as a terminal should receive it: every line the run
// prints, and every line a library prints there, goes through the rule of
// base/shown_text.h, so that no file name or text of a game reaches the
// terminal with its control bytes.
#pragma once

#include <cstdio>

// An unbuffered stream that writes to target what is written to it with
// each control byte escaped, line ends kept; closing it leaves target open.
// Null when it cannot be made.
FILE* OpenEscapingStream(FILE* target);

// Puts an escaping stream in place of stderr (for the rest of the run);
// stderr stays as it was if none can be made.
void EscapeStandardError();
