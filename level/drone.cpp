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
  takeAgent();
}

void Drone::takeAgent() {
  agent = object().get<NavAgent>();
  NavAgent* a = agent.get();
  if (!a) return;
  if (destination) a->setDestination(destination->transform().position());
  // The agent may update before the drone: the gate must hold before it steps.
  a->beforeStep = [self = Ref<Drone>(this)] {
    if (Drone* d = self.get(); d && d->isActiveAndEnabled()) d->gate();
  };
}

void Drone::update() {
  gate();
}

void Drone::gate() {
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
