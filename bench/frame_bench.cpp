// Costs of whole frames as the screens compose them, and of handing a frame
// to the real host's window, each as a ratio to a plain copy of one
// 640x480 32-bit frame measured in the same run. The game runs on the
// bundled game's pictures; the frames are set up by playing the screens
// and then fixing the state each benchmark names.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "frame_ratio.h"
#include "platform/hosts/real_host.h"
#include "platform/win32.h"
#include "render/render_device.h"
#include "screens/opening_screen.h"
#include "screens/title_screen.h"
#include "script/game_screen.h"
#include "shell/globals.h"
#include "shell/key_state.h"

namespace {

namespace fs = std::filesystem;
using frame_ratio::FrameCopy;
using frame_ratio::kHeight;
using frame_ratio::kWidth;

// 31 varied Hangul syllables and a blank: one full 63-byte line.
std::string FullLine(int seed) {
  std::string line;
  for (int i = 0; i < 31; ++i) {
    const int n = seed * 31 + i;
    line += static_cast<char>(0xB0 + (n * 7) % 25);
    line += static_cast<char>(0xA1 + (n * 13) % 94);
  }
  return line + " ";
}

// Three portraits side by side and one spoken line that fills all four
// lines of the message window.
std::string FirstScene() {
  std::string text = "##SceneDescriptor\r\n##loadbg data\\bg_town.bmp\r\n";
  text += "##loadchar 0 A 0\r\n##loadchar 1 B 1\r\n##loadchar 2 C 2\r\n";
  text += "##appear 0 0 0 1\r\n##appear 1 180 0 1\r\n##appear 2 440 0 1\r\n##initend\r\n";
  text += "##say 0 \\" + FullLine(0) + FullLine(1) + FullLine(2) + FullLine(3) + "\\\r\n";
  return text + "##nextscene -1\r\n";
}

// A scratch game directory with the bundled pictures, the real host on
// SDL's dummy (or offscreen) video, and a render device on a shown
// 640x480 window: shared by all benchmarks.
class Bench {
 public:
  Bench() {
    // No display is needed: SDL draws into memory.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::string pattern = (fs::temp_directory_path() / "lirae-frame-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    root_ = pattern;
    // A copy: the game refuses links that lead outside its folder.
    fs::copy(fs::path(LIRAE_SOURCE_DIR) / "demo" / "data", root_ / "data", fs::copy_options::recursive);
    fs::create_directories(root_ / "scene");
    std::ofstream(root_ / "scene" / "scn001.txt", std::ios::binary) << FirstScene();
    fs::current_path(root_);

    std::string error;
    if (!host_.Start(&error)) return;
    SetCurrentHost(&host_);
    window_ = frame_ratio::MakeBenchWindow("FrameBench");
    ShowWindow(window_, SW_SHOWNORMAL);
    g_renderDevice = &device;
    ready_ = device.Create(window_) >= 0 && game.Init(device) == 0 && title.Init(device) == 0 &&
             opening.Init(device) == 0 && PlayToWaitingLine();
  }

  ~Bench() {
    game.Release();
    title.Release();
    opening.Release();
    device.ReleaseAll();
    g_renderDevice = nullptr;
    if (window_) DestroyWindow(window_);
    SetCurrentHost(nullptr);
    if (!root_.empty()) fs::remove_all(root_);
  }

  bool Ready() const { return ready_; }

  RenderDevice device;
  GameScreen game;
  TitleScreen title;
  OpeningScreen opening;

 private:
  // Runs the game until its line is typed out and waits for the player.
  bool PlayToWaitingLine() {
    for (int i = 0; i < 10000 && game.messageWindow.state != Waiting; ++i) game.Update();
    return game.messageWindow.state == Waiting;
  }

