#pragma once
// The platform services of the web game: the local date from the browser's clock,
// links opened in a new tab after the same check as on the desktop, the screen kept
// awake (where the browser has a wake lock) while the game asks it never to sleep.
#include <functional>
#include <optional>
#include <string>

#include "engine/app.h"

namespace sp::web {

// Today on the browser's clock, in its time zone.
Date browserDate();

class WebApp : public App {
 public:
  // `report`: where refusals go (the game's log once it runs); `fixedDate`: the date of
  // the whole run instead of the browser's (a recorded run, a date the page asked for).
  WebApp(std::uint64_t seed, std::function<void(const std::string&)> report, std::optional<Date> fixedDate = {});

  bool openUrl(const std::string& url) override;
  void setSleepTimeout(SleepTimeout t) override;
  Date localDate() const override;
  void setReport(std::function<void(const std::string&)> report) { report_ = std::move(report); }

 private:
  std::function<void(const std::string&)> report_;
  std::optional<Date> fixedDate_;
};

}  // namespace sp::web
