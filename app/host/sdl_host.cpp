#include "app/host/sdl_host.h"

#include <SDL2/SDL.h>

#include <nlohmann/json.hpp>

#include "ads/sdk/ads_platform.h"
#include "app/play_state.h"
#include "app/replay.h"
#include "core/game_settings.h"
#include "engine/engine.h"
#include "game/content_set.h"

namespace sp::host {

namespace {

// The events the host routes itself, in order: the pointer's and the keys' going down
// (which tell touch play from the mouse and keyboard).
bool isRoutedEvent(Uint32 type) {
  switch (type) {
    case SDL_KEYDOWN:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION: return true;
    default: return false;
  }
}

KeyCode mouseKey(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return KeyCode::Mouse0;
    case SDL_BUTTON_RIGHT: return KeyCode::Mouse1;
    case SDL_BUTTON_MIDDLE: return KeyCode::Mouse2;
    default: return KeyCode::None;
  }
}

std::optional<PadButton> padButton(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
    default: return std::nullopt;
  }
}

std::optional<PadAxis> padAxis(Uint8 a) {
  switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX: return PadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY: return PadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX: return PadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY: return PadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return PadAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return PadAxis::RightTrigger;
    default: return std::nullopt;
  }
}

}  // namespace

SdlHost::SdlHost(GameOptions options) : GameHost(std::move(options)) {
  // Not attach(): a derived host's part is not built yet; each host attaches once made.
  engine().audio().setOutput(&mixer_);
  // What the pointer and the pad do to the interface goes past the engine's input.
  auto acted = [this](Component& widget, Vec2 value) {
    if (tape) tape->pointerActed(engine(), widget, value);
  };
  router_.acted = acted;
  padRouting_.acted = acted;
}

SdlHost::~SdlHost() {
  if (watching_) SDL_DelEventWatch(&SdlHost::watchEvents, this);
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
  if (padsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  // The engine outlives this part of the host: it must not reach the mixer any more.
  engine().audio().setOutput(nullptr);
}

void SdlHost::attach() {
  engine().audio().setOutput(&mixer_);
}

void SdlHost::describe(nlohmann::json& state) {
  GameHost::describe(state);
  if (!renderer_) return;
  const RenderStats& last = renderer_->lastFrame();
  state["render"] = {{"quality", static_cast<int>(renderer_->quality())},
                     {"objects", last.objects},
                     {"drawCalls", last.drawCalls},
                     {"culled", last.culled},
                     {"renderScale", renderScale(renderer_->quality())},
                     {"shadowMap", shadowMapSize(renderer_->quality())}};
}

void SdlHost::restart() {
  mixer_.stopAll();
  router_.forget();
  adPresses_.clear();
  routing_.forget();
  padRouting_.forget();
  GameHost::restart();
  attach();
  syncScreen(engine());
}

std::optional<std::string> SdlHost::open(const std::string& title, int width, int height,
                                         const WindowOptions& options) {
  // Touches are touches: no made-up mouse presses that would fire the weapon.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (auto error = window_.create(title, width, height, options)) return error;
  window_.mouseButtonsAsKeys = false;  // routeEvents decides whether a click aims or points
  std::string error;
  renderer_ = Renderer::create(Window::glLoader(), error);
  if (!renderer_) return "the renderer cannot start: " + error;
  syncScreen(engine());  // a script's first lines may look at the layout
  painter_ = std::make_unique<AdPainter>(renderer_->functions(), renderer_->gles());
  SDL_AddEventWatch(&SdlHost::watchEvents, this);
  watching_ = true;
  // Pads plugged in already arrive as added devices, like those plugged in later.
  padsStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!padsStarted_) engine().log().warning(std::string("no gamepads: ") + SDL_GetError());
  // The ad manager may have asked for the screen to stay awake before there was video.
  if (engine().app().sleepTimeout() == SleepTimeout::NeverSleep) SDL_DisableScreenSaver();
  return std::nullopt;
}

std::optional<std::string> SdlHost::openAudio() {
  return audio_.open();
}

