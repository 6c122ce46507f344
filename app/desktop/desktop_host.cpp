#include "app/desktop/desktop_host.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "ads/sdk/ads_platform.h"
#include "app/play_state.h"
#include "app/scenario.h"
#include "engine/engine.h"
#include "engine/log_file.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/touch_control.h"
#include "render/screenshot.h"

namespace sp::desktop {

namespace {

GameOptions gameOptions(const Options& o, const std::shared_ptr<AppSettings>& settings, bool inMemory) {
  GameOptions g;
  if (!inMemory && !o.openStore) g.storeFile = o.store ? std::filesystem::path(*o.store) : Prefs::defaultPath();
  g.openStore = o.openStore;
  g.seed =
      o.seed ? o.seed : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) | 1u;
  g.offline = o.offline;
  // The variables that choose the messages' language, in the order the C library reads them.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) {
      g.locale = v;
      break;
    }
  }
  g.logEcho = o.verbose ? LogLevel::Info : LogLevel::Warning;
  g.logFile = GameOptions::LogFileOptions{defaultLogDir(), "strikepoint", {}};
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

}  // namespace

// Delegates so that the settings exist before the base class is built: makeApp inside the base's
// options and settings_ must share one object.
DesktopHost::DesktopHost(const Options& options, bool inMemory)
    : DesktopHost(options, std::make_shared<AppSettings>(AppSettings{options.date}), inMemory) {}

DesktopHost::DesktopHost(const Options& options, std::shared_ptr<AppSettings> settings, bool inMemory)
    : SdlHost(gameOptions(options, settings, inMemory)),
      options_(options),
      settings_(std::move(settings)),
      pending_(options.screenshots) {
  DesktopHost::attach();  // qualified: a constructor reaches no override below it
}

DesktopApp* DesktopHost::app() {
  return dynamic_cast<DesktopApp*>(&engine().app());
}

void DesktopHost::attach() {
  SdlHost::attach();
  Engine& e = engine();
  if (options_.autoplay) letAdsCloseThemselves();
  if (DesktopApp* a = app()) {
    // A warning: the log echoes it to stderr.
    Log* log = &e.log();
    // The log is the current engine's, so this pointer must be set again by attach() whenever the
    // engine changes.
    a->setReport([log](const std::string& line) { log->warning(line); });
  }
}

std::optional<std::string> DesktopHost::open(const std::string& title) {
  WindowOptions wo;
  wo.fullscreen = options_.fullscreen;
  wo.hidden = options_.hidden;
  wo.preferGles = options_.gles;
  // A fixed step or a benchmark should run as fast as it can, not at the display's rate.
  wo.vsync = !options_.step && !options_.benchSeconds;
  setSafeArea(options_.safeArea);
  return SdlHost::open(title, options_.width, options_.height, wo);
}

void DesktopHost::afterFrame() {
  if (DesktopApp* a = app()) a->reapChildren();
}

// Pictures are taken before the swap, because GL leaves the back buffer's contents undefined after
// it.
void DesktopHost::beforePresent() {
  const double now = engine().time().time();
  // The whole list is walked, so its order does not matter. A mark at 2.0 s is already due at
  // 1.9999995 s, because the tolerance brings that to 2.0000005.
  for (auto it = pending_.begin(); it != pending_.end();) {
    // Game time is kept in ticks: allow for the step not landing on the mark exactly.
    if (it->atGameSeconds > now + 1e-6) {
      ++it;
      continue;
    }
    if (auto error = window().screenshot(it->path)) {
      std::fprintf(stderr, "strikepoint: screenshot %s: %s\n", it->path.c_str(), error->c_str());
      ++screenshotFailures_;
    } else if (options_.verbose) {
      std::fprintf(stderr, "strikepoint: screenshot %s at %.3f s of game time\n", it->path.c_str(), now);
    }
    // Dropped whether or not it was saved, so a failure counts once instead of being retried every
    // frame.
    it = pending_.erase(it);
  }
  if (!options_.hidden && !options_.benchSeconds)
    if (SDL_Window* w = SDL_GL_GetCurrentWindow(); w && (SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED))
      SDL_Delay(15);  // nothing to show: no vsync holds the loop back
}

