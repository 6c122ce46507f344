/*
 * Turns damage into a delayed blast: the hit that uses up the hit points primes the barrel and
 * starts a sequence that waits out the fuse, explodes and destroys the object.
 */
#include "kit/barrel.h"

#include "engine/engine.h"
#include "engine/visual.h"
#include "kit/explosion.h"

namespace sp::kit {

void ExplosiveBarrel::takeHit(const Hit& hit) {
  // Hits during the fuse are ignored, so the sequence starts only once and the blast stays
  // credited to whoever landed the fatal hit.
  if (primed_) return;
  hitPoints -= hit.damage;
  if (hitPoints > 0) return;
  primed_ = true;
  attacker_ = hit.attacker;
  attackerPosition_ = hit.attackerPosition;
  startSequence(detonate(), "barrel fuse");
}

Sequence ExplosiveBarrel::detonate() {
  co_await wait(fuse);
  exploded_ = true;
  // Out of the way first, so that its own blast and the ones it sets off pass by it.
  for (Collider* c : object().getAll<Collider>()) c->setEnabled(false);
  Blast blast;
  blast.center = transform().position() + Vec3{0, 0.6f, 0};
  blast.radius = radius;
  blast.damage = damage;
  blast.attacker = attacker_;
  blast.attackerPosition = attackerPosition_;
  explodeAt(scene(), blast, explosionSound);
  object().destroy();
}

Template barrelTemplate() {
  return {"ExplosiveBarrel", [](Object& root) {
            root.add<ExplosiveBarrel>();
            auto& box = root.add<BoxCollider>();
            box.size = {0.8f, 1.2f, 0.8f};
            // Half of the 1.2 height, which puts the box's bottom at the root; the blast is
            // centred at the same height.
            box.center = {0, 0.6f, 0};
            auto& visual = root.add<Visual>();
            visual.shape = Shape::Cylinder;
            visual.size = box.size;
            visual.offset = box.center;
            visual.color = Color::rgba8(180, 30, 20);
          }};
}

}  // namespace sp::kit
