// SIGTERM and SIGINT end the run cleanly at any point: the handler only
// notes the signal (and ends a message box that shows), and the run stops
// after its step, with its outputs completed. A second signal before the
// run has ended ends the process at once.
#pragma once

// Installs the handlers, passing each signal on to the handler installed
// before (the window library's). A signal ignored at start stays ignored.
void CatchStopSignals();

// The stop signal received, or 0.
int StopSignal();

// Around a message box whose library shows it from a process of its own:
// that process ends with the engine, however the engine ends, and a stop
// signal closes the box at once.
void BeginBoxProcess();
void EndBoxProcess();
