// render_demo: the renderer on its demo scene, in a window.
//   --frames N         stop after N frames (default: until the window closes; 120 with
//                      --screenshot, 600 with --bench)
//   --screenshot PATH  save the last frame as a PNG
//   --size WxH         window size in pixels (default 1280x720)
//   --bench            print frame times (mean, median, p99) and the start-up time
//   --busy             the busy scene: 150 boxes, 20 capsules, more UI
//   --hidden           do not show the window
//   --gles             ask for a GLES 3.0 context first (the phone's shaders)
// Exit codes: 0 done, 1 failed, 2 bad arguments, 77 no GL context here.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "render/demo/demo_scene.h"
#include "render/renderer.h"
#include "render/ui_layout.h"
#include "render/window.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kNoGl = 77;
constexpr double kStep = 1.0 / 60.0;

struct Args {
  int frames = -1;
  std::string screenshot;
  int width = 1280, height = 720;
  bool bench = false, busy = false, hidden = false, gles = false;
};

bool parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--frames") {
      const char* v = value();
      if (!v || (a.frames = std::atoi(v)) <= 0) return false;
    } else if (arg == "--screenshot") {
      const char* v = value();
      if (!v) return false;
      a.screenshot = v;
    } else if (arg == "--size") {
      const char* v = value();
      if (!v || std::sscanf(v, "%dx%d", &a.width, &a.height) != 2 || a.width <= 0 || a.height <= 0) return false;
    } else if (arg == "--bench") {
      a.bench = true;
    } else if (arg == "--busy") {
      a.busy = true;
    } else if (arg == "--hidden") {
      a.hidden = true;
    } else if (arg == "--gles") {
      a.gles = true;
    } else {
      return false;
    }
  }
  if (a.frames < 0) a.frames = a.bench ? 600 : !a.screenshot.empty() ? 120 : 0;
  return true;
}

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// A click of the left button presses what is under the pointer, as the game will.
void pressUnderPointer(sp::Engine& engine) {
  sp::Input& in = engine.input();
  if (!in.getKey(sp::KeyCode::Mouse0)) return;
  sp::Component* c = sp::hitTest(engine, in.pointerPosition);
  if (auto* s = dynamic_cast<sp::Slider*>(c)) {
    s->drag(sp::sliderValueAt(*s, in.pointerPosition));
  } else if (in.getKeyDown(sp::KeyCode::Mouse0)) {
    if (auto* b = dynamic_cast<sp::Button*>(c)) b->press();
    if (auto* t = dynamic_cast<sp::Toggle*>(c)) t->press();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point started = Clock::now();
  Args args;
  if (!parse(argc, argv, args)) {
    std::fprintf(
        stderr,
        "usage: render_demo [--frames N] [--screenshot PATH] [--size WxH] [--bench] [--busy] [--hidden] [--gles]\n");
    return 2;
  }

  sp::Window window;
  sp::WindowOptions options;
  options.hidden = args.hidden;
  options.vsync = !args.bench;
  options.preferGles = args.gles;
  if (auto error = window.create("Strikepoint renderer demo", args.width, args.height, options)) {
    std::fprintf(stderr, "render_demo: %s\n", error->c_str());
    return kNoGl;
  }
  const Clock::time_point windowReady = Clock::now();
  std::string error;
  auto renderer = sp::Renderer::create(sp::Window::glLoader(), error);
  if (!renderer) {
    std::fprintf(stderr, "render_demo: the renderer cannot start: %s\n", error.c_str());
    return kNoGl;
  }
  const Clock::time_point rendererReady = Clock::now();
  std::printf("renderer: %s\n", renderer->description().c_str());

  sp::Engine engine;
  engine.scenes().setBuildList(sp::demoBuildList({args.busy}));
  engine.scenes().load(0);
  bool quitPressed = false;
  sp::Connection quitConnection;

  std::vector<double> frameMs;
  double firstFrameMs = 0;
  for (int frame = 0; args.frames == 0 || frame < args.frames; ++frame) {
    const Clock::time_point t0 = Clock::now();
    if (!window.pollEvents(engine)) break;
    pressUnderPointer(engine);
    engine.frame(kStep);  // the engine's clock advances by a fixed step: runs are repeatable
    if (frame == 0)
      if (auto* quit = engine.findByPath("Canvas/Panel/QuitButton"))
        quitConnection = quit->get<sp::Button>()->onClick.addListener([&quitPressed] { quitPressed = true; });
    const sp::Window::Size size = window.size();
    renderer->drawFrame(engine, size.width, size.height);
    const bool last = args.frames > 0 && frame + 1 == args.frames;
    if (last && !args.screenshot.empty()) {
      if (auto e = window.screenshot(args.screenshot)) {
        std::fprintf(stderr, "render_demo: %s\n", e->c_str());
        return 1;
      }
    }
    window.present();
    if (args.bench) renderer->functions().Finish();  // count the drawing, not just the queueing
    const Clock::time_point t1 = Clock::now();
    if (frame == 0) firstFrameMs = ms(t1 - started);
    frameMs.push_back(ms(t1 - t0));
    if (quitPressed) break;
  }

  if (args.bench && !frameMs.empty()) {
    const sp::RenderStats& s = renderer->lastFrame();
    std::vector<double> sorted(frameMs.begin() + (frameMs.size() > 10 ? 10 : 0), frameMs.end());  // warm-up out
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double v : sorted) sum += v;
    const double mean = sum / static_cast<double>(sorted.size());
    const double median = sorted[sorted.size() / 2];
    const double p99 = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    const sp::Window::Size size = window.size();
    std::printf("scene: %s at %dx%d, %d objects, %d UI quads, %d draw calls, %d triangles\n",
                args.busy ? "busy" : "demo", size.width, size.height, s.objects, s.uiQuads, s.drawCalls, s.triangles);
    std::printf("frames: %zu measured; mean %.2f ms (%.1f fps), median %.2f ms, p99 %.2f ms\n", sorted.size(), mean,
                1000.0 / mean, median, p99);
    std::printf("start-up: window %.1f ms, renderer %.1f ms, first frame drawn at %.1f ms\n", ms(windowReady - started),
                ms(rendererReady - windowReady), firstFrameMs);
  }
  return 0;
}
