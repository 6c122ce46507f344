#pragma once
// The start-up overlay of the main menu scene: fills a bar over `animationTime`, then
// reveals the menu and hides itself. It runs on every entry into the scene.
#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/widgets.h"

namespace sp {

class LoadingBeforeMenu : public Component {
 public:
  Ref<Object> MainMenuManager;  // inactive when the scene loads
  Ref<Object> mainCanvas;       // inactive when the scene loads
  Ref<Image> progressBar;
  float animationTime = 6.0f;

 protected:
  void start() override;

 private:
  Sequence AnimateSliderOverTime(float seconds);
  Sequence newTime();
};

}  // namespace sp
