#pragma once
// Enemies: hit points, body parts, the shooting and attack ranges, and the AI that
// finds the player, walks to them over the navigation mesh and shoots (soldiers) or
// strikes (zombies) when in range and in sight. A living enemy's root is tagged
// "Enemy"; its parts are tagged "Flesh". On death the enemy reports it, then turns
// into its dead body in place: no tags, no colliders, and a removal countdown.
#include <string>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "kit/damage.h"

namespace sp {
class NavAgent;
}

namespace sp::kit {

class Enemy;

class BodyPart : public Component {
 public:
  float damageMultiplier = 1;
  // Set on the head: a killing hit here can score a headshot, once.
  Clip headshotSound;

  Enemy* enemy() const { return enemy_.get(); }
  bool scored() const { return scored_; }
  // Passes the hit on to the enemy; false when the part belongs to none.
  bool receive(const Hit& hit);

 protected:
  void awake() override;

 private:
  friend class Enemy;
  Ref<Enemy> enemy_;
  bool scored_ = false;
};

enum class EnemyKind { Soldier, Zombie };

class Enemy : public Damageable {
 public:
  static constexpr float kHeadshotDistance = 15.0f;
  static constexpr float kEyeHeight = 1.6f;
  static constexpr float kCrossingSpeed = 5.0f;
  static constexpr float kSteadyRange = 10.0f;

  EnemyKind kind = EnemyKind::Soldier;
  float hitPoints = 100;
  float maximumHitPoints = 100;
  // While both are 0 the enemy neither shoots nor attacks.
  float shootingRange = 30;
  float attackRange = 0;
  float damage = 8;             // per shot or strike
  float attackInterval = 1.0f;  // seconds between shots or strikes
  float aimErrorDegrees = 3;    // soldiers' shots leave within this cone
  // Added to the cone against a target that crosses the line of fire at walking pace
  // (kCrossingSpeed) or faster, in proportion below it: a moving player is harder to hit.
  float movingTargetErrorDegrees = 4;
  // Added to the cone in proportion from kSteadyRange out to the shooting range.
  float longRangeErrorDegrees = 2;
  // Added to the cone for a while after the player's hit: being shot spoils the aim.
  float flinchErrorDegrees = 3;
  float flinchSeconds = 0.5f;
  float reactionTime = 0.6f;    // from first sight of the player to the first attack
  float sightRange = 80;
  float walkSpeed = 3;
  bool bodyStays = false;     // the dead body stays for good and pays no coins
  float bodyRemoveAfter = 5;  // seconds the dead body lies before it goes
  Clip shotSound;
  Clip strikeSound;
  Clip deathSound;

  void takeHit(const Hit& hit) override;
  void hitPart(const Hit& hit, BodyPart& part);
  bool dead() const { return dead_; }
  bool seesPlayer() const { return seesPlayer_; }
  int attacks() const { return attacks_; }
  double lastAttackTime() const { return lastAttackTime_; }
  Vec3 eyePosition() const;

 protected:
  void awake() override;
  void onEnable() override;
  void update() override;

 private:
  void resolveHit(const Hit& hit, BodyPart* part);
  bool scoresHeadshot(const Hit& hit, const BodyPart& part) const;
  void die();
  void becomeBody();
  void sense(Object& player);
  void attack(Object& player, bool shoot);
  float spreadAgainst(const Object& player, Vec3 aim) const;
  void face(Vec3 point);
  NavAgent* agent() const;

  Ref<Object> player_;
  double nextLookForPlayer_ = 0;
  double nextSense_ = 0;
  double nextRepath_ = 0;
  double seenSince_ = 0;
  double nextAttack_ = 0;
  double lastAttackTime_ = -1;
  double hurtAt_ = -1e9;
  Vec3 pathGoal_{0};
  int attacks_ = 0;
  bool seesPlayer_ = false;
  bool dead_ = false;
};

struct EnemySettings {
  std::string name = "Soldier";
  EnemyKind kind = EnemyKind::Soldier;
  float hitPoints = 100;
  float shootingRange = 30;
  float attackRange = 0;
  float damage = 6;
  float attackInterval = 0.9f;
  float aimErrorDegrees = 3;
  float movingTargetErrorDegrees = 4;
  float longRangeErrorDegrees = 2;
  float flinchErrorDegrees = 3;
  float flinchSeconds = 0.5f;
  float reactionTime = 0.75f;
  float walkSpeed = 3;
  float headMultiplier = 2.5f;
  bool bodyStays = false;
  float bodyRemoveAfter = 5;
  Color color = Color::rgba8(70, 90, 60);
  Clip headshotSound = makeClip("headshot", 0.6);
  Clip shotSound = makeClip("enemy_shot", 0.3);
  Clip strikeSound = makeClip("enemy_strike", 0.3);
  Clip deathSound = makeClip("enemy_death", 0.8);
};

EnemySettings soldierSettings();
EnemySettings zombieSettings();
// Root at the feet: Enemy, NavAgent and AudioSource; parts Legs, Torso and Head.
Template enemyTemplate(const EnemySettings& settings);

}  // namespace sp::kit