// Takes drawable pixels. The events are only queued here; a frame has to run before the game
// reacts to them.
void DesktopHost::pushPress(Vec2 px, bool finger) {
  SDL_Window* w = SDL_GL_GetCurrentWindow();
  const Window::Size s = windowSize();
  SDL_Event e{};
  if (finger) {
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 1;
    // SDL gives finger positions as fractions of the window: pixel 640 of 1280 is 0.5. The max
    // avoids dividing by zero.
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
  // With a drawable 2560 wide in a window of 1280 points, pixel 1000 becomes point 500.
  const int x = static_cast<int>(px.x * static_cast<float>(pw) / static_cast<float>(std::max(1, s.width)));
  const int y = static_cast<int>(px.y * static_cast<float>(ph) / static_cast<float>(std::max(1, s.height)));
  // The pointer is moved first, so it is already over the target when the button goes down.
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = w ? SDL_GetWindowID(w) : 0;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    // SDL_Event is a union, so it is cleared to keep motion data out of the button fields.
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

void DesktopHost::install(sim::ScenarioRunner& runner) {
  GameHost::install(runner);
  runner.addCommand("screenshot", [this](const sim::Args& a) -> std::string {
    if (a.size() != 2) return "usage: screenshot PATH";
    if (!hasRenderer() || closed()) return "there is no window to take a screenshot of";
    drawScene();  // what the last frame showed, drawn again into the back buffer
    if (auto error = window().screenshot(a[1])) return "screenshot " + a[1] + ": " + *error;
    return "";
  });
  // A click of the mouse or a finger's tap, through the window's own event queue, so
  // the whole way from an event to what it presses is the one a player's takes.
  for (const char* verb : {"click", "tap"}) {
    const bool finger = std::string_view(verb) == "tap";
    runner.addCommand(verb, [this, &runner, finger, verb](const sim::Args& a) -> std::string {
      std::string usage = std::string("usage: ") + verb + " OBJECT | " + verb + " X Y (canvas units)";
      if (!hasRenderer() || closed()) return "there is no window to " + std::string(verb) + " in";
      Vec2 at;
      if (a.size() == 2) {
        std::string error;
        Object* o = sim::resolveObject(engine(), a[1], &error);
        if (!o) return error;
        // A finger may land on a touch control before it shows: that touch shows it.
        if (!o->activeInHierarchy() && !(finger && shownByTouch(engine(), *o)))
          return "'" + o->path() + "' is not shown";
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
  runner.addCommand("pad", [this, &runner](const sim::Args& a) { return padCommand(a, runner.step()); });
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

DesktopHost::~DesktopHost() {
  if (virtualPad_) SDL_JoystickClose(static_cast<SDL_Joystick*>(virtualPad_));
}

// SDL's virtual gamepad, so that a script plays through the same device events as a
// real pad: plugged in and out, its buttons (SDL's names: a, b, x, y, start, dpdown, ...)
// tapped, held or let go, its axes (leftx, lefty, rightx, righty, lefttrigger,
// righttrigger) set from -1 to 1.
std::string DesktopHost::padCommand(const sim::Args& a, double step) {
  const char* const usage =
      "usage: pad connect | pad disconnect | pad BUTTON [down|up] | pad AXIS VALUE (sticks -1..1, triggers 0..1)";
  if (!hasRenderer() || closed()) return "there is no window for a gamepad";
  auto* joy = static_cast<SDL_Joystick*>(virtualPad_);
  if (a.size() == 2 && a[1] == "connect") {
    if (joy) return "a gamepad is plugged in already";
    // A script's window may be hidden and never focused: its pad must still be heard.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) return std::string("no virtual gamepad: ") + SDL_GetError();
    virtualPad_ = SDL_JoystickOpen(index);
    if (!virtualPad_) return std::string("the virtual gamepad cannot be opened: ") + SDL_GetError();
    frame(step);
    return "";
  }
  if (!joy) return "no gamepad is plugged in: pad connect";
  if (a.size() == 2 && a[1] == "disconnect") {
    const SDL_JoystickID id = SDL_JoystickInstanceID(joy);
    SDL_JoystickClose(joy);
    virtualPad_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    frame(step);
    return "";
  }
  if (a.size() < 2 || a.size() > 3) return usage;
  if (const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(a[1].c_str());
      b != SDL_CONTROLLER_BUTTON_INVALID) {
    if (a.size() == 3 && a[2] != "down" && a[2] != "up") return usage;
    const bool tap = a.size() == 2;
    if (tap || a[2] == "down") {
      SDL_JoystickSetVirtualButton(joy, b, 1);
      frame(step);
    }
    if (tap || a[2] == "up") {
      SDL_JoystickSetVirtualButton(joy, b, 0);
      frame(step);
    }
    return "";
  }
  if (const SDL_GameControllerAxis x = SDL_GameControllerGetAxisFromString(a[1].c_str());
      x != SDL_CONTROLLER_AXIS_INVALID && a.size() == 3) {
    char* end = nullptr;
    const float v = std::strtof(a[2].c_str(), &end);
    if (a[2].empty() || *end || !(v >= -1 && v <= 1)) return usage;
    // A trigger's 0..1 spans the whole raw range, as a real trigger's travel does.
    const bool trigger = x == SDL_CONTROLLER_AXIS_TRIGGERLEFT || x == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    if (trigger && v < 0) return usage;
    const float raw = trigger ? v * 65535.0f - 32768.0f : v * 32767.0f;
    SDL_JoystickSetVirtualAxis(joy, x, static_cast<Sint16>(raw));
    frame(step);
    return "";
  }
  return usage;
}

}  // namespace sp::desktop
