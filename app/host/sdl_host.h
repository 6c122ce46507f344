#pragma once
// The core that the desktop game and the web game share around the headless runner's
// host: the same Game and scenes, plus a window (on the web, the page's canvas) drawn
// every frame, the pointer on the interface and the touch controls with several
// fingers, the back key, the ads overlay and the sound. Each host adds only what its
// platform differs in: how frames are driven, links, the date, storage.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/game_host.h"
#include "app/host/ad_overlay.h"
#include "app/host/ad_painter.h"
#include "app/host/input_routing.h"
#include "app/host/mixer.h"
#include "app/host/pad_routing.h"
#include "app/host/pointer_router.h"
#include "app/host/sdl_audio.h"
#include "render/renderer.h"
#include "render/window.h"

union SDL_Event;

namespace sp::host {

using Clock = std::chrono::steady_clock;

class SdlHost : public sim::GameHost {
 public:
  explicit SdlHost(GameOptions options);
  ~SdlHost() override;

  // The window, its GL context and the renderer; the reason when they cannot be made.
  std::optional<std::string> open(const std::string& title, int width, int height, const WindowOptions& options);
  // Starts the sound; silent, with the reason, when there is no device.
  std::optional<std::string> openAudio();

  void frame(double step) override;
  void restart() override;
  // The game's state and the last frame drawn (`render`: quality, draw distance, Visuals drawn).
  void describe(nlohmann::json& state) override;

  // The window was closed or the game asked to quit.
  bool closed() const { return closed_; }
  // Waits for the GPU to finish the frame (the benchmark counts the drawing).
  void finishDrawing();
  // The first frame's present, for the start-up time.
  std::optional<Clock::time_point> firstPresent() const { return firstPresent_; }
  std::string rendererDescription() const { return renderer_ ? renderer_->description() : ""; }
  const RenderStats* renderStats() const { return renderer_ ? &renderer_->lastFrame() : nullptr; }
  RenderQuality renderQuality() const { return renderer_ ? renderer_->quality() : RenderQuality::High; }
  Window::Size windowSize() const { return window_.size(); }
  const Window& window() const { return window_; }
  Mixer& mixer() { return mixer_; }
  bool audioOpen() const { return audio_.isOpen(); }
  void pauseAudio(bool paused) { audio_.setPaused(paused); }
  const std::string& audioDriver() const { return audio_.driver(); }
  // Gamepads open now.
  int padsConnected() const { return static_cast<int>(pads_.size()); }
  // An event as if SDL had delivered it (tests synthesise the pad's this way).
  void feedEvent(const SDL_Event& event);

 protected:
  // The current engine to the sound; hosts add their own hooks (and call this).
  virtual void attach();
  // After the engine's frame, before drawing.
  virtual void afterFrame() {}
  // With the frame drawn into the back buffer, before it is shown.
  virtual void beforePresent() {}
  // Draws the last frame's scene, its UI and the ads again into the back buffer.
  void drawScene();
  bool hasRenderer() const { return renderer_ != nullptr; }
  Window& window() { return window_; }
  // Pixels at each edge that controls keep clear of (a phone's notch, rounded corners).
  void setSafeArea(ScreenInsets insetsPx);

 private:
  static int watchEvents(void* self, SDL_Event* event);
  void routeEvents(Engine& engine, bool play);
  void pointer(Engine& engine, bool play, PointerEvent::Phase phase, std::int64_t id, Vec2 windowPx);
  // The engine's screen to the window's size and the safe area.
  void syncScreen(Engine& engine);
  void padEvent(Engine& engine, bool play, const SDL_Event& event);
  void draw();
  Vec2 pointsToPixels(int x, int y) const;

  Window window_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<AdPainter> painter_;
  Mixer mixer_;
  SdlAudio audio_{mixer_};  // after the mixer: the device closes first
  PointerRouter router_;
  std::map<std::int64_t, AdAction> adPresses_;  // presses that began on the ads overlay
  std::mutex eventsMutex_;
  std::vector<SDL_Event> events_;  // pointer events seen by the watch, in order
  InputRouting routing_;
  PadRouting padRouting_;
  std::map<std::int32_t, void*> pads_;  // open game controllers by joystick instance id
  bool padsStarted_ = false;
  ScreenInsets safeArea_;
  bool watching_ = false;
  bool closed_ = false;
  std::optional<Clock::time_point> firstPresent_;
};

}  // namespace sp::host
