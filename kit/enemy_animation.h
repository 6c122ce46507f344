#pragma once
// An enemy's body in motion, posed by turning its parts about their joints each frame:
// standing, walking before it has seen the player, running after, aiming and firing
// (arms up with the gun; a zombie's strike), a flinch when hit, and on death a fall that
// ends with the body lying on the ground, where it then stays still. Zombies hold their
// arms out and lurch.
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace sp {
class Camera;
class NavAgent;
}  // namespace sp

namespace sp::kit {

class Enemy;

enum class EnemyPose { Idle, Walk, Run, Aim, Fire, Flinch, Dying, Dead };
const char* toString(EnemyPose pose);

class EnemyAnimation : public Component {
 public:
  static constexpr double kFallSeconds = 0.8;
  static constexpr double kFlinchSeconds = 0.3;
  static constexpr double kFireSeconds = 0.15;
  // Beyond these the pose is taken every second, every fourth frame.
  static constexpr float kNearMetres = 15.0f;
  static constexpr float kFarMetres = 35.0f;

  Clip footstepSound;  // on the enemy's sound player, twice a stride
  float footstepVolume = 0.6f;

  EnemyPose pose() const { return pose_; }

 protected:
  void awake() override;
  void update() override;

 private:
  void fall(const Enemy& enemy, double now);
  void setTurn(const Ref<Object>& part, Quat turn);

  Ref<Enemy> enemy_;
  Ref<NavAgent> agent_;
  Ref<Object> torso_, head_, armL_, armR_, legL_, legR_;
  EnemyPose pose_ = EnemyPose::Idle;
  float phase_ = 0;   // of the stride, in radians
  float waited_ = 0;  // game seconds since the last pose
  int frame_ = 0, everyFrames_ = 1;
  Ref<Camera> camera_;  // looked up again now and then
  int cameraAge_ = 0;
  Quat upright_ = kIdentityRotation;
  Vec3 standing_{0};
  bool falling_ = false;
};

}  // namespace sp::kit
