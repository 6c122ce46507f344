#pragma once
// The desktop game over the hosts' shared core (app/host/sdl_host.h): its command
// line, the desktop's platform services, and scenario scripts, which drive it as they
// drive the runner, can save what is on screen (`screenshot PATH`) and can click and
// tap through the window's events (`click OBJECT`, `tap X Y`), and play with a
// virtual gamepad (`pad ...`).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/desktop_app.h"
#include "app/desktop/options.h"
#include "app/host/sdl_host.h"

namespace sp::desktop {

using host::Clock;

// What the platform services of every run share with the host (a restart makes new ones).
struct AppSettings {
  std::optional<Date> date;
};

class DesktopHost : public host::SdlHost {
 public:
  // `inMemory`: a store that is not saved (the benchmark's).
  DesktopHost(const Options& options, bool inMemory = false);

  // The window, its GL context and the renderer; the reason when they cannot be made.
  std::optional<std::string> open(const std::string& title);
  void install(sim::ScenarioRunner& runner);

  ~DesktopHost() override;
  // Screenshots that could not be saved.
  int screenshotFailures() const { return screenshotFailures_; }

 private:
  DesktopHost(const Options& options, std::shared_ptr<AppSettings> settings, bool inMemory);
  void attach() override;  // the current engine to the sound, the log and the window
  std::string padCommand(const sim::Args& args, double step);
  void afterFrame() override;
  void beforePresent() override;
  DesktopApp* app();
  // Queues a press and release at a window pixel, as the mouse or a finger would make them.
  void pushPress(Vec2 px, bool finger);

  Options options_;
  std::shared_ptr<AppSettings> settings_;
  std::vector<Screenshot> pending_;
  int screenshotFailures_ = 0;
  void* virtualPad_ = nullptr;  // SDL's virtual gamepad a script plugged in, opened as a joystick
};

}  // namespace sp::desktop
