#pragma once
// Blasts: damage to everything within a radius that the blast can reach, falling off
// with distance. Explosion hits never count as headshots.
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace sp {
class Scene;
}

namespace sp::kit {

struct Blast {
  Vec3 center{0};
  float radius = 5;
  float damage = 100;  // at the centre; a quarter of it at the edge
  Ref<Object> attacker;
  Vec3 attackerPosition{0};
};

// Damages every target in reach, each once, throws the scene's fire, sparks and smoke
// (kit/effects.h) and leaves the blast's sound where it went off.
// Returns how many targets it damaged.
int explodeAt(Scene& scene, const Blast& blast, const Clip& sound);

// Where a blast went off, for its sound and the runner: it removes itself once the
// fireball is over and the sound has played.
class ExplosionEffect : public Component {
 public:
  static constexpr double kLifetime = 0.6;
  float radius = 5;
  // 0 when it goes off, 1 when it is gone.
  float progress() const;

 protected:
  void awake() override;
  void update() override;

 private:
  double bornAt_ = 0;
};

}  // namespace sp::kit
