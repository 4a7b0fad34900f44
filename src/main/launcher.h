// From the command line to a finished run: options, game directory, host,
// then the entry point. Returns the process exit status.
#pragma once

int RunLirae(int argc, char** argv, const char* bundledGameDir);
