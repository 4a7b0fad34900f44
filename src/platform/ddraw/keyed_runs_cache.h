// A colour-keyed surface's rows as runs of pixels that differ from the key,
// so that keyed copies skip the transparent parts without looking at them;
// found again only for a new version of the content or a new key.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pixels/pixel_buffer.h"

struct OpaqueRun {
  int left;
  int right;  // exclusive
};

struct KeyedRuns {
  std::vector<OpaqueRun> runs;
  std::vector<uint32_t> rowStarts;  // row y's runs are runs[rowStarts[y]..rowStarts[y + 1])
};

class KeyedRunsCache {
 public:
  bool Holds(uint64_t version, uint32_t key) const { return version_ == version && key_ == key; }
  // Finds the runs of pixels, the content's given version, whose colour
  // bits differ from the key's.
  void Find(const PixelBuffer& pixels, uint64_t version, uint32_t key);
  const KeyedRuns& Runs() const { return runs_; }

 private:
  uint64_t version_ = ~uint64_t{0};
  uint32_t key_ = 0;
  KeyedRuns runs_;
};
