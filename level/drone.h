#pragma once
// A drone that, 3 s after it starts, travels over the navigation mesh to a fixed
// point, moving only while the player is within 15 units.
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/nav_agent.h"
#include "engine/object.h"
#include "engine/sequence.h"

namespace sp {

class Drone : public Component {
 public:
  Ref<NavAgent> agent;      // the drone's own, taken by the start sequence
  Ref<Object> destination;  // read once
  Ref<Object> player;       // the player's transform
  float distance = 0;       // to the player, measured every frame

 protected:
  void start() override;
  void update() override;

 private:
  Sequence StartDrone();
  void takeAgent();
  // Stops the agent while the player is beyond reach, lets it move while near.
  void gate();
};

}  // namespace sp
