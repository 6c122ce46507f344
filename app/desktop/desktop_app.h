#pragma once
// The platform services of the desktop game: the local calendar date from the system
// clock, links handed to the desktop's opener, the screen saver kept off while the
// game asks the screen never to sleep.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/app.h"

namespace sp::desktop {

// Starts a program with these arguments (argv[0] is looked up on PATH), its standard
// streams on /dev/null; the child's id, or -1 when it cannot start.
using Spawn = std::function<pid_t(const std::vector<std::string>& argv)>;
pid_t spawnDetached(const std::vector<std::string>& argv);

// Today on this machine's clock, in its time zone.
Date systemLocalDate();

class DesktopApp : public App {
 public:
  struct Hooks {
    Spawn spawn = spawnDetached;
    // Where refusals and failures are reported (the game's log once it runs).
    std::function<void(const std::string&)> report;
    // The screen saver: off while the game asks the screen never to sleep.
    std::function<void(bool allowed)> screenSaver;
  };

  DesktopApp(std::uint64_t seed, std::optional<Date> fixedDate, Hooks hooks);
  ~DesktopApp() override;

  bool openUrl(const std::string& url) override;
  void setSleepTimeout(SleepTimeout t) override;
  Date localDate() const override;

  void fixDate(std::optional<Date> d) { fixedDate_ = d; }
  void setReport(std::function<void(const std::string&)> report) { hooks_.report = std::move(report); }
  // Collects the openers that have ended (no zombies); `wait` blocks until all have.
  void reapChildren(bool wait = false);
  std::size_t runningChildren() const { return children_.size(); }

 private:
  void report(const std::string& line) const;

  std::optional<Date> fixedDate_;
  Hooks hooks_;
  std::vector<pid_t> children_;
};

}  // namespace sp::desktop
