/*
 * A throw spends one round, creates a grenade object, copies the weapon's stats and blast sound
 * into it and lights its fuse. Each frame the grenade then falls and bounces along a ray cast
 * until it comes to rest. The fuse runs beside this as a sequence, so a resting grenade still goes
 * off, passing its blast to explodeAt and destroying its object.
 */
#include "kit/grenade.h"

#include <string>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/visual.h"
#include "kit/damage.h"
#include "kit/effects.h"
#include "kit/explosion.h"
#include "kit/player.h"

namespace sp::kit {

bool GrenadeWeapon::throwGrenade() {
  const double now = time().time();
  if (ammo <= 0 || now < nextThrowAt_) return false;
  const Camera* camera = Camera::main(engine());
  const Vec3 origin = camera ? camera->position() : transform().position();
  const Vec3 forward = camera ? camera->forward() : transform().forward();
  --ammo;
  ++thrown_;
  nextThrowAt_ = now + stats.throwInterval;

  // Stays null when no Player is found above the weapon; the throw then makes no sound and the
  // blast names no attacker.
  Object* thrower = nullptr;
  if (auto* p = object().getInParent<Player>()) thrower = &p->object();
  if (thrower)
    if (auto* source = thrower->get<AudioSource>(); source && throwSound) source->playOneShot(throwSound);

  Object& g = scene().createObject("Grenade");
  g.transform().setPosition(origin + forward * kHandReach);
  auto& visual = g.add<Visual>();
  visual.shape = Shape::Sphere;
  visual.size = Vec3(Grenade::kRadius * 2);
  visual.color = Color::rgba8(60, 80, 50);
  auto& grenade = g.add<Grenade>();
  grenade.stats = stats;
  // The lift is added along world up, so even a level throw starts by rising.
  grenade.velocity = forward * stats.throwSpeed + Vec3{0, stats.throwLift, 0};
  grenade.thrower = Ref<Object>(thrower);
  grenade.explosionSound = explosionSound;
  grenade.light();
  return true;
}

void Grenade::light() {
  // The handle keeps a second call from starting another fuse.
  if (!lit_) lit_ = startSequence(fuse(), "grenade fuse");
}

Sequence Grenade::fuse() {
  co_await wait(stats.fuse);
  explode();
}

void Grenade::explode() {
  if (exploded_) return;
  exploded_ = true;
  Blast blast;
  blast.center = transform().position();
  blast.radius = stats.radius;
  blast.damage = stats.damage;
  blast.attacker = thrower;
  if (Object* t = thrower.get()) blast.attackerPosition = t->transform().position();
  explodeAt(scene(), blast, explosionSound);
  object().destroy();
}

void Grenade::update() {
  const auto dt = static_cast<float>(time().deltaTime());
  if (!(dt > 0) || exploded_) return;
  // The burning fuse trails a wisp of smoke, so a grenade in flight or lying still reads as live.
  if (lit_ && time().gameTicks() >= nextWispAt_) {
    nextWispAt_ = time().gameTicks() + Time::toTicks(kWispSeconds);
    Effects::of(scene()).fuseWisp(transform().position());
  }
  if (resting_) return;
  velocity.y -= kGravity * dt;
  Vec3 pos = transform().position();
  const Vec3 step = velocity * dt;
  const float len = glm::length(step);
  if (len > 0) {
    const Vec3 dir = step / len;
    // The ray reaches one radius past the step, because it is the centre that moves and the
    // surface that must touch. On a hit the rest of the step is dropped.
    if (auto hit = engine().physics().raycast(pos, dir, len + kRadius)) {
      pos = hit->point + hit->normal * kRadius;
      velocity = glm::reflect(velocity, hit->normal) * kBounce;
      // Only ground tilted less than about 45 degrees can hold it. The speed is taken after the
      // bounce, so a head-on impact below roughly 2.9 m/s ends the motion.
      if (hit->normal.y > 0.7f && glm::length(velocity) < 1.0f) resting_ = true;
    } else {
      pos += step;
    }
  }
  transform().setPosition(pos);
}

}  // namespace sp::kit
