/*
 * Turns a blast into hits in two passes. The colliders inside the sphere are first reduced to one
 * entry per damage receiver, which keeps its nearest point, and then each receiver that level
 * geometry does not shield takes a hit weakened by distance. The effects follow, and a new object
 * at the centre carries the sound and destroys itself once its lifetime and the sound are both
 * over.
 */
#include "kit/explosion.h"

#include <algorithm>
#include <vector>

#include "engine/engine.h"
#include "kit/damage.h"
#include "kit/effects.h"
#include "kit/enemy.h"

namespace sp::kit {

namespace {
struct Target {
  Ref<Damageable> receiver;
  Ref<Object> root;  // what the receiver's colliders hang from
  Vec3 point{0};
  float distance = 0;
};

Damageable* receiverOf(Collider& c) {
  if (auto* part = c.object().get<BodyPart>()) return part->enemy();
  return c.object().getInParent<Damageable>();
}

// Whether level geometry stands between the blast and the target's nearest point.
bool shielded(Engine& engine, Vec3 center, const Target& t) {
  const Vec3 to = t.point - center;
  const float len = glm::length(to);
  // A centre inside the target's bounds is its own closest point, which leaves no direction to
  // cast along.
  if (len < 0.05f) return false;
  // The ray stops 5 cm short, so a surface right at the target's point does not count as cover.
  for (const RaycastHit& hit : engine.physics().raycastAll(center, to, len - 0.05f)) {
    const Collider* c = hit.collider.get();
    // Movable colliders give no cover.
    if (!c || c->movable) continue;
    const Object* root = t.root.get();
    for (const Object* o = &c->object(); o; o = o->parent())
      if (o == root) return false;  // the target itself
    return true;
  }
  return false;
}
}  // namespace

int explodeAt(Scene& scene, const Blast& blast, const Clip& sound) {
  Engine& engine = scene.engine();
  std::vector<Target> targets;
  for (Collider* c : engine.physics().overlapSphere(blast.center, blast.radius)) {
    Damageable* receiver = receiverOf(*c);
    if (!receiver) continue;
    const Vec3 point = c->worldBounds().closestPoint(blast.center);
    const float distance = glm::distance(point, blast.center);
    auto same =
        std::find_if(targets.begin(), targets.end(), [&](const Target& t) { return t.receiver.get() == receiver; });
    if (same == targets.end()) {
      targets.push_back({Ref<Damageable>(receiver), Ref<Object>(&receiver->object()), point, distance});
    } else if (distance < same->distance) {
      same->point = point;
      same->distance = distance;
    }
  }
  int damaged = 0;
  for (const Target& t : targets) {
    Damageable* receiver = t.receiver.get();
    // Read through the handle again, as an earlier hit in this loop may have destroyed this
    // receiver.
    if (!receiver || shielded(engine, blast.center, t)) continue;
    // With radius 5 and damage 100, a target 2 m away has a fall of 0.4 and takes 70. The lower
    // bound on the radius prevents a division by zero.
    const float fall = std::clamp(t.distance / std::max(blast.radius, 1e-3f), 0.0f, 1.0f);
    Hit hit;
    hit.damage = blast.damage * (1.0f - 0.75f * fall);
    hit.point = t.point;
    // At distance zero there is no direction to normalise, so the hit points straight up.
    hit.direction = t.distance > 0 ? (t.point - blast.center) / t.distance : Vec3{0, 1, 0};
    hit.attacker = blast.attacker;
    hit.attackerPosition = blast.attackerPosition;
    hit.explosion = true;
    receiver->takeHit(hit);
    ++damaged;
  }

  Effects::of(scene).explosion(blast.center, blast.radius);
  Object& fx = scene.createObject("Explosion");
  fx.transform().setPosition(blast.center);
  fx.add<ExplosionEffect>().radius = blast.radius;
  if (sound) {
    auto& source = fx.add<AudioSource>();
    source.spatial = true;  // a blast carries far
    source.minDistance = 5.0f;
    source.maxDistance = 150.0f;
    source.playOneShot(sound);
  }
  return damaged;
}

void ExplosionEffect::awake() {
  bornAt_ = time().time();
}

float ExplosionEffect::progress() const {
  return static_cast<float>(std::clamp((time().time() - bornAt_) / kLifetime, 0.0, 1.0));
}

void ExplosionEffect::update() {
  const float p = progress();
  const auto* source = object().get<AudioSource>();
  if (p >= 1.0f && !(source && source->isPlaying())) object().destroy();
}

}  // namespace sp::kit
