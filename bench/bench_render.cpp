// Drawing one frame of the busiest level (the last Zombies level, its zombies closing in)
// at 1280 x 720, at each quality, with and without the full-screen overlays a fight brings:
// the renderer's own cost, the same picture every frame, timed to the end of drawing.
// Mesa's llvmpipe with two raster threads (a phone-class bound) unless LP_NUM_THREADS
// says otherwise; SDL's offscreen video driver unless SDL_VIDEODRIVER does.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/frame_times.h"
#include "core/numbering.h"
#include "core/saved_state.h"
#include "engine/ui/widgets.h"
#include "game/game.h"
#include "render/renderer.h"
#include "render/window.h"

namespace {

using namespace sp;

constexpr int kWidth = 1280, kHeight = 720;
constexpr double kStep = 1.0 / 60.0;

// One window and renderer for the whole run; null, with the reason, where there is no GL.
Renderer* renderer(std::string& why) {
  static std::string error;
  static Window* window = nullptr;
  static Renderer* made = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    window = new Window;
    WindowOptions options;
    options.hidden = true;
    options.vsync = false;
    options.resizable = false;
    if (auto failed = window->create("bench_render", kWidth, kHeight, options)) {
      error = "no GL context: " + *failed;
      return static_cast<Renderer*>(nullptr);
    }
    return Renderer::create(Window::glLoader(), error).release();
  }();
  why = error;
  return made;
}

enum Overlay { kNone, kHurtFlash, kLowHealth };

void BM_DrawBusiestLevel(benchmark::State& state) {
  std::string why;
  Renderer* r = renderer(why);
  if (!r) {
    state.SkipWithError(why.c_str());
    return;
  }
  auto game = std::make_unique<Game>(GameOptions{});
  Engine& engine = game->engine();
  engine.prefs().setInt(keys::SelectedMode, kModeZombies);
  engine.prefs().setInt(keys::SelectedLevel, progressCap(kModeZombies));
  engine.scenes().load(levelSceneOf(kModeZombies));
  for (int i = 0; i < 180; ++i) engine.frame(kStep);  // in, and the first zombies near

  // The HUD's own overlays, held on as a fight shows them (the level no longer runs).
  const auto overlay = static_cast<Overlay>(state.range(1));
  const char* name = overlay == kHurtFlash ? "HurtFlash" : overlay == kLowHealth ? "LowHealthVignette" : nullptr;
  bool found = !name;
  engine.forEachLoadedObject([&](Object& o) {
    if (!name || o.name() != name) return;
    o.setActive(true);
    if (auto* image = o.get<Image>()) image->color.a = overlay == kHurtFlash ? 0.2f : 0.8f;
    found = true;
  });
  if (!found) {
    state.SkipWithError((std::string("no ") + name + " in the level's HUD").c_str());
    return;
  }

  r->setQuality(static_cast<RenderQuality>(state.range(0)));
  const gl::Functions& gl = r->functions();
  for (int i = 0; i < 10; ++i) r->drawFrame(engine, kWidth, kHeight);  // shaders built, caches warm
  gl.Finish();
  bench::FrameTimes times;
  for (auto _ : state)
    times.time(state, [&] {
      r->drawFrame(engine, kWidth, kHeight);
      gl.Finish();
    });
  times.report(state, state.range(0) == static_cast<int>(RenderQuality::Medium) ? bench::FrameTargets{.p99Us = 16700}
                                                                                : bench::FrameTargets{});
  const RenderStats& stats = r->lastFrame();
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["objects"] = stats.objects;
}
BENCHMARK(BM_DrawBusiestLevel)
    ->ArgNames({"quality", "overlay"})
    ->ArgsProduct({{0, 1, 2}, {kNone, kHurtFlash, kLowHealth}})
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
