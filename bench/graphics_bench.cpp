// Costs of the 2-D and 3-D drawing the screens do every frame, each also
// given as a ratio to a plain copy of one 640x480 32-bit frame measured in
// the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame_ratio.h"
#include "platform/raster/wide_blend_kernels.h"
#include "platform/win32.h"
#include "render/bitmap_surface.h"
#include "render/render_device.h"
#include "support/bitmap_file.h"
#include "visual/sprite.h"

namespace {

using frame_ratio::FrameCopy;
using frame_ratio::kHeight;
using frame_ratio::kWidth;

// One render device on a window, with the fixture bitmaps in a scratch
// directory, shared by all benchmarks.
class Scene {
 public:
  Scene() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lirae-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    root_ = pattern;
    std::filesystem::current_path(root_);
    WriteBitmap("background.bmp", kWidth, kHeight, [](int x, int y) { return (x * 0x10101u) ^ (y << 8); });
    // A portrait: a figure on full green, as the characters are drawn.
    WriteBitmap("portrait.bmp", 169, 420, [](int x, int y) {
      const int dx = x - 84, dy = y - 210;
      return dx * dx * 4 + dy * dy < 170 * 170 ? 0x8040C0u + static_cast<uint32_t>(y) : 0x00FF00u;
    });
    WriteBitmap("texture.bmp", 512, 512, [](int x, int y) { return ((x ^ y) & 0xFF) * 0x10101u; });

    window_ = frame_ratio::MakeBenchWindow("GraphicsBench");
    ready_ = device.Create(window_) >= 0;
    background = LoadBitmapSurface(device.ddraw, "background.bmp");
    portrait = LoadBitmapSurface(device.ddraw, "portrait.bmp");
    ready_ = ready_ && background && portrait && device.SetGreenColourKey(portrait) == 0;
  }

  ~Scene() {
    if (background) background->Release();
    if (portrait) portrait->Release();
    device.ReleaseAll();
    if (window_) DestroyWindow(window_);
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  bool Ready() const { return ready_; }

  RenderDevice device;
  IDirectDrawSurface7* background = nullptr;
  IDirectDrawSurface7* portrait = nullptr;

 private:
  std::filesystem::path root_;
  HWND window_ = nullptr;
  bool ready_ = false;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

bool SceneReady(benchmark::State& state) {
  return frame_ratio::ReadyOrSkip(state, TheScene(), "the render device could not be set up");
}

void OpaqueFullScreenBlit(benchmark::State& state) {
  if (!SceneReady(state)) return;
  Scene& scene = TheScene();
  for (auto _ : state) {
    RECT rect{0, 0, kWidth, kHeight};
    benchmark::DoNotOptimize(scene.device.Blit(0, 0, scene.background, &rect, DDBLTFAST_NOCOLORKEY));
  }
}

void KeyedPortraitBlit(benchmark::State& state) {
  if (!SceneReady(state)) return;
  Scene& scene = TheScene();
  for (auto _ : state) {
    RECT rect{0, 0, 169, 420};
    benchmark::DoNotOptimize(scene.device.Blit(200, 60, scene.portrait, &rect, DDBLTFAST_SRCCOLORKEY));
  }
}

// Draws one quad element per iteration inside a scene, over a cleared
// z-buffer: a quad behind the one drawn before would be hidden.
void DrawQuad(benchmark::State& state, QuadSprite& sprite) {
  RenderDevice& device = TheScene().device;
  device.ClearFrame(0);
  for (auto _ : state) {
    if (!device.Begin3D()) {
      state.SkipWithError("no 3-D scene");
      return;
    }
    sprite.Draw(device);
    device.End3D();
  }
}

void FullScreenFader(benchmark::State& state) {
  if (!SceneReady(state)) return;
  ScreenFader fader;
  fader.SetColour(TheScene().device, 0xFF000000);
  fader.SetMode(2);
  fader.fadeAlpha = 128;
  fader.stepPeriod = 1;
  fader.Update();  // brings the half-way alpha to the corners
  DrawQuad(state, fader);
}

void TexturedQuadAtScale17(benchmark::State& state) {
  if (!SceneReady(state)) return;
  QuadSprite sprite;
  sprite.Load(TheScene().device, "texture.bmp");
  sprite.scale = 1.7f;
  sprite.SetBlendMode(101);
  sprite.SetAlpha(200);
  DrawQuad(state, sprite);
}

void HangulTextLine(benchmark::State& state) {
  if (!SceneReady(state)) return;
  // 31 syllables and a full stop: 63 bytes.
  std::string line;
  for (int i = 0; i < 31; ++i) line += i % 2 ? "\xB0\xA1" : "\xC7\xD1";
  line += ".";
  for (auto _ : state) benchmark::DoNotOptimize(TheScene().device.PrintText(20, 400, line.c_str(), RGB(255, 255, 255)));
}

// The fade's row kernel alone at each vector width the processor has, over
// a whole frame: black at half, as the game's fade-in.
template <void (*Blend)(uint32_t*, int, const ConstantBlend&)>
void FadeFrameKernel(benchmark::State& state, bool available) {
  if (!available) {
    state.SkipWithError("the processor lacks these vectors");
    return;
  }
  ConstantBlend blend{};
  for (uint16_t& factor : blend.factor) factor = 128;
  blend.alphaFill = 0xFF000000;
  blend.keep = 0x00FFFFFF;
  std::vector<uint32_t> frame(kWidth * kHeight, 0x204080);
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) Blend(frame.data() + y * kWidth, kWidth, blend);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
}

void FadeKernel256(benchmark::State& state) { FadeFrameKernel<BlendConstantAvx2>(state, HasWideVectors()); }
void FadeKernel512(benchmark::State& state) { FadeFrameKernel<BlendConstantAvx512>(state, HasWiderVectors()); }

}  // namespace

BENCHMARK(FrameCopy);
BENCHMARK(OpaqueFullScreenBlit);
BENCHMARK(KeyedPortraitBlit);
BENCHMARK(FullScreenFader);
BENCHMARK(TexturedQuadAtScale17);
BENCHMARK(HangulTextLine);
BENCHMARK(FadeKernel256);
BENCHMARK(FadeKernel512);

int main(int argc, char** argv) { return frame_ratio::RunWithRatios(argc, argv); }