int SdlHost::watchEvents(void* self, SDL_Event* event) {
  auto* host = static_cast<SdlHost*>(self);
  const bool focusLost = event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_FOCUS_LOST;
  if (isRoutedEvent(event->type) || focusLost) {
    // SDL may push from another thread: the queue is the one thing shared.
    std::lock_guard lock(host->eventsMutex_);
    host->events_.push_back(*event);
  }
  return 1;
}

Vec2 SdlHost::pointsToPixels(int x, int y) const {
  SDL_Window* w = SDL_GL_GetCurrentWindow();
  int pw = 1, ph = 1;
  if (w) SDL_GetWindowSize(w, &pw, &ph);
  const Window::Size s = window_.size();
  const float kx = pw > 0 ? static_cast<float>(s.width) / static_cast<float>(pw) : 1.0f;
  const float ky = ph > 0 ? static_cast<float>(s.height) / static_cast<float>(ph) : 1.0f;
  return {static_cast<float>(x) * kx, static_cast<float>(y) * ky};
}

void SdlHost::pointer(Engine& e, bool play, PointerEvent::Phase phase, std::int64_t id, Vec2 px) {
  using Phase = PointerEvent::Phase;
  if (phase == Phase::Down) e.focus().show(false);  // the pointer is in use: the pad's focus hides
  const Window::Size s = window_.size();
  auto captured = adPresses_.find(id);
  if (captured != adPresses_.end()) {
    // A press that began on an ad stays with the ad until it ends.
    if (phase == Phase::Up) {
      const AdAction action = captured->second;
      adPresses_.erase(captured);
      if (hitAds(layoutAds(game().ads(), s.width, s.height), px) == action && perform(game().ads(), action) && tape)
        tape->adActed(adActionName(action));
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

void SdlHost::routeEvents(Engine& e, bool play) {
  std::vector<SDL_Event> events;
  {
    std::lock_guard lock(eventsMutex_);
    events.swap(events_);
  }
  using Phase = PointerEvent::Phase;
  Input& in = e.input();
  const bool captured = in.cursorLocked;
  const Window::Size s = window_.size();
  const InputRouting::Point point = [&](Phase phase, std::int64_t id, Vec2 px) { pointer(e, play, phase, id, px); };
  for (const SDL_Event& ev : events) {
    switch (ev.type) {
      case SDL_WINDOWEVENT:
        router_.releaseAll(e);
        adPresses_.clear();
        break;
      case SDL_KEYDOWN:
        // The phone's back key is no keyboard: the touch controls stay.
        if (!ev.key.repeat && ev.key.keysym.sym != SDLK_AC_BACK) routing_.keyDown(e);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        const Phase phase = ev.type == SDL_FINGERDOWN ? Phase::Down : ev.type == SDL_FINGERUP ? Phase::Up : Phase::Move;
        // Finger ids are small numbers per device: keep devices apart.
        const auto id = static_cast<std::int64_t>((static_cast<std::uint64_t>(ev.tfinger.touchId) << 20) ^
                                                  static_cast<std::uint64_t>(ev.tfinger.fingerId)) &
                        0x7fffffffffffffff;
        const Vec2 px{ev.tfinger.x * static_cast<float>(s.width), ev.tfinger.y * static_cast<float>(s.height)};
        routing_.finger(e, phase, id, px, point);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID) break;
        routing_.mouseButton(e, ev.type == SDL_MOUSEBUTTONDOWN, mouseKey(ev.button.button),
                             pointsToPixels(ev.button.x, ev.button.y), captured, point);
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        routing_.mouseMotion(e, pointsToPixels(ev.motion.x, ev.motion.y), ev.motion.xrel != 0 || ev.motion.yrel != 0,
                             captured, point);
        break;
      case SDL_MOUSEWHEEL: {
        if (captured || ev.wheel.which == SDL_TOUCH_MOUSEID) break;
        const Vec2 at = in.pointerPosition;
        if (hitAds(layoutAds(game().ads(), s.width, s.height), e.screen().toWindow(at)) != AdAction::None) break;
        const float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        router_.wheel(e, at, Vec2{static_cast<float>(ev.wheel.x), static_cast<float>(ev.wheel.y)} * flip);
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
      case SDL_CONTROLLERAXISMOTION: padEvent(e, play, ev); break;
      default: break;
    }
  }
}

void SdlHost::padEvent(Engine& e, bool play, const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // `which` is a device index here, an instance id in every other pad event.
      SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which);
      if (!pad) break;
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
      if (pads_.count(id)) {
        SDL_GameControllerClose(pad);  // already open: each open holds a reference
        break;
      }
      pads_[id] = pad;
      const char* name = SDL_GameControllerName(pad);
      e.log().info(std::string("Gamepad connected: ") + (name ? name : "unnamed"));
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(ev.cdevice.which);
      if (it != pads_.end()) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
        pads_.erase(it);
      }
      // What the pad held is let go; another pad starts afresh.
      padRouting_.releaseAll(e);
      e.log().info("Gamepad disconnected");
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const auto b = padButton(ev.cbutton.button)) {
        if (ev.type == SDL_CONTROLLERBUTTONDOWN) routing_.keyDown(e);  // the pad is no touch screen
        padRouting_.button(e, play, *b, ev.type == SDL_CONTROLLERBUTTONDOWN);
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (const auto a = padAxis(ev.caxis.axis)) padRouting_.axis(*a, static_cast<float>(ev.caxis.value) / 32767.0f);
      break;
    default: break;
  }
  padRouting_.connected(static_cast<int>(pads_.size()));
  e.input().padsConnected = static_cast<int>(pads_.size());
}

