#include "platform/hosts/stop_signals.h"

#include <csignal>

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT};

volatile std::sig_atomic_t g_stopSignal = 0;
struct sigaction g_before[NSIG];
struct sigaction g_ours;

void PassOn(int signal, siginfo_t* info, void* context) {
  const struct sigaction& before = g_before[signal];
  if (before.sa_flags & SA_SIGINFO) {
    if (before.sa_sigaction) before.sa_sigaction(signal, info, context);
    return;
  }
  if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) before.sa_handler(signal);
}

void OnStopSignal(int signal, siginfo_t* info, void* context) {
  if (g_stopSignal != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  g_stopSignal = signal;
  PassOn(signal, info, context);
  // The window library's handler puts itself back in our place.
  sigaction(signal, &g_ours, nullptr);
}

}  // namespace

void CatchStopSignals() {
  g_ours.sa_sigaction = OnStopSignal;
  // No SA_RESTART: an open or read that waits (a FIFO named for an input
  // script or an output, with nobody at its other end) fails with EINTR at
  // the signal instead of waiting on and leaving only a second signal to end
  // the run.
  g_ours.sa_flags = SA_SIGINFO;
  sigemptyset(&g_ours.sa_mask);
  for (const int signal : kStopSignals) {
    struct sigaction before;
    if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction == OnStopSignal) continue;
    g_before[signal] = before;
    sigaction(signal, &g_ours, nullptr);
  }
}

int StopSignal() { return g_stopSignal; }
