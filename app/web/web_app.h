#pragma once
// The platform services of the web game: the local date from the browser's clock,
// links opened in a new tab after the same check as on the desktop, the screen kept
// awake (where the browser has a wake lock) while the game asks it never to sleep.
#include <functional>
#include <string>

#include "engine/app.h"

namespace sp::web {

class WebApp : public App {
 public:
  // `report`: where refusals go (the game's log once it runs).
  WebApp(std::uint64_t seed, std::function<void(const std::string&)> report);

  bool openUrl(const std::string& url) override;
  void setSleepTimeout(SleepTimeout t) override;
  Date localDate() const override;
  void setReport(std::function<void(const std::string&)> report) { report_ = std::move(report); }

 private:
  std::function<void(const std::string&)> report_;
};

}  // namespace sp::web
