#include "app/web/web_host.h"

#include <SDL2/SDL.h>
#include <emscripten/em_js.h>
#include <emscripten/html5.h>

#include <nlohmann/json.hpp>

#include "app/replay.h"
#include "app/web/web_app.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/prefs/prefs_web.h"
#include "render/ui_layout.h"

namespace sp::web {

namespace {

// NOLINTBEGIN: the page's side, in JavaScript.
// clang-format off
EM_JS(void, sp_browser_language, (char* out, int size), {
  const l = (typeof navigator !== "undefined" && navigator.language) ? navigator.language : "";
  stringToUTF8(l, out, size);
});
// clang-format on
// NOLINTEND

GameOptions gameOptions(std::uint64_t seed, std::optional<Date> date) {
  GameOptions g;
  g.openStore = [](Log& log) { return openKeyValuePrefs(browserStorage(), log); };
  g.seed = seed | 1u;
  g.locale = browserLanguage();
  g.logEcho = LogLevel::Warning;
  g.makeApp = [date](std::uint64_t s) -> std::unique_ptr<App> { return std::make_unique<WebApp>(s, nullptr, date); };
  return g;
}

}  // namespace

std::string browserLanguage() {
  char buffer[64] = {};
  sp_browser_language(buffer, static_cast<int>(sizeof buffer));
  return buffer;
}

WebHost::WebHost(std::uint64_t seed, std::optional<Date> date) : SdlHost(gameOptions(seed, date)) {
  attach();
}

void WebHost::attach() {
  SdlHost::attach();
  if (auto* a = dynamic_cast<WebApp*>(&engine().app())) {
    Log* log = &engine().log();
    a->setReport([log](const std::string& line) { log->warning(line); });
  }
  // A run that starts while the tab is hidden starts paused too.
  if (hidden_) hidden_ = engine().app().suspend();
}

std::optional<std::string> WebHost::open(int widthPx, int heightPx) {
  WindowOptions wo;
  wo.resizable = false;  // the page sizes the canvas, with its own pixel ratio cap
  wo.preferGles = true;  // WebGL 2
  return SdlHost::open("Strikepoint", widthPx, heightPx, wo);
}

void WebHost::frame(double step) {
  int width = 0, height = 0;
  emscripten_get_canvas_element_size("#canvas", &width, &height);
  const Window::Size now = windowSize();
  if (width > 0 && height > 0 && (width != now.width || height != now.height))
    if (SDL_Window* w = SDL_GL_GetCurrentWindow()) SDL_SetWindowSize(w, width, height);
  if (tape) tape->hostPaused = hidden();
  SdlHost::frame(step);
}

void WebHost::setHidden(bool hidden) {
  if (hidden == hidden_.has_value()) return;
  if (hidden)
    hidden_ = engine().app().suspend();
  else
    hidden_.reset();
  // The suspension holds the game's voices; the device stops too, so nothing hums on.
  pauseAudio(hidden);
}

void WebHost::back() {
  SDL_Event e{};
  // The phone's back key, which the window reads as Escape and the host as no keyboard.
  e.key.keysym.sym = SDLK_AC_BACK;
  e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }
}

void WebHost::startSound() {
  if (soundTried_) return;
  soundTried_ = true;
  if (auto error = openAudio()) engine().log().warning("sound: " + *error + "; the game runs silent");
}

std::string WebHost::uiRects() {
  nlohmann::json out = nlohmann::json::object();
  const ScreenLayout& screen = engine().screen();
  const Window::Size size = windowSize();
  const host::AdOverlay ads = host::layoutAds(game().ads(), size.width, size.height);
  for (const UiItem& item : collectUi(engine())) {
    if (item.object == nullptr) continue;
    const Rect r = screen.toWindow(item.rect);
    // A tap at its middle would press it: nothing over it takes the press.
    const Vec2 middle{item.rect.x + item.rect.w / 2, item.rect.y + item.rect.h / 2};
    const Component* hit = hitTest(engine(), middle);
    const bool pressable = hit != nullptr && &hit->object() == item.object &&
                           host::hitAds(ads, screen.toWindow(middle)) == host::AdAction::None;
    out[item.object->path()] = {r.x, r.y, r.w, r.h, item.alpha, pressable};
  }
  // The ads stand-ins' buttons (close, finish, skip) are drawn over the UI, not in it.
  for (const host::AdOverlay::Button& b : ads.buttons)
    out[std::string("ads/") + host::adActionName(b.action)] = {b.rect.x, b.rect.y, b.rect.w, b.rect.h, 1.0f, true};
  return out.dump();
}

}  // namespace sp::web