void SdlHost::feedEvent(const SDL_Event& event) {
  std::lock_guard lock(eventsMutex_);
  events_.push_back(event);
}

void SdlHost::frame(double step) {
  Engine& e = engine();
  if (!closed_) {
    // A full-screen ad suspends the game; the touches that were on it are let go.
    const bool suspended = e.app().suspended();
    if (suspended) router_.releaseAll(e);
    const bool play = inPlay(e) && !suspended;
    // The mouse looks around while playing; everywhere else, and in touch play, it points.
    e.input().cursorLocked = play && !e.input().touchControls;
    e.input().cursorVisible = !e.input().cursorLocked;
    // Before the events, which land on it, and again after, which may resize the window.
    syncScreen(e);
    if (!window_.pollEvents(e)) closed_ = true;
    syncScreen(e);
    routeEvents(e, play);
    router_.update(e, play);
    padRouting_.update(e, play, step);
  }
  // The input is recorded (or set from a replay) as the window left it, before the pause
  // keys read it, as the runner's frames do.
  if (tape) tape->beforeFrame(e, game().ads(), step);
  if (!closed_) pauseKeys();
  e.frame(step);
  if (tape && !tape->afterFrame(e) && departed) departed();
  afterFrame();
  if (!closed_) draw();
}

void SdlHost::syncScreen(Engine& e) {
  if (window_.size().width <= 0) return;  // no window yet
  const ScreenLayout now = window_.screenLayout(safeArea_);
  if (!(now == e.screen())) e.setScreen(now);
}

void SdlHost::setSafeArea(ScreenInsets insetsPx) {
  safeArea_ = insetsPx;
  syncScreen(engine());
}

void SdlHost::drawScene() {
  Engine& e = engine();
  const Window::Size s = window_.size();
  // The setting is read each frame, so a change in the settings shows at once.
  renderer_->setQuality(static_cast<RenderQuality>(readSettings(e.prefs(), e.log()).quality));
  renderer_->drawFrame(e, s.width, s.height);
  const ContentSet& c = game().content();
  const AdTexts texts{c.text("ads.label"),     c.text("ads.banner"), c.text("ads.interstitial"), c.text("ads.video"),
                      c.text("ads.placement"), c.text("ads.finish"), c.text("ads.skip")};
  const AdOverlay overlay = layoutAds(game().ads(), s.width, s.height, texts);
  if (!overlay.empty()) {
    const Vec2 hover = e.screen().toWindow(e.input().pointerPosition);
    painter_->draw(overlay, s.width, s.height, hover, !adPresses_.empty());
  }
}

void SdlHost::draw() {
  if (!renderer_) return;
  drawScene();
  beforePresent();
  window_.present();
  if (!firstPresent_) firstPresent_ = Clock::now();
}

void SdlHost::finishDrawing() {
  if (renderer_) renderer_->functions().Finish();
}

}  // namespace sp::host
