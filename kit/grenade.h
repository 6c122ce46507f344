#pragma once
// Grenades: the grenade weapon that holds the count and throws, and the grenade in
// flight, which falls, bounces off the level and goes off when its fuse burns down.
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "kit/weapon_stats.h"

namespace sp::kit {

class GrenadeWeapon : public Component {
 public:
  static constexpr float kHandReach = 0.4f;  // the grenade leaves this far ahead of the eye

  GrenadeStats stats;
  int ammo = 0;  // the ammunition count
  Clip throwSound;
  Clip explosionSound;

  // Throws one from the main camera: false without ammunition or while the last
  // throw's interval runs.
  bool throwGrenade();
  int thrown() const { return thrown_; }

 private:
  double nextThrowAt_ = 0;
  int thrown_ = 0;
};

class Grenade : public Component {
 public:
  static constexpr float kGravity = 15.0f;
  static constexpr float kRadius = 0.08f;
  static constexpr float kBounce = 0.35f;
  static constexpr double kWispSeconds = 0.05;  // between the fuse's puffs of smoke

  GrenadeStats stats;
  Vec3 velocity{0};
  Ref<Object> thrower;
  Clip explosionSound;

  // Starts the fuse: it goes off `stats.fuse` seconds from now.
  void light();
  bool resting() const { return resting_; }
  bool exploded() const { return exploded_; }

 protected:
  void update() override;

 private:
  Sequence fuse();
  void explode();

  SequenceHandle lit_;
  Ticks nextWispAt_ = 0;
  bool resting_ = false;
  bool exploded_ = false;
};

}  // namespace sp::kit
