#include "platform/host.h"

#include <algorithm>

#include "platform/hosts/headless_host.h"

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

void PackFrame(const FrameView& frame, std::vector<uint32_t>* out) {
  out->resize(static_cast<size_t>(frame.width) * frame.height);
  for (int y = 0; y < frame.height; ++y) {
    const uint32_t* row = frame.pixels + static_cast<size_t>(y) * frame.pitch;
    std::copy(row, row + frame.width, out->begin() + static_cast<ptrdiff_t>(y) * frame.width);
  }
}

std::vector<std::string>& MessageBoxLog() {
  static auto* log = new std::vector<std::string>;
  return *log;
}
