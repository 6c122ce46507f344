#include "frontend/loading_before_menu.h"

#include <algorithm>

#include "engine/time.h"

namespace sp {

void LoadingBeforeMenu::start() {
  // A level left paused brings time scale 0 along; the overlay must still run.
  time().setTimeScale(1.0f);
  startSequence(AnimateSliderOverTime(animationTime), "AnimateSliderOverTime");
  startSequence(newTime(), "newTime");
}

Sequence LoadingBeforeMenu::AnimateSliderOverTime(float seconds) {
  double elapsed = 0.0;
  while (elapsed < seconds) {
    elapsed += time().deltaTime();
    if (progressBar) progressBar->fillAmount = static_cast<float>(std::clamp(elapsed / seconds, 0.0, 1.0));
    co_await nextFrame();
  }
}

Sequence LoadingBeforeMenu::newTime() {
  co_await wait(animationTime);
  if (MainMenuManager) MainMenuManager->setActive(true);
  if (mainCanvas) mainCanvas->setActive(true);
  // Also ends the bar's sequence if it is still running.
  object().setActive(false);
}

}  // namespace sp
