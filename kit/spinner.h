#pragma once
// A part that turns about its own axis at a steady rate in game time (a drone's
// rotors): its turn is read from the clock, so a paused game holds it still and a
// replay sees the same angle on the same frame.
#include "engine/component.h"
#include "engine/math.h"

namespace sp::kit {

class Spinner : public Component {
 public:
  Vec3 axis{0, 1, 0};
  float degreesPerSecond = 1440;

 protected:
  void update() override;
};

}  // namespace sp::kit
