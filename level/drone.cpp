#include "level/drone.h"

#include "engine/engine.h"
#include "kit/damage.h"

namespace sp {

namespace {
constexpr float kFollowDistance = 15.0f;
constexpr double kStartDelaySeconds = 3.0;
}  // namespace

void Drone::start() {
  startSequence(StartDrone(), "Drone.StartDrone");
}

Sequence Drone::StartDrone() {
  Object* found = engine().findWithTag(kit::kPlayerTag);
  // Without a player there is nothing to measure against: the drone stays put.
  if (!found) co_return;
  player = found;
  co_await wait(kStartDelaySeconds);
  agent = object().get<NavAgent>();
  if (agent && destination) agent->setDestination(destination->transform().position());
}

void Drone::update() {
  if (!player) return;
  distance = glm::distance(transform().position(), player->transform().position());
  NavAgent* a = agent.get();
  if (!a) return;
  if (distance <= kFollowDistance)
    a->resume();
  else
    a->stop();
}

}  // namespace sp
