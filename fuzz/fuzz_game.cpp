// The whole program over a tiny game folder made from the bytes (a scene, a
// picture, a song; see fuzz_game_folder.h), played on the headless host
// with the opening cut, the title's first item clicked and every line
// clicked away, with the music rendered.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/globals.h"
#include "app/win_main.h"
#include "fuzz_game_folder.h"
#include "platform/host.h"
#include "platform/hosts/headless_host.h"
#include "platform/hosts/input_script.h"
#include "support/program_reset.h"

namespace {

// The opening, cut at step 2, gives way to the title some 611 steps later;
// a few hundred steps of the story follow.
constexpr int kSteps = 1000;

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
  const std::filesystem::path& folder = fuzz_game::MakeGameFolder(fuzz_game::Split(data, size));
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
