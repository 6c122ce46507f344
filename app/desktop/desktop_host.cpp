#include "app/desktop/desktop_host.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "ads/sdk/ads_platform.h"
#include "app/desktop/play_state.h"
#include "app/scenario.h"
#include "engine/engine.h"
#include "engine/prefs/prefs.h"
#include "render/screenshot.h"

namespace sp::desktop {

namespace {

GameOptions gameOptions(const Options& o, const std::shared_ptr<AppSettings>& settings, bool inMemory) {
  GameOptions g;
  if (!inMemory) g.storeFile = o.store ? std::filesystem::path(*o.store) : Prefs::defaultPath();
  g.seed =
      o.seed ? o.seed : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) | 1u;
  g.offline = o.offline;
  g.logEcho = o.verbose ? LogLevel::Info : LogLevel::Warning;
  g.makeApp = [settings](std::uint64_t seed) -> std::unique_ptr<App> {
    DesktopApp::Hooks hooks;
    hooks.screenSaver = [](bool allowed) {
      if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
      if (allowed)
        SDL_EnableScreenSaver();
      else
        SDL_DisableScreenSaver();
    };
    return std::make_unique<DesktopApp>(seed, settings->date, std::move(hooks));
  };
  return g;
}

bool isPointerEvent(Uint32 type) {
  switch (type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: return true;
    default: return false;
  }
}

}  // namespace

DesktopHost::DesktopHost(const Options& options, bool inMemory)
    : DesktopHost(options, std::make_shared<AppSettings>(AppSettings{options.date}), inMemory) {}

DesktopHost::DesktopHost(const Options& options, std::shared_ptr<AppSettings> settings, bool inMemory)
    : GameHost(gameOptions(options, settings, inMemory)),
      options_(options),
      settings_(std::move(settings)),
      pending_(options.screenshots) {
  attach();
}

DesktopHost::~DesktopHost() {
  if (watching_) SDL_DelEventWatch(&DesktopHost::watchEvents, this);
  // The engine outlives this part of the host: it must not reach the mixer any more.
  engine().audio().setOutput(nullptr);
}

DesktopApp* DesktopHost::app() {
  return dynamic_cast<DesktopApp*>(&engine().app());
}

void DesktopHost::attach() {
  Engine& e = engine();
  if (options_.autoplay) letAdsCloseThemselves();
  e.audio().setOutput(&mixer_);
  if (DesktopApp* a = app()) {
    // A warning: the log echoes it to stderr.
    Log* log = &e.log();
    a->setReport([log](const std::string& line) { log->warning(line); });
  }
}

void DesktopHost::restart() {
  mixer_.stopAll();
  router_.forget();
  adPresses_.clear();
  GameHost::restart();
  attach();
  syncScreen(engine());
}

std::optional<std::string> DesktopHost::open(const std::string& title) {
  // Touches are touches: no made-up mouse presses that would fire the weapon.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  WindowOptions wo;
  wo.fullscreen = options_.fullscreen;
  wo.hidden = options_.hidden;
  wo.preferGles = options_.gles;
  wo.vsync = !options_.step && !options_.benchSeconds;
  if (auto error = window_.create(title, options_.width, options_.height, wo)) return error;
  std::string error;
  renderer_ = Renderer::create(Window::glLoader(), error);
  if (!renderer_) return "the renderer cannot start: " + error;
  syncScreen(engine());  // a script's first lines may look at the layout
  painter_ = std::make_unique<AdPainter>(renderer_->functions(), renderer_->gles());
  SDL_AddEventWatch(&DesktopHost::watchEvents, this);
  watching_ = true;
  // The ad manager may have asked for the screen to stay awake before there was video.
  if (engine().app().sleepTimeout() == SleepTimeout::NeverSleep) SDL_DisableScreenSaver();
  return std::nullopt;
}

std::optional<std::string> DesktopHost::openAudio() {
  return audio_.open();
}

int DesktopHost::watchEvents(void* self, SDL_Event* event) {
  auto* host = static_cast<DesktopHost*>(self);
  const bool focusLost = event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_FOCUS_LOST;
  if (isPointerEvent(event->type) || focusLost) {
    // SDL may push from another thread: the queue is the one thing shared.
    std::lock_guard lock(host->eventsMutex_);
    host->events_.push_back(*event);
  }
  return 1;
}

Vec2 DesktopHost::pointsToPixels(int x, int y) const {
  SDL_Window* w = SDL_GL_GetCurrentWindow();
  int pw = 1, ph = 1;
  if (w) SDL_GetWindowSize(w, &pw, &ph);
  const Window::Size s = window_.size();
  const float kx = pw > 0 ? static_cast<float>(s.width) / static_cast<float>(pw) : 1.0f;
  const float ky = ph > 0 ? static_cast<float>(s.height) / static_cast<float>(ph) : 1.0f;
  return {static_cast<float>(x) * kx, static_cast<float>(y) * ky};
}

