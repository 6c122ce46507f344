#pragma once
// An autopilot for the player that plays as a careful person would. It keeps track of
// which enemies have a line on it and fights the most pressing one at a time: with the
// best weapon it owns for the distance, turning onto it with a human-like error and
// reaction time, firing when its crosshair is on flesh (the head up close), strafing
// while it shoots, backing away from biters, and stepping into cover when a crowd of
// gunmen can see it or it is hurt. It throws a grenade at a group or when a fight goes
// badly.
// Between fights it lets the enemies come round the corner to it, and fetches health
// when hurt and grenades lying near. Once the enemies are gone it walks to a revealed
// bomb and looks at its target (an object tagged "Enemy" that is not an enemy).
// Seeded: the same seed and level give the same run.
// Put it on the player object (or anywhere: it then drives the object tagged "Player").
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace sp::kit {

class Enemy;
class Player;
class PlayerWeapons;
struct Controls;
struct GrenadeStats;
struct WeaponStats;

struct BotSkill {
  float aimErrorDegrees = 1.5f;    // the aim wanders this far around the target
  float reactionTime = 0.3f;       // from first sight to the first shot
  float turnSpeed = 300.0f;        // degrees per second
  float grenadesPerMinute = 4.0f;  // at most
  // Off: it knows of an enemy only once it has had it in its view (within
  // `viewHalfAngleDegrees` of where it looks, nothing in between), has heard it within
  // `noticeDistance`, or has been hurt while the enemy had a line on it; until then it
  // looks about and roams.
  bool knowsEveryEnemy = true;
  float viewHalfAngleDegrees = 46.0f;
  float noticeDistance = 8.0f;
};

// The named skills: "newcomer" (slow to react, loose aim, knows only what it saw),
// "average" (the default) and "expert"; none for another name.
std::optional<BotSkill> botProfile(std::string_view name);
// The names botProfile knows, for messages.
inline constexpr std::string_view kBotProfiles = "newcomer, average, expert";

class Bot : public Component {
 public:
  enum class Activity {
    Waiting,
    Hunting,
    Fighting,
    GoingToBomb,
    AimingAtBomb,
    Dead,
    TakingCover,
    Collecting,
    Roaming,
  };

  BotSkill skill;
  std::uint32_t seed = 1;
  bool aimEnabled = true;  // off: it neither turns onto enemies nor fires nor throws
  bool grenadesEnabled = true;
  float engageDistance = 20.0f;  // walks closer while farther than this, or than its weapon hits well
  float lowHealth = 0.5f;        // share of the maximum hit points below which it seeks health
  // The level's health packs: trigger volumes whose objects' names start so.
  std::string healthPickupName = "HealthPickup";

  Activity activity() const { return activity_; }
  Object* target() const;

  // How far along flat ground, `eyeHeight` below the hand, a grenade thrown at
  // `pitchDegrees` lies when its fuse burns down.
  static float grenadeReach(const GrenadeStats& stats, float pitchDegrees, float eyeHeight);
  // The pitch that puts a grenade `distance` away along the ground; none when it
  // cannot reach so far.
  static std::optional<float> grenadePitch(const GrenadeStats& stats, float distance, float eyeHeight);
  // Expected damage a second, reloads included, on a soldier `distance` away for an
  // aim that wanders `aimErrorDegrees`.
  static float expectedDamageRate(const WeaponStats& stats, float distance, float aimErrorDegrees);

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void onDisable() override;

 private:
  struct Sighting {
    Ref<Enemy> enemy;
    Vec3 feet{0};
    float distance = 0;
    bool inSight = false;
    bool shooter = false;  // a gunman in range with a line on the player
  };
  // Whether an enemy was in sight when last looked at: the looks are spread over the
  // frames, each enemy's once a choice period, so no frame casts a ray at every one.
  struct LineOfSight {
    Ref<Enemy> enemy;
    bool clear = false;
    double checkedAt = -1;
  };
  struct CoverSearch {
    std::vector<Vec3> candidates;
    std::size_t next = 0;
    // The spot being judged, gunman by gunman, as far as a frame's rays go.
    bool judging = false;
    Vec3 spot{0};
    std::size_t gunman = 0;
    int seen = 0;
    bool targetSees = false;
    float bestScore = 0;
    Vec3 best{0};
    bool found = false;
    bool running = false;
    bool hide = false;  // out of every gunman's sight
    int worse = 0;      // a spot that this many gunmen see is no cover
  };

  float random01();
  void think();
  void survey();
  void lookAround();
  bool lineOfSight(const Enemy& enemy, Vec3 eye) const;
  bool inView(Vec3 point) const;
  bool knows(const Enemy& enemy) const;
  void learnOf(Enemy& enemy);
  void roam(Controls& c);
  void choose();
  void refreshPickups();
  void fight(Enemy& enemy, Controls& c);
  void engage(Enemy& enemy, float distance, Controls& c);
  void hunt(Enemy& enemy, float distance, Controls& c);
  void chooseWeapon(float distance, bool inSight, Controls& c);
  void considerGrenade(Enemy& enemy);
  bool throwing(Controls& c);
  void startCoverSearch(bool hide);
  void continueCoverSearch();
  bool backAway(Controls& c);
  void strafe(Controls& c);
  void steer(Vec3 point, Controls& c);
  bool sideIsOpen(float side) const;
  void weave(Controls& c);
  Object* pickupToFetch(float enemyDistance) const;
  void goToBomb(Object& bomb, Controls& c);
  bool walkTo(Vec3 goal, Controls& c, bool faceTheWay);
  float turnTo(float yaw, float pitch, Controls& c);
  float turnToward(Vec3 point, Controls& c, float yawOffset = 0, float pitchOffset = 0);
  bool sees(const Enemy& enemy, Vec3 eye, Vec3 point) const;
  bool crosshairOnFlesh() const;
  bool owns(const PlayerWeapons& weapons, int slot) const;
  float preferredRange(const WeaponStats& stats) const;
  Vec3 eye() const;
  Vec3 feet() const;
  float health() const;  // share of the maximum

  Ref<Player> player_;
  Ref<Object> camera_;
  Ref<Enemy> enemy_;
  Ref<Object> bomb_;
  std::mt19937 rng_;
  Activity activity_ = Activity::Waiting;
  double dt_ = 0;
  double now_ = 0;
  double nextChoice_ = 0;
  double nextSight_ = 0;
  double seenAt_ = 0;
  double nextWander_ = 0;
  Vec2 aimOffset_{0, 0};
  bool visible_ = false;
  bool lastFire_ = false;
  std::vector<Sighting> sightings_;
  std::vector<LineOfSight> lines_;
  // What it knows of when it does not know of every enemy.
  std::vector<Ref<Enemy>> known_;
  double hurtSeen_ = -1;
  int unknown_ = 0;  // living enemies it does not know of
  Vec3 roamGoal_{0};
  double nextRoam_ = 0;
  int exposure_ = 0;  // gunmen that can shoot the player now
  // Pickups of the level, refreshed now and then.
  std::vector<Ref<Object>> healthPacks_;
  std::vector<Ref<Object>> grenadePacks_;
  double nextPickupScan_ = 0;
  // Cover: where it goes while more than one gunman sees it.
  CoverSearch cover_;
  bool inCover_ = false;
  Vec3 coverSpot_{0};
  double coverUntil_ = 0;
  double nextCoverSearch_ = 0;
  // Waiting for an enemy to come round the corner.
  double holdUntil_ = -1;
  double nextHold_ = 0;
  // Side steps while shooting.
  float strafeSide_ = 1;
  double nextStrafeFlip_ = 0;
  Vec3 strafeMark_{0};
  // A grenade on its way out of the hand.
  bool throwing_ = false;
  float throwYaw_ = 0, throwPitch_ = 0;
  double throwBy_ = 0;
  double nextGrenade_ = 0;
  double nextWeaponCheck_ = 0;
  // Where it backs away to from biters, picked anew a few times a second.
  Vec3 retreat_{0};
  bool hasRetreat_ = false;
  double nextRetreatPick_ = 0;
  bool offMesh_ = false;
  Vec3 lastOnMesh_{0};
  std::vector<Vec3> path_;
  std::size_t pathIndex_ = 0;
  Vec3 pathGoal_{0};
  double nextPath_ = 0;
  Vec3 progressMark_{0};
  double progressAt_ = 0;
};

}  // namespace sp::kit
