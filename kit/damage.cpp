/*
 * Routes a hit to whatever takes it and reports the player's hits on living enemies to the
 * registered PlayerHitListener; attacker and player are both recognised by kPlayerTag.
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
  if (auto* part = collider.object().get<BodyPart>()) {
    // The enemy's life and the part's score are read before receive(), which can change both. The
    // kill is read afterwards through a Ref, so an enemy that no longer exists by then also counts
    // as killed.
    const Enemy* enemy = part->enemy();
    // Only hits on the living count: a late pellet on a body marks nothing.
    const bool alive = enemy && !enemy->dead();
    const Ref<Enemy> target(part->enemy());
    const bool scoredBefore = part->scored();
    const bool taken = part->receive(hit);
    if (alive && taken && hit.byPlayer())
      if (PlayerHitListener* listener = collider.engine().singletons().get<PlayerHitListener>()) {
        LandedHit landed;
        landed.point = hit.point;
        landed.head = static_cast<bool>(part->headshotSound);
        landed.headshot = part->scored() && !scoredBefore;
        landed.killed = !target || target->dead();
        listener->onPlayerHitLanded(landed);
      }
    return taken;
  }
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
