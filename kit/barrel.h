#pragma once
// An explosive barrel: static level geometry that goes off when shot enough or caught
// in a blast, setting off its neighbours a moment later.
#include "engine/audio.h"
#include "engine/handle.h"
#include "engine/scene.h"
#include "kit/damage.h"

namespace sp::kit {

class ExplosiveBarrel : public Damageable {
 public:
  float hitPoints = 20;
  float radius = 5;
  float damage = 140;
  float fuse = 0.15f;  // from the fatal hit to the blast: chains spread visibly
  Clip explosionSound = makeClip("barrel_explosion", 1.2);

  void takeHit(const Hit& hit) override;
  bool primed() const { return primed_; }
  bool exploded() const { return exploded_; }

 private:
  Sequence detonate();

  Ref<Object> attacker_;
  Vec3 attackerPosition_{0};
  bool primed_ = false;
  bool exploded_ = false;
};

// A barrel standing on the ground at its root: 0.8 x 1.2 x 0.8, a static box.
Template barrelTemplate();

}  // namespace sp::kit
