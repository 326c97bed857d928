// The device operations behind the marks and the soft menus, as ratios to a memcpy of the same
// pixels in the same run: one decal stamp on a 1024x256 canvas holding a level's worth of marks
// (a region copy and a blit of the whole decal layer over the canvas), and the menu backdrop of a
// 1280x720 frame (scaled to a quarter each way, then two blur passes).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/frame_baselines.h"
#include "bench/ratio_reporter.h"
#include "engine/backend/headless_runner.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/material.h"
#include "engine/graphics/texture2d.h"

namespace {

constexpr int kCanvasWidth = 1024, kCanvasHeight = 256;
constexpr int kFrameWidth = 1280, kFrameHeight = 720;

std::unique_ptr<Engine::Material> Program(const char* shader) {
  auto material = std::make_unique<Engine::Material>();
  material->Shader = shader;
  return material;
}

/// A 24x24 soft blot, like the chalk marks.
void FillDecal(Engine::Texture2D& decal) {
  for (int y = 0; y < decal.Height(); ++y)
    for (int x = 0; x < decal.Width(); ++x) {
      const float dx = (static_cast<float>(x) - 11.5f) / 12,
                  dy = (static_cast<float>(y) - 11.5f) / 12;
      const float a = 1 - (dx * dx + dy * dy);
      decal.SetPixel(x, y, {0.95f, 0.95f, 0.93f, a > 0 ? a : 0});
    }
}

/// A level's worth of marks: the decal layer holds this many, and each stamp lands on one of
/// their places again, so the layer stays as full as a played level's.
constexpr int kMarks = 60;

void BM_DecalStamp(benchmark::State& state) {
  Engine::HeadlessRunner runner;
  Engine::Texture2D decal(24, 24);
  FillDecal(decal);
  Engine::RenderTexture layer(kCanvasWidth, kCanvasHeight), canvas(kCanvasWidth, kCanvasHeight);
  const auto over = Program(Engine::Material::kOver);
  auto place = [&](int mark) {
    Engine::GraphicsDevice::CopyTexture(decal, 0, 0, 24, 24, layer, (mark * 211) % 1000,
                                        (mark * 37) % 230);
  };
  for (int mark = 0; mark < kMarks; ++mark) {
    place(mark);
    Engine::GraphicsDevice::Blit(layer, canvas, *over);
  }
  int i = 0;
  for (auto _ : state) {
    place(i++ % kMarks);
    Engine::GraphicsDevice::Blit(layer, canvas, *over);
    benchmark::DoNotOptimize(canvas.Pixels().data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DecalStamp)->Unit(benchmark::kMicrosecond);

void BM_MemcpyCanvas(benchmark::State& state) {
  bench::MemcpyFrame(state, kCanvasWidth, kCanvasHeight);
}
BENCHMARK(BM_MemcpyCanvas)->Unit(benchmark::kMicrosecond);

void BM_MenuBackdrop(benchmark::State& state) {
  Engine::HeadlessRunner runner;
  Engine::RenderTexture frame(kFrameWidth, kFrameHeight);
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x)
      frame.SetPixel(x, y,
                     {static_cast<float>(x % 97) / 97, static_cast<float>(y % 53) / 53, 0.5f, 1});
  Engine::RenderTexture quarter(kFrameWidth / 4, kFrameHeight / 4);
  Engine::RenderTexture scratch(kFrameWidth / 4, kFrameHeight / 4);
  const auto scale = Program(Engine::Material::kBilinearScale);
  const auto blur = Program(Engine::Material::kGaussianBlur);
  blur->SetFloat("Radius", 3);
  for (auto _ : state) {
    Engine::GraphicsDevice::Blit(frame, quarter, *scale);
    for (int pass = 0; pass < 2; ++pass) {
      // As each blur pass runs it: out to a scratch texture and back through the blur.
      Engine::GraphicsDevice::Blit(quarter, scratch);
      Engine::GraphicsDevice::Blit(scratch, quarter, *blur);
    }
    benchmark::DoNotOptimize(quarter.Pixels().data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MenuBackdrop)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFrame(benchmark::State& state) {
  bench::MemcpyFrame(state, kFrameWidth, kFrameHeight);
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench::RatioReporter reporter;
  if (!bench::RunWith(argc, argv, reporter)) return 1;
  std::fflush(stdout);
  reporter.PrintRatio("decal stamp/memcpy of the canvas", "BM_DecalStamp", "BM_MemcpyCanvas");
  reporter.PrintRatio("menu backdrop/memcpy of the frame", "BM_MenuBackdrop", "BM_MemcpyFrame");
  return 0;
}
