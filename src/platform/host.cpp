#include "platform/host.h"

#include "platform/headless_host.h"

namespace {

Host* g_host = nullptr;

// Never destroyed: static objects of the game may still reach the host
// while the program ends.
Host& DefaultHost() {
  static Host* host = new HeadlessHost;
  return *host;
}

}  // namespace

Host& CurrentHost() { return g_host ? *g_host : DefaultHost(); }

void SetCurrentHost(Host* host) { g_host = host; }

std::vector<std::string>& MessageBoxLog() {
  static auto* log = new std::vector<std::string>;
  return *log;
}
