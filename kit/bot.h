#pragma once
// An autopilot for the player. It hunts the level's living enemies over the
// navigation mesh, turns onto them with a human-like error and reaction time, fires
// when its crosshair is on flesh, throws a grenade now and then, and once the enemies
// are gone walks to a revealed bomb and looks at its target (an object tagged "Enemy"
// that is not an enemy). Seeded: the same seed and level give the same run.
// Put it on the player object (or anywhere: it then drives the object tagged "Player").
#include <cstdint>
#include <random>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace sp::kit {

class Enemy;
class Player;
struct Controls;

struct BotSkill {
  float aimErrorDegrees = 1.5f;  // the aim wanders this far around the target
  float reactionTime = 0.3f;     // from first sight to the first shot
  float turnSpeed = 300.0f;      // degrees per second
  float grenadesPerMinute = 4.0f;
};

class Bot : public Component {
 public:
  enum class Activity { Waiting, Hunting, Fighting, GoingToBomb, AimingAtBomb, Dead };

  BotSkill skill;
  std::uint32_t seed = 1;
  bool aimEnabled = true;  // off: it neither turns onto enemies nor fires nor throws
  bool grenadesEnabled = true;
  float engageDistance = 20.0f;  // walks closer while farther than this

  Activity activity() const { return activity_; }
  Object* target() const;

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void onDisable() override;

 private:
  float random01();
  void choose();
  void fight(Enemy& enemy, Controls& c);
  void goToBomb(Object& bomb, Controls& c);
  bool walkTo(Vec3 goal, Controls& c, bool faceTheWay);
  void turnToward(Vec3 point, Controls& c, float yawOffset = 0, float pitchOffset = 0);
  bool sees(const Enemy& enemy, Vec3 eye, Vec3 point) const;
  bool crosshairOnFlesh() const;
  Vec3 eye() const;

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
  std::vector<Vec3> path_;
  std::size_t pathIndex_ = 0;
  Vec3 pathGoal_{0};
  double nextPath_ = 0;
  Vec3 progressMark_{0};
  double progressAt_ = 0;
};

}  // namespace sp::kit
