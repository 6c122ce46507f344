#pragma once
// The desktop game's command line.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/screen.h"

namespace sp::desktop {

struct Screenshot {
  std::string path;
  double atGameSeconds = 0;  // the first frame drawn at or after this much game time
};

struct Options {
  std::optional<std::string> store;  // the platform's place when not given
  int width = 1280, height = 720;
  ScreenInsets safeArea;  // pixels kept clear of controls, as a phone's notch is
  bool fullscreen = false;
  bool hidden = false;
  std::optional<double> step;  // fixed frame step; real time when not given
  std::string scenario;
  std::vector<Screenshot> screenshots;
  bool autoplay = false;
  std::optional<double> benchSeconds;
  std::optional<int> benchQuality;  // 0 low, 1 medium, 2 high; the stored setting when not given
  std::optional<double> quitAfter;  // seconds of the engine's real clock
  bool offline = false;
  bool verbose = false;
  bool gles = false;
  std::uint64_t seed = 0;    // 0: from the clock
  std::optional<Date> date;  // the real local date when not given
  bool version = false;      // print the version and exit
  std::string record;        // record the run's input to this file
  std::string replay;        // play a recording again in the window
  // Set from the recording being replayed: the store it started from.
  std::function<std::unique_ptr<Prefs>(Log&)> openStore;
};

extern const char* const kUsage;

// Reads argv[1..]; false with the reason in `error`. `help` is set by -h/--help;
// it and --version stop the reading.
bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error, bool& help);

}  // namespace sp::desktop
