#pragma once
// The desktop game around the headless runner's host: the same Game and scenes, plus
// a window that is drawn every frame, the pointer on the interface and the touch
// controls, the back key, the ads overlay and the sound. Scenario scripts drive it
// as they drive the runner, can save what is on screen (`screenshot PATH`) and can
// click and tap through the window's events (`click OBJECT`, `tap X Y`).
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/ad_overlay.h"
#include "app/desktop/ad_painter.h"
#include "app/desktop/desktop_app.h"
#include "app/desktop/mixer.h"
#include "app/desktop/options.h"
#include "app/desktop/pointer_router.h"
#include "app/desktop/sdl_audio.h"
#include "app/game_host.h"
#include "render/renderer.h"
#include "render/window.h"

union SDL_Event;

namespace sp::desktop {

using Clock = std::chrono::steady_clock;

// What the platform services of every run share with the host (a restart makes new ones).
struct AppSettings {
  std::optional<Date> date;
};

class DesktopHost : public sim::GameHost {
 public:
  // `inMemory`: a store that is not saved (the benchmark's).
  DesktopHost(const Options& options, bool inMemory = false);
  ~DesktopHost() override;

  // The window, its GL context and the renderer; the reason when they cannot be made.
  std::optional<std::string> open(const std::string& title);
  // Starts the sound; silent, with the reason, when there is no device.
  std::optional<std::string> openAudio();

  void frame(double step) override;
  void restart() override;
  void install(sim::ScenarioRunner& runner);

  // The window was closed or the game asked to quit.
  bool closed() const { return closed_; }
  // Waits for the GPU to finish the frame (the benchmark counts the drawing).
  void finishDrawing();
  // The first frame's present, for the start-up time.
  std::optional<Clock::time_point> firstPresent() const { return firstPresent_; }
  // Screenshots that could not be saved.
  int screenshotFailures() const { return screenshotFailures_; }
  std::string rendererDescription() const { return renderer_ ? renderer_->description() : ""; }
  const RenderStats* renderStats() const { return renderer_ ? &renderer_->lastFrame() : nullptr; }
  Window::Size windowSize() const { return window_.size(); }
  Mixer& mixer() { return mixer_; }
  const std::string& audioDriver() const { return audio_.driver(); }

 private:
  DesktopHost(const Options& options, std::shared_ptr<AppSettings> settings, bool inMemory);
  void attach();  // the current engine to the sound, the log and the window
  DesktopApp* app();
  static int watchEvents(void* self, SDL_Event* event);
  void routeEvents(Engine& engine, bool play);
  void pointer(Engine& engine, bool play, PointerEvent::Phase phase, std::int64_t id, Vec2 windowPx);
  void backKey(Engine& engine);
  // The engine's screen to the window's size and the safe area of the options.
  void syncScreen(Engine& engine);
  void draw();
  void drawScene();
  Vec2 pointsToPixels(int x, int y) const;
  // Queues a press and release at a window pixel, as the mouse or a finger would make them.
  void pushPress(Vec2 px, bool finger);

  Options options_;
  std::shared_ptr<AppSettings> settings_;
  Window window_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<AdPainter> painter_;
  Mixer mixer_;
  SdlAudio audio_{mixer_};  // after the mixer: the device closes first
  PointerRouter router_;
  std::map<std::int64_t, AdAction> adPresses_;  // presses that began on the ads overlay
  std::mutex eventsMutex_;
  std::vector<SDL_Event> events_;  // pointer events seen by the watch, in order
  bool watching_ = false;
  bool closed_ = false;
  std::vector<Screenshot> pending_;
  int screenshotFailures_ = 0;
  std::optional<Clock::time_point> firstPresent_;
};

}  // namespace sp::desktop
