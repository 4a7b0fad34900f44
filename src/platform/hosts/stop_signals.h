// SIGTERM and SIGINT end the run cleanly at any point: the handler only
// notes the signal, the message box that shows ends when it sees it, and
// the run stops after its step, with its outputs completed; a call that
// was waiting (an open or a read) returns at the signal. A second signal
// before the run has ended ends the process at once.
#pragma once

// Installs the handlers, passing each signal on to the handler installed
// before (the window library's). A signal ignored at start stays ignored.
void CatchStopSignals();

// The stop signal received, or 0.
int StopSignal();