void DesktopHost::pointer(Engine& e, bool play, PointerEvent::Phase phase, std::int64_t id, Vec2 px) {
  using Phase = PointerEvent::Phase;
  const Window::Size s = window_.size();
  auto captured = adPresses_.find(id);
  if (captured != adPresses_.end()) {
    // A press that began on an ad stays with the ad until it ends.
    if (phase == Phase::Up) {
      const AdAction action = captured->second;
      adPresses_.erase(captured);
      if (hitAds(layoutAds(game().ads(), s.width, s.height), px) == action) perform(game().ads(), action);
    }
    return;
  }
  if (phase == Phase::Down) {
    const AdAction hit = hitAds(layoutAds(game().ads(), s.width, s.height), px);
    if (hit != AdAction::None) {
      adPresses_[id] = hit;
      return;
    }
  }
  router_.handle(e, {phase, id, e.screen().toCanvas(px)}, play);
}

void DesktopHost::routeEvents(Engine& e, bool play) {
  std::vector<SDL_Event> events;
  {
    std::lock_guard lock(eventsMutex_);
    events.swap(events_);
  }
  using Phase = PointerEvent::Phase;
  const bool locked = e.input().cursorLocked;
  const Window::Size s = window_.size();
  for (const SDL_Event& ev : events) {
    switch (ev.type) {
      case SDL_WINDOWEVENT:
        router_.releaseAll(e);
        adPresses_.clear();
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        const Phase phase = ev.type == SDL_FINGERDOWN ? Phase::Down : ev.type == SDL_FINGERUP ? Phase::Up : Phase::Move;
        // Finger ids are small numbers per device: keep devices apart.
        const auto id = static_cast<std::int64_t>((static_cast<std::uint64_t>(ev.tfinger.touchId) << 20) ^
                                                  static_cast<std::uint64_t>(ev.tfinger.fingerId)) &
                        0x7fffffffffffffff;
        pointer(e, play, phase, id,
                {ev.tfinger.x * static_cast<float>(s.width), ev.tfinger.y * static_cast<float>(s.height)});
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // While the pointer is locked the mouse aims and fires: the window feeds that.
        if (locked || ev.button.button != SDL_BUTTON_LEFT || ev.button.which == SDL_TOUCH_MOUSEID) break;
        pointer(e, play, ev.type == SDL_MOUSEBUTTONDOWN ? Phase::Down : Phase::Up, kMousePointer,
                pointsToPixels(ev.button.x, ev.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (locked || ev.motion.which == SDL_TOUCH_MOUSEID) break;
        pointer(e, play, Phase::Move, kMousePointer, pointsToPixels(ev.motion.x, ev.motion.y));
        break;
      case SDL_MOUSEWHEEL: {
        if (locked || ev.wheel.which == SDL_TOUCH_MOUSEID) break;
        const Vec2 at = e.input().pointerPosition;
        if (hitAds(layoutAds(game().ads(), s.width, s.height), e.screen().toWindow(at)) != AdAction::None) break;
        const float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        router_.wheel(e, at, Vec2{static_cast<float>(ev.wheel.x), static_cast<float>(ev.wheel.y)} * flip);
        break;
      }
      default: break;
    }
  }
}

void DesktopHost::backKey(Engine& e) {
  Input& in = e.input();
  if (!in.getKeyDown(KeyCode::Escape)) return;
  // A full-screen ad is closed by the back key, as on a phone; the game does not see it.
  if (game().ads().banners().openInterstitial() && !game().ads().videos().playing()) {
    game().ads().banners().closeInterstitial();
    in.setKey(KeyCode::Escape, false);
    return;
  }
  if (e.app().suspended()) return;  // under a video nothing of the game hears it
  levelBackKey(e);                  // the menus read Escape themselves
}

void DesktopHost::frame(double step) {
  Engine& e = engine();
  if (!closed_) {
    // A full-screen ad suspends the game; the touches that were on it are let go.
    const bool suspended = e.app().suspended();
    if (suspended) router_.releaseAll(e);
    const bool play = inPlay(e) && !suspended;
    // The mouse looks around while playing; everywhere else it points.
    e.input().cursorLocked = play;
    e.input().cursorVisible = !play;
    // Before the events, which land on it, and again after, which may resize the window.
    syncScreen(e);
    if (!window_.pollEvents(e)) closed_ = true;
    syncScreen(e);
    routeEvents(e, play);
    backKey(e);
    router_.update(e, play);
  }
  e.frame(step);
  if (DesktopApp* a = app()) a->reapChildren();
  if (!closed_) draw();
}

void DesktopHost::syncScreen(Engine& e) {
  if (window_.size().width <= 0) return;  // no window yet
  const ScreenLayout now = window_.screenLayout(options_.safeArea);
  if (!(now == e.screen())) e.setScreen(now);
}

void DesktopHost::drawScene() {
  Engine& e = engine();
  const Window::Size s = window_.size();
  renderer_->drawFrame(e, s.width, s.height);
  const AdOverlay overlay = layoutAds(game().ads(), s.width, s.height);
  if (!overlay.empty()) {
    const Vec2 hover = e.screen().toWindow(e.input().pointerPosition);
    painter_->draw(overlay, s.width, s.height, hover, e.input().getKey(KeyCode::Mouse0));
  }
}

void DesktopHost::draw() {
  if (!renderer_) return;
  drawScene();
  const double now = engine().time().time();
  for (auto it = pending_.begin(); it != pending_.end();) {
    // Game time is kept in ticks: allow for the step not landing on the mark exactly.
    if (it->atGameSeconds > now + 1e-6) {
      ++it;
      continue;
    }
    if (auto error = window_.screenshot(it->path)) {
      std::fprintf(stderr, "strikepoint: screenshot %s: %s\n", it->path.c_str(), error->c_str());
      ++screenshotFailures_;
    } else if (options_.verbose) {
      std::fprintf(stderr, "strikepoint: screenshot %s at %.3f s of game time\n", it->path.c_str(), now);
    }
    it = pending_.erase(it);
  }
  window_.present();
  if (!firstPresent_) firstPresent_ = Clock::now();
  if (!options_.hidden && !options_.benchSeconds)
    if (SDL_Window* w = SDL_GL_GetCurrentWindow(); w && (SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED))
      SDL_Delay(15);  // nothing to show: no vsync holds the loop back
}

void DesktopHost::pushPress(Vec2 px, bool finger) {
  SDL_Window* w = SDL_GL_GetCurrentWindow();
  const Window::Size s = window_.size();
  SDL_Event e{};
  if (finger) {
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 1;
    e.tfinger.x = px.x / static_cast<float>(std::max(1, s.width));
    e.tfinger.y = px.y / static_cast<float>(std::max(1, s.height));
    e.tfinger.pressure = 1;
    e.tfinger.windowID = w ? SDL_GetWindowID(w) : 0;
    for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
      e.type = type;
      SDL_PushEvent(&e);
    }
    return;
  }
  // Events are in window points; the drawable may have more pixels.
  int pw = 1, ph = 1;
  if (w) SDL_GetWindowSize(w, &pw, &ph);
  const int x = static_cast<int>(px.x * static_cast<float>(pw) / static_cast<float>(std::max(1, s.width)));
  const int y = static_cast<int>(px.y * static_cast<float>(ph) / static_cast<float>(std::max(1, s.height)));
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = w ? SDL_GetWindowID(w) : 0;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    e = SDL_Event{};
    e.type = type;
    e.button.windowID = w ? SDL_GetWindowID(w) : 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
}

void DesktopHost::finishDrawing() {
  if (renderer_) renderer_->functions().Finish();
}

void DesktopHost::install(sim::ScenarioRunner& runner) {
  GameHost::install(runner);
  runner.addCommand("screenshot", [this](const sim::Args& a) -> std::string {
    if (a.size() != 2) return "usage: screenshot PATH";
    if (!renderer_ || closed_) return "there is no window to take a screenshot of";
    drawScene();  // what the last frame showed, drawn again into the back buffer
    if (auto error = window_.screenshot(a[1])) return "screenshot " + a[1] + ": " + *error;
    return "";
  });
  // A click of the mouse or a finger's tap, through the window's own event queue, so
  // the whole way from an event to what it presses is the one a player's takes.
  for (const char* verb : {"click", "tap"}) {
    const bool finger = std::string_view(verb) == "tap";
    runner.addCommand(verb, [this, &runner, finger, verb](const sim::Args& a) -> std::string {
      std::string usage = std::string("usage: ") + verb + " OBJECT | " + verb + " X Y (canvas units)";
      if (!renderer_ || closed_) return "there is no window to " + std::string(verb) + " in";
      Vec2 at;
      if (a.size() == 2) {
        std::string error;
        Object* o = sim::resolveObject(engine(), a[1], &error);
        if (!o) return error;
        if (!o->activeInHierarchy()) return "'" + o->path() + "' is not shown";
        const Rect r = screenRectOf(*o);
        at = {r.x + r.w / 2, r.y + r.h / 2};
      } else if (a.size() == 3) {
        char* end1 = nullptr;
        char* end2 = nullptr;
        at = {std::strtof(a[1].c_str(), &end1), std::strtof(a[2].c_str(), &end2)};
        if (*end1 || *end2 || a[1].empty() || a[2].empty()) return usage;
      } else {
        return usage;
      }
      pushPress(engine().screen().toWindow(at), finger);
      frame(runner.step());
      return "";
    });
  }
  runner.addCommand("screen", [](const sim::Args&) -> std::string {
    return "the window is the screen here: give --size WxH and --safe-area L,T,R,B";
  });
  // The desktop's date is the system's: a script's date replaces it for this run and
  // every restart after it.
  runner.addCommand("date", [this](const sim::Args& a) -> std::string {
    const auto d = a.size() == 2 ? Date::parse(a[1]) : std::nullopt;
    if (!d) return "usage: date YYYY-MM-DD";
    settings_->date = *d;
    if (DesktopApp* x = app()) x->fixDate(*d);
    return "";
  });
}

}  // namespace sp::desktop
