// strikepoint on the web: the game in a page's canvas, driven by the browser's frames
// (emscripten_set_main_loop), with no threads at all. The page (web/page/) calls the
// functions below: the tab hidden or shown, the back gesture, the first touch, the
// safe area, and the lookups its tests use (the UI's rectangles, the game's time).
// With the page's record option the run is recorded as the desktop's is, frame by frame
// with each frame's own step, and the page hands the recording to the player.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/replay.h"
#include "app/web/web_app.h"
#include "app/web/web_host.h"
#include "engine/engine.h"

namespace {

struct Run {
  std::unique_ptr<sp::web::WebHost> host;
  double lastMs = 0;
  bool firstFrameTold = false;
  std::unique_ptr<sp::sim::Tape> tape;  // the run's recording, when the page asked for one
  std::string rects;                    // the last lookup's text, alive until the next one
  std::string recording;                // the same for the recording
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
// The page's choice for this run ("record", "seed", "date"): 1 and the text, or 0.
EM_JS(int, sp_page_option, (const char* name, char* out, int size), {
  const v = typeof spOption === "function" ? spOption(UTF8ToString(name)) : null;
  if (typeof v !== "string") return 0;
  stringToUTF8(v, out, size);
  return 1;
});
// clang-format on
// NOLINTEND

std::optional<std::string> pageOption(const char* name) {
  char buffer[64] = {};
  if (!sp_page_option(name, buffer, static_cast<int>(sizeof buffer))) return std::nullopt;
  return std::string(buffer);
}

// A seed the page gives: 1 to 19 digits, nothing else.
std::optional<std::uint64_t> parseSeed(const std::string& text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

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
// The recording up to the last frame, for strikepoint-sim --replay; "" when not recording.
EMSCRIPTEN_KEEPALIVE const char* sp_recording() {
  run.recording = run.tape ? run.tape->recording().text() : "";
  return run.recording.c_str();
}
}

int main() {
  // The page may fix the seed and the date (a run to compare with another); a recording
  // keeps both, and the date stays the same for the whole run.
  auto seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  std::optional<sp::Date> date;
  if (auto text = pageOption("seed")) {
    if (auto s = parseSeed(*text))
      seed = *s;
    else
      std::fprintf(stderr, "strikepoint: the seed '%s' is not a number; a random one is used\n", text->c_str());
  }
  if (auto text = pageOption("date")) {
    date = sp::Date::parse(*text);
    if (!date) std::fprintf(stderr, "strikepoint: the date '%s' is not a date; today's is used\n", text->c_str());
  }
  seed |= 1u;  // as the host takes it
  const bool record = pageOption("record") == "1";
  if (record && !date) date = sp::web::browserDate();
  run.host = std::make_unique<sp::web::WebHost>(seed, date);
  if (record) {
    char ymd[16];
    std::snprintf(ymd, sizeof ymd, "%04d-%02d-%02d", date->year, date->month, date->day);
    // The step in the header is a nominal one: every frame keeps its own.
    sp::sim::Recording rec = sp::sim::startRecording(run.host->engine(), seed, ymd, 1.0 / 60.0, "window", 60);
    rec.locale = sp::web::browserLanguage();
    run.tape = std::make_unique<sp::sim::Tape>(sp::sim::Tape::Mode::Record, std::move(rec));
    run.host->tape = run.tape.get();
  }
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
