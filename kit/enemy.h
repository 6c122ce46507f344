#pragma once
// Enemies: hit points, body parts, the shooting and attack ranges, and the AI that
// finds the player, walks to them over the navigation mesh and shoots (soldiers) or
// strikes (zombies) when in range and in sight. A living enemy's root is tagged
// "Enemy"; its parts (head, torso, arms, legs) are tagged "Flesh". It sounds an alert
// when it first sees the player and opens fire only once the player has had it in
// view or has had the warning time since that alert. On death the enemy reports it,
// then turns into its dead body in place: no tags, no colliders, and a removal
// countdown; EnemyAnimation lets it fall.
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "kit/damage.h"

namespace sp {
class Camera;
class NavAgent;
}  // namespace sp

namespace sp::kit {

class Enemy;
class Player;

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

// An enemy's tuning, which the game reads from its data. The defaults are neutral, not
// a tuning of their own: an enemy that sees nothing, stands, never attacks and falls to
// the first hit.
struct EnemySettings {
  EnemyKind kind = EnemyKind::Soldier;  // its looks and sounds
  float hitPoints = 1;
  // While both are 0 the enemy neither shoots nor attacks.
  float shootingRange = 0;
  float attackRange = 0;
  float damage = 0;           // per shot or strike
  float attackInterval = 0;   // seconds between shots or strikes
  float aimErrorDegrees = 0;  // soldiers' shots leave within this cone
  // Added to the cone against a target that crosses the line of fire at walking pace
  // (Enemy::kCrossingSpeed) or faster, in proportion below it: a moving player is harder to hit.
  float movingTargetErrorDegrees = 0;
  // Added to the cone in proportion from Enemy::kSteadyRange out to the shooting range.
  float longRangeErrorDegrees = 0;
  // Added to the cone for a while after the player's hit: being shot spoils the aim.
  float flinchErrorDegrees = 0;
  float flinchSeconds = 0;
  float reactionTime = 0;  // from first sight of the player to the first attack
  float sightRange = 0;
  float walkSpeed = 0;
  float headMultiplier = 1;   // damage of a hit on the head
  bool bodyStays = false;     // the dead body stays for good and pays no coins
  float bodyRemoveAfter = 0;  // seconds the dead body lies before it goes
};

class Enemy : public Damageable {
 public:
  static constexpr float kHeadshotDistance = 15.0f;
  static constexpr float kEyeHeight = 1.6f;
  static constexpr float kCrossingSpeed = 5.0f;
  static constexpr float kSteadyRange = 10.0f;
  // From the alert to the first attack on a player who has not had the enemy in view.
  static constexpr double kWarningSeconds = 2.5;
  // Half-angles of the player's view that count as having an enemy in sight: the
  // camera's at the reference 16:9 screen, a little inside its edges.
  static constexpr float kViewHalfWidthDegrees = 42.0f;
  static constexpr float kViewHalfHeightDegrees = 28.0f;
  // Half the width of an enemy, and of the player it keeps clear of.
  static constexpr float kBodyRadius = 0.35f;
  // How far from its feet any part of the body reaches, in any pose, lying dead included.
  static constexpr float kReach = 2.5f;

  // Its tuning, from the template. The ranges may change in play: both at 0 stand it down.
  EnemySettings settings;
  float hitPoints = 0;  // from settings.hitPoints down
  Clip shotSound;
  Clip strikeSound;
  Clip deathSound;
  Clip alertSound;

  void takeHit(const Hit& hit) override;
  void hitPart(const Hit& hit, BodyPart& part);
  bool dead() const { return dead_; }
  bool seesPlayer() const { return seesPlayer_; }
  int attacks() const { return attacks_; }
  double lastAttackTime() const { return lastAttackTime_; }
  Vec3 eyePosition() const;

  // Sounded its alert: it has seen the player.
  bool alerted() const { return alertedAt_ >= 0; }
  double alertedAt() const { return alertedAt_; }
  // When the player first had it in view; below 0 while never.
  double inPlayerViewAt() const { return inViewAt_; }
  // May attack: in the player's view once, or alerted for the warning time.
  bool announced() const;
  // Standing to shoot or strike at the player.
  bool aiming() const { return aiming_; }
  // The point it aims at while aiming: the player's chest.
  Vec3 aimPoint() const { return aimPoint_; }
  double lastHitTime() const { return lastHitAt_; }
  double diedAt() const { return diedAt_; }
  double firstAttackTime() const { return firstAttackAt_; }
  // Degrees between the player's view and this enemy at its first attack.
  float firstAttackBearing() const { return firstAttackBearing_; }
  // Where the last shot left the gun and where it ended, for its flash and tracer.
  Vec3 lastShotFrom() const { return shotFrom_; }
  Vec3 lastShotTo() const { return shotTo_; }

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
  void noticeView();
  const Camera* playerCamera();
  NavAgent* agent() const;
  Vec3 muzzlePosition() const;

  Ref<Object> player_;
  Ref<const Player> victim_;  // the Player of player_, looked up once
  double nextLookForPlayer_ = 0;
  double nextSense_ = 0;
  double nextRepath_ = 0;
  double seenSince_ = 0;
  double nextAttack_ = 0;
  double lastAttackTime_ = -1;
  double hurtAt_ = -1e9;
  double lastHitAt_ = -1e9;
  double alertedAt_ = -1;
  double inViewAt_ = -1;
  double diedAt_ = -1;
  double firstAttackAt_ = -1;
  float firstAttackBearing_ = 0;
  Vec3 shotFrom_{0}, shotTo_{0}, aimPoint_{0};
  Ref<Object> muzzle_;
  Ref<Camera> camera_;  // the player's view, looked up again each second
  double nextCameraLookup_ = 0;
  Vec3 pathGoal_{0};
  int attacks_ = 0;
  bool seesPlayer_ = false;
  bool aiming_ = false;
  bool dead_ = false;
};

// Root at the feet: Enemy, EnemyAnimation, NavAgent and AudioSource. Its parts Torso,
// Head, ArmL, ArmR, LegL and LegR each sit at the joint they turn about (neck, shoulder,
// hip); a soldier's right arm holds its Gun, whose Muzzle is where its shots' flash and
// tracer (the scene's kit/effects.h) start.
Template enemyTemplate(const EnemySettings& settings);

}  // namespace sp::kit
