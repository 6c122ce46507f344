#pragma once
// Turns the model of a ModelView on the same object slowly round, in game time, while
// it shows.
#include "engine/component.h"

namespace sp {

class ModelTurntable : public Component {
 public:
  float degreesPerSecond = 30.0f;

 protected:
  void update() override;
};

}  // namespace sp
