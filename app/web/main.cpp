// strikepoint on the web: the game in a page's canvas, driven by the browser's frames
// (emscripten_set_main_loop), with no threads at all. The page (web/page/) calls the
// functions below: the tab hidden or shown, the back gesture, the first touch, the
// safe area, and the lookups its tests use (the UI's rectangles, the game's time).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "app/web/web_host.h"
#include "engine/engine.h"

namespace {

struct Run {
  std::unique_ptr<sp::web::WebHost> host;
  double lastMs = 0;
  bool firstFrameTold = false;
  std::string rects;  // the last lookup's text, alive until the next one
};
Run run;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the browser calls back into it

// NOLINTBEGIN: the page's side, in JavaScript.
// clang-format off
EM_JS(void, sp_tell_first_frame, (), {
  if (typeof spFirstFrame === "function") spFirstFrame();
});
EM_JS(void, sp_tell_failure, (const char* why), {
  if (typeof spFailed === "function") spFailed(UTF8ToString(why));
});
// clang-format on
// NOLINTEND

void frame() {
  const double now = emscripten_get_now();
  // The engine clamps a long step (the tab came back from the background).
  const double step = (now - run.lastMs) / 1000.0;
  run.lastMs = now;
  run.host->frame(step);
  if (!run.firstFrameTold && run.host->firstPresent()) {
    run.firstFrameTold = true;
    sp_tell_first_frame();
  }
}

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void sp_set_hidden(int hidden) {
  if (run.host) run.host->setHidden(hidden != 0);
}
EMSCRIPTEN_KEEPALIVE void sp_back() {
  if (run.host) run.host->back();
}
EMSCRIPTEN_KEEPALIVE void sp_touched() {
  if (run.host) run.host->startSound();
}
EMSCRIPTEN_KEEPALIVE void sp_set_safe_area(float left, float top, float right, float bottom) {
  if (run.host) run.host->setSafeArea({left, top, right, bottom});
}
EMSCRIPTEN_KEEPALIVE double sp_game_time() {
  return run.host ? run.host->engine().time().time() : 0.0;
}
EMSCRIPTEN_KEEPALIVE const char* sp_ui_rects() {
  run.rects = run.host ? run.host->uiRects() : "{}";
  return run.rects.c_str();
}
}

int main() {
  const auto seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  run.host = std::make_unique<sp::web::WebHost>(seed);
  int width = 0, height = 0;
  emscripten_get_canvas_element_size("#canvas", &width, &height);
  if (auto error = run.host->open(width, height)) {
    std::fprintf(stderr, "strikepoint: %s\n", error->c_str());
    sp_tell_failure(error->c_str());
    return 1;
  }
  run.host->game().launch();
  run.lastMs = emscripten_get_now();
  run.host->frame(0.0);  // the first scene switches in and is drawn
  frame();
  emscripten_set_main_loop(frame, 0, false);
  return 0;
}
