// The story checker over a tiny game folder made from the bytes (a scene
// for every scene file, a picture, a song; see fuzz_game_folder.h), once
// for the findings and once for the graph.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <streambuf>

#include "check/story_check.h"
#include "fuzz_game_folder.h"

namespace {

// Takes the report and keeps nothing.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path start = std::filesystem::current_path();
  const std::filesystem::path& folder = fuzz_game::MakeGameFolder(fuzz_game::Split(data, size));
  if (chdir(folder.c_str()) != 0) std::abort();
  NullBuffer nothing;
  std::ostream out(&nothing);
  for (bool graph : {false, true}) {
    const int status = RunStoryCheck(StoryCheckOptions{graph, {}, true}, out);
    if (status != 0 && status != 1) __builtin_trap();
  }
  std::filesystem::current_path(start);
  return 0;
}