  RealHost host_{RealHostOptions{0, 1, {}}};
  fs::path root_;
  HWND window_ = nullptr;
  bool ready_ = false;
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

bool BenchReady(benchmark::State& state) {
  return frame_ratio::ReadyOrSkip(state, TheBench(), "the game could not be set up");
}

void DrawFrames(benchmark::State& state, Screen& screen) {
  RenderDevice& device = TheBench().device;
  for (auto _ : state) benchmark::DoNotOptimize(screen.Draw(device));
}

// A fader half way through its fade.
void HalfFaded(ScreenFader& fader, int mode) {
  fader.SetMode(mode);
  fader.stepPeriod = 1;
  fader.fadeAlpha = mode == 1 ? 127 : 129;
  fader.Update();
}

// Background, three portraits, four full lines with the wait mark, three
// choice boxes with the mark on the first or the second, and the game's
// black fade-in. The mark moves every frame, so that no frame is drawn as
// the one before and each is composed in full.
void FullGameFrame(benchmark::State& state) {
  if (!BenchReady(state)) return;
  GameScreen& game = TheBench().game;
  RenderDevice& device = TheBench().device;
  game.selectionWindow.SetChoices(3, "\xC7\xCF\xB3\xAA" /* 하나 */, "\xB5\xD1" /* 둘 */, "\xBC\xC2" /* 셋 */);
  HalfFaded(game.fader, 2);
  int frame = 0;
  for (auto _ : state) {
    game.selectionWindow.hovered = frame++ % 2;
    benchmark::DoNotOptimize(game.Draw(device));
  }
  game.selectionWindow.closed = 1;
  game.fader.SetMode(0);
}

// The game's fade-in over a frame that repeats under it: the fade's alpha
// moves on every frame, nothing under it changes.
void FadeStepOverRepeatingFrame(benchmark::State& state) {
  if (!BenchReady(state)) return;
  GameScreen& game = TheBench().game;
  HalfFaded(game.fader, 2);
  int step = 0;
  for (auto _ : state) {
    game.fader.fadeAlpha = 129 + step++ % 64;
    game.fader.Update();
    benchmark::DoNotOptimize(game.Draw(TheBench().device));
  }
  game.fader.SetMode(0);
}

// What stays on screen while the player reads: no fade, no choice.
void WaitingGameFrame(benchmark::State& state) {
  if (!BenchReady(state)) return;
  DrawFrames(state, TheBench().game);
}

void TitleFrame(benchmark::State& state) {
  if (!BenchReady(state)) return;
  TitleScreen& title = TheBench().title;
  HalfFaded(title.fader, 2);
  title.hovered = 1;
  DrawFrames(state, title);
}

// Frame 7600: the second background drifting at scale 1.5 under the sixth
// and seventh narration lines, whitened by Escape to alpha 32: the golden
// frame of the opening (tests/e2e/golden/opening_busiest.png).
void OpeningBusiestFrame(benchmark::State& state) {
  if (!BenchReady(state)) return;
  OpeningScreen& opening = TheBench().opening;
  while (opening.frame < 7600) opening.Update();
  opening.fader.SetMode(1);
  opening.fader.stepPeriod = 1;
  opening.fader.fadeAlpha = 31;
  opening.fader.Update();
  DrawFrames(state, opening);
}

// The back buffer to the window, written through a lock so that how it
// was drawn is not known: with every frame new (copied and handed to SDL),
// and with every frame the same as the one before (compared, not handed
// on). A frame drawn exactly as the one before is known without either:
// see WaitingGameStep.
void PresentFrames(benchmark::State& state, uint8_t change) {
  if (!BenchReady(state)) return;
  RenderDevice& device = TheBench().device;
  TheBench().game.Draw(device);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  for (auto _ : state) {
    if (device.backBuffer->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) {
      state.SkipWithError("the back buffer cannot be locked");
      return;
    }
    static_cast<uint8_t*>(desc.lpSurface)[0] ^= change;
    device.backBuffer->Unlock(nullptr);
    benchmark::DoNotOptimize(device.Present());
  }
}

void PresentNewFrame(benchmark::State& state) { PresentFrames(state, 0xFF); }
void PresentSameFrame(benchmark::State& state) { PresentFrames(state, 0); }

// A whole idle step of the game on a waiting line: update, draw, present.
void WaitingGameStep(benchmark::State& state) {
  if (!BenchReady(state)) return;
  Bench& bench = TheBench();
  for (auto _ : state) {
    g_keyState.Poll();
    bench.game.Update();
    bench.game.Draw(bench.device);
    benchmark::DoNotOptimize(bench.device.Present());
  }
}

}  // namespace

BENCHMARK(FrameCopy);
BENCHMARK(FullGameFrame);
BENCHMARK(FadeStepOverRepeatingFrame);
BENCHMARK(WaitingGameFrame);
BENCHMARK(TitleFrame);
BENCHMARK(OpeningBusiestFrame);
BENCHMARK(PresentNewFrame);
BENCHMARK(PresentSameFrame);
BENCHMARK(WaitingGameStep);

int main(int argc, char** argv) { return frame_ratio::RunWithRatios(argc, argv); }
