#pragma once
// The web game over the hosts' shared core: the page's canvas as the window, the store
// in the browser's storage, links in new tabs, the phone's back gesture as the back
// key, and the game paused (its time and sound stopped) while the tab is hidden.
#include <optional>
#include <string>

#include "app/host/sdl_host.h"
#include "engine/app.h"

namespace sp::web {

// navigator.language ("de-DE"), or "" where the browser gives none.
std::string browserLanguage();

class WebHost : public host::SdlHost {
 public:
  // `date`: the run's fixed date; the browser's day by day when not given.
  WebHost(std::uint64_t seed, std::optional<Date> date);

  // The page's canvas at its size in pixels; the reason when WebGL 2 cannot be had.
  std::optional<std::string> open(int widthPx, int heightPx);
  // The tab was hidden (true) or shown again.
  void setHidden(bool hidden);
  bool hidden() const { return hidden_.has_value(); }
  // The phone's back gesture: the back key for one frame.
  void back();
  // Sound starts on the first touch, as browsers allow it only then.
  void startSound();
  // The page's safe-area insets (its CSS env(safe-area-inset-*)) in canvas pixels.
  using host::SdlHost::setSafeArea;

  // Follows the canvas's size in pixels, which the page sets, then runs a frame (which
  // a recording keeps with whether the tab was hidden).
  void frame(double step) override;

  // Every UI object on screen, as JSON: its path, its rectangle in canvas pixels, its
  // opacity and whether a tap at its middle would press it.
  std::string uiRects();

 private:
  void attach() override;

  std::optional<App::Suspension> hidden_;
  bool soundTried_ = false;
};

}  // namespace sp::web
