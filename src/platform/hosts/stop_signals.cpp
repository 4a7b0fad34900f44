/*
 * Remembers the first SIGTERM or SIGINT for the run to poll, and ends a message box that a forked
 * process is showing at the time. CatchStopSignals puts the handler over the earlier ones, to
 * which it still passes the signal. BeginBoxProcess and EndBoxProcess go around the showing of a
 * box; between them the handler and the fork hook meet in a shared mapping.
 */
#include "platform/hosts/stop_signals.h"

#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <new>

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT};

volatile std::sig_atomic_t g_stopSignal = 0;
struct sigaction g_before[NSIG];
struct sigaction g_ours;

// Shared with the box's process, which writes its id here when it starts
// and ends itself when the signal came before that.
struct BoxShare {
  std::atomic<pid_t> child{0};
  std::atomic<int> stop{0};
};
BoxShare* g_box = nullptr;
volatile std::sig_atomic_t g_boxShowing = 0;
pid_t g_enginePid = 0;

void PassOn(int signal, siginfo_t* info, void* context) {
  const struct sigaction& before = g_before[signal];
  if (before.sa_flags & SA_SIGINFO) {
    if (before.sa_sigaction) before.sa_sigaction(signal, info, context);
    return;
  }
  if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) before.sa_handler(signal);
}

void OnStopSignal(int signal, siginfo_t* info, void* context) {
  // A second signal takes the default action: raised here it stays blocked, and ends the process
  // when the handler returns.
  if (g_stopSignal != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  g_stopSignal = signal;
  PassOn(signal, info, context);
  // The window library's handler puts itself back in our place.
  sigaction(signal, &g_ours, nullptr);
  if (!g_box) return;
  // Stop is stored before child is read, and the child does the reverse, so at least one side sees
  // the other.
  g_box->stop.store(signal);
  const pid_t child = g_box->child.load();
  if (g_boxShowing && child > 0) kill(child, SIGKILL);
}

// In the box's process, right after the fork.
void OnForkedChild() {
  if (!g_boxShowing || !g_box) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != g_enginePid) _exit(1);  // the engine ended before the line above
  g_box->child.store(getpid());
  if (g_box->stop.load() != 0) _exit(1);
}

}  // namespace

void CatchStopSignals() {
  g_ours.sa_sigaction = OnStopSignal;
  g_ours.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&g_ours.sa_mask);
  for (const int signal : kStopSignals) {
    struct sigaction before;
    if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    // Saving our own handler as the earlier one would make PassOn re-enter it, and a first signal
    // would count as the second.
    if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction == OnStopSignal) continue;
    g_before[signal] = before;
    sigaction(signal, &g_ours, nullptr);
  }
}

int StopSignal() { return g_stopSignal; }

void BeginBoxProcess() {
  if (!g_box) {
    void* shared = mmap(nullptr, sizeof(BoxShare), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return;
    g_box = new (shared) BoxShare;
    g_enginePid = getpid();
    // A fork hook cannot be removed, so it is registered once, with the mapping.
    pthread_atfork(nullptr, nullptr, OnForkedChild);
  }
  g_box->child.store(0);
  g_box->stop.store(g_stopSignal);
  g_boxShowing = 1;
}

void EndBoxProcess() {
  // Cleared first, so that a late signal does not kill a process id already given up.
  g_boxShowing = 0;
  if (g_box) g_box->child.store(0);
}
