#pragma once
// Imposes a time scale on every frame, so any other change (the pause menu, a scene
// start) lasts at most until the next frame.
#include "engine/component.h"

namespace sp {

class GameTimeController : public Component {
 public:
  float currentTimeScale = 1.0f;

 protected:
  void update() override;
};

}  // namespace sp
