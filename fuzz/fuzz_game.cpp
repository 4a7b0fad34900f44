// The whole program over a tiny game folder made from the bytes (a scene, a
// picture, a song; see fuzz_game_folder.h), played on the headless host
// with the opening cut, the title's first item clicked and every line
// clicked away, with the music rendered.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/win_main.h"
#include "fuzz_game_folder.h"
#include "platform/host.h"
#include "platform/hosts/headless_host.h"
#include "platform/hosts/input_script.h"
#include "shell/globals.h"
#include "support/program_reset.h"

namespace {

// The opening, cut at step 2, gives way to the title some 611 steps later;
// a few hundred steps of the story follow.
constexpr int kSteps = 1000;

// Pictures stay small here: a large claimed size is refused or budgeted by
// rules that fuzz_bmp, fuzz_check and the tests cover, and decoding 16M
// pixels for each of 18 names would leave the fuzzer one run in half a
// minute.
constexpr int64_t kMaxPicturePixels = 256 * 256;

uint32_t Le(std::string_view bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return value;
}

bool ClaimsLargePicture(std::string_view picture) {
  if (picture.size() < 26) return false;
  const bool core = Le(picture, 14, 4) == 12;  // 16-bit sizes
  const int64_t width =
      core ? Le(picture, 18, 2) : std::abs(static_cast<int64_t>(static_cast<int32_t>(Le(picture, 18, 4))));
  const int64_t height =
      core ? Le(picture, 20, 2) : std::abs(static_cast<int64_t>(static_cast<int32_t>(Le(picture, 22, 4))));
  return width * height > kMaxPicturePixels;
}

std::vector<InputEvent> Clicks() {
  std::string script = "2 key escape\n640 click 550 300\n";
  for (int step = 660; step < kSteps; step += 3) script += std::to_string(step) + " click 290 125\n";
  std::vector<InputEvent> events;
  std::string error;
  if (!ParseInputScript(script, &events, &error)) std::abort();
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path start = std::filesystem::current_path();
  const fuzz_game::GameParts parts = fuzz_game::Split(data, size);
  if (ClaimsLargePicture(parts.picture)) return 0;
  const std::filesystem::path& folder = fuzz_game::MakeGameFolder(parts);
  HeadlessOptions options;
  options.events = Clicks();
  options.audioOutPath = "/dev/null";
  HeadlessHost host(std::move(options));
  std::string error;
  if (!host.Start(&error)) std::abort();
  if (chdir(folder.c_str()) != 0) std::abort();
  SetCurrentHost(&host);
  g_runControls.stepLimit = kSteps;
  WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
  ResetProgramState();
  host.Finish();
  SetCurrentHost(nullptr);
  std::filesystem::current_path(start);
  return 0;
}
