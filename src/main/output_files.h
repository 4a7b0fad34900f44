// What the run reads and writes, checked before and after it: standard
// streams kept open, no two files of the command line one file, and the
// report on standard output written out.
#pragma once

#include <string>

#include "main/command_line.h"

// Opens /dev/null on standard input, output or error where one is closed,
// so that no file the run opens takes its number (and its lines).
void KeepStandardStreamsOpen();

// "--trace and --input name one file 'PATH'" for the first two of --input,
// --trace, each --screenshot and --audio-out naming the same file (a
// device such as /dev/null may be named often); empty when none do.
std::string OutputClash(const CommandLine& options);

// Flushes standard output: status, or 1 with a line on standard error when
// the report could not be written.
int FinishStandardOutput(int status);
