/*
 * Routes a hit from the collider it struck to whatever takes it, and finds the player by tag.
 */
#include "kit/damage.h"

#include "engine/engine.h"
#include "kit/enemy.h"

namespace sp::kit {

bool Hit::byPlayer() const {
  const Object* a = attacker.get();
  return a && a->compareTag(kPlayerTag);
}

bool applyHit(Collider& collider, const Hit& hit) {
  // A body part's answer is final, even when it has no enemy.
  if (auto* part = collider.object().get<BodyPart>()) return part->receive(hit);
  if (auto* target = collider.object().getInParent<Damageable>()) {
    target->takeHit(hit);
    return true;
  }
  return false;
}

Object* findPlayer(Engine& engine) {
  return engine.findWithTag(kPlayerTag);
}

}  // namespace sp::kit
