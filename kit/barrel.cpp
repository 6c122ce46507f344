/*
 * Turns accumulated damage into a single delayed explosion. takeHit wears the hit points down and
 * starts the detonate sequence, which waits out the fuse, sets off the blast and destroys the
 * object; the fatal hit's attacker is kept in members across that wait.
 */
#include "kit/barrel.h"

#include "engine/engine.h"
#include "engine/visual.h"
#include "kit/explosion.h"

namespace sp::kit {

void ExplosiveBarrel::takeHit(const Hit& hit) {
  // Hits during the fuse are ignored, so a second sequence can't start and the blast stays
  // credited to whoever dealt the fatal hit.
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
  // Half the barrel's height of 1.2, so the blast starts from its middle and not from the ground.
  blast.center = transform().position() + Vec3{0, 0.6f, 0};
  blast.radius = radius;
  blast.damage = damage;
  blast.attacker = attacker_;
  blast.attackerPosition = attackerPosition_;
  explodeAt(scene(), blast, explosionSound);
  // Comes last because the lines above still read this component's fields.
  object().destroy();
}

Template barrelTemplate() {
  return {"ExplosiveBarrel", [](Object& root) {
            root.add<ExplosiveBarrel>();
            auto& box = root.add<BoxCollider>();
            box.size = {0.8f, 1.2f, 0.8f};
            // Half the height, which puts the bottom of the box at the root.
            box.center = {0, 0.6f, 0};
            auto& visual = root.add<Visual>();
            visual.shape = Shape::Cylinder;
            visual.size = box.size;
            visual.offset = box.center;
            visual.color = Color::rgba8(180, 30, 20);
            visual.material = Material::Barrel;
            // Drawn only: the ribs, the rims, the lid with its bung, and a hazard band.
            const Color rim = Color::rgba8(120, 24, 18), lid = Color::rgba8(150, 28, 20);
            // Wider than the 0.8 body, so the rib stands out by 0.02 all round; at the same width
            // the surfaces would coincide.
            addPart(root, "RibLow", Shape::Cylinder, {0, 0.4f, 0}, {0.84f, 0.05f, 0.84f}, rim, Material::Metal);
            addPart(root, "RibHigh", Shape::Cylinder, {0, 0.8f, 0}, {0.84f, 0.05f, 0.84f}, rim, Material::Metal);
            addPart(root, "RimBottom", Shape::Cylinder, {0, 0.03f, 0}, {0.83f, 0.06f, 0.83f}, rim, Material::Metal);
            addPart(root, "RimTop", Shape::Cylinder, {0, 1.18f, 0}, {0.83f, 0.06f, 0.83f}, rim, Material::Metal);
            addPart(root, "Lid", Shape::Cylinder, {0, 1.2f, 0}, {0.74f, 0.02f, 0.74f}, lid, Material::Metal);
            addPart(root, "Bung", Shape::Cylinder, {0.2f, 1.22f, 0.1f}, {0.1f, 0.04f, 0.1f}, Color::rgba8(60, 60, 62),
                    Material::Metal);
            addPart(root, "Band", Shape::Cylinder, {0, 0.6f, 0}, {0.81f, 0.16f, 0.81f}, Color::rgba8(230, 190, 40),
                    Material::Barrel);
          }};
}

}  // namespace sp::kit
